/*
 * Gives the single-line edit and the multi-line memo their Qt side: reading content and cursor,
 * putting them back, undoing, and cutting what comes in. Paste, drop and input methods ask
 * Ajuster() first and insert only what it returns. Whatever then changes the text, textChanged
 * leads to ContenuChange(), which reads the state with Lire() and keeps the change or takes it
 * back through Annuler(), Modifier() and PlacerCurseur(). Those calls emit signals of their own,
 * which the base class ignores because it marks itself busy first.
 */
#include "EditEtMemo.h"

#include "TexteChamp.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

// TControleQt::event() closes the current operation before and after each of these, so changes
// made by two keystrokes are never taken back together. Other events, such as Qt's input method
// queries, leave the operation open.
bool EstUneSaisie(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return true;
    default:
        return false;
    }
}

bool ChangeraitLeTexte(const QEvent *evenement)
{
    switch (evenement->type()) {
    case QEvent::KeyPress: {
        const auto *touche = static_cast<const QKeyEvent *>(evenement);
        const QString texte = touche->text();
        return (!texte.isEmpty() && texte[0].isPrint()) || touche->key() == Qt::Key_Backspace
            || touche->key() == Qt::Key_Delete || touche->matches(QKeySequence::Paste)
            || touche->matches(QKeySequence::Cut);
    }
    case QEvent::InputMethod:
        // Text still being composed changes nothing yet; only a commit counts.
        return !static_cast<const QInputMethodEvent *>(evenement)->commitString().isEmpty();
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

TControleVerifie::TEtat TEdit::Lire() const
{
    const int position = cursorPosition();
    int ancre = position;
    // QLineEdit gives the selection's bounds but not its anchor, which is the bound where the
    // cursor is not. With 2 to 5 selected and the cursor at 2, the anchor is 5.
    if (hasSelectedText())
        ancre = selectionStart() == position ? selectionEnd() : selectionStart();
    return {text(), ancre, position, PasAnnulables()};
}

void TEdit::Montrer(const QString &contenu)
{
    setText(contenu);
}

void TEdit::PlacerCurseur(int ancre, int position)
{
    const auto longueur = static_cast<int>(text().size());
    // The text may be shorter than when the state was noted, and setSelection() refuses a start
    // past the end. A negative length keeps the direction: anchor 5 and position 2 give
    // setSelection(5, -3), with the cursor at 2.
    ancre = std::min(ancre, longueur);
    position = std::min(position, longueur);
    setSelection(ancre, position - ancre);
}

QString TEdit::Corriger(const QString &contenu) const
{
    return TexteChamp::SurUneLigne(contenu);
}

// In Revenir(), an accepted state noted with 1 step ends the undo loop at once, since 1 is not
// above 1; ModifierVers() then rewrites what still differs.
int TEdit::PasAnnulables() const
{
    // The edit does not count its steps: one or none is all it tells.
    return isUndoAvailable() ? 1 : 0;
}

void TEdit::Modifier(int debut, int longueur, const QString &texte)
{
    // insert() replaces the selection and stays undoable, where setText() would clear the history.
    setSelection(debut, longueur);
    insert(texte);
}

void TEdit::keyPressEvent(QKeyEvent *evenement)
{
    if (evenement->matches(QKeySequence::Paste) && !isReadOnly()) {
        Coller(QClipboard::Clipboard);
        evenement->accept();
        return;
    }
    QLineEdit::keyPressEvent(evenement);
}

void TEdit::mouseReleaseEvent(QMouseEvent *evenement)
{
    if (evenement->button() == Qt::MiddleButton && !isReadOnly()
        && QGuiApplication::clipboard()->supportsSelection()) {
        // Coller() replaces the selection, but a middle click must only insert at the cursor.
        deselect();
        Coller(QClipboard::Selection);
        evenement->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(evenement);
}

void TEdit::contextMenuEvent(QContextMenuEvent *evenement)
{
    // Qt's own menu, whose "Paste" is the one Qt names as it does.
    QMenu *menu = createStandardContextMenu();
    // The label is looked up in the language in use, and compared by its beginning because Qt may
    // append the shortcut to it.
    const QString coller = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *action : menu->actions()) {
        if (!action->text().startsWith(coller))
            continue;
        // Without this, Qt's own paste would run as well and insert the text twice.
        QObject::disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this] { Coller(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(evenement->globalPos());
}

void TEdit::dropEvent(QDropEvent *evenement)
{
    // A drop inserts at the cursor without replacing the selection. Text
    // moved inside the field itself keeps its length.
    const QMimeData *donnees = evenement->mimeData();
    if (isReadOnly() || !donnees->hasText() || evenement->source() == this) {
        QLineEdit::dropEvent(evenement);
        return;
    }
    const QString texte = donnees->text();
    const std::optional<QString> garde = Ajuster(texte, false);
    if (!garde) {
        evenement->ignore();
        return;
    }
    if (*garde == texte) {
        QLineEdit::dropEvent(evenement);
        return;
    }
    // The base class reads the text from the event, so it gets a copy carrying the cut text. The
    // action and acceptance go back to the original, from which the drag's source learns the
    // outcome.
    QMimeData coupe;
    coupe.setText(*garde);
    QDropEvent copie(evenement->position(), evenement->possibleActions(), &coupe, evenement->buttons(),
                     evenement->modifiers(), evenement->type());
    QLineEdit::dropEvent(&copie);
    evenement->setDropAction(copie.dropAction());
    evenement->setAccepted(copie.isAccepted());
}

void TEdit::Coller(QClipboard::Mode presse)
{
    const QString texte = QGuiApplication::clipboard()->text(presse);
    // Inserting an empty text would delete the selection.
    if (texte.isEmpty())
        return;
    if (const std::optional<QString> garde = Ajuster(texte, true))
        insert(*garde);
}

TMemo::TMemo(QWidget *parent)
    : TControleQt(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word wider than the field is broken, as no scroll bar could reach its end.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TControleVerifie::TEtat TMemo::Lire() const
{
    // The raw text: toPlainText() would turn no-break spaces into spaces.
    const QTextCursor curseur = textCursor();
    // Raw text has one separator character per block break, so its offsets match the cursor
    // positions that Modifier() receives.
    return {document()->toRawText(), curseur.anchor(), curseur.position(), PasAnnulables()};
}

void TMemo::Montrer(const QString &contenu)
{
    setPlainText(contenu);
}

void TMemo::PlacerCurseur(int ancre, int position)
{
    QTextCursor curseur(document());
    const int fin = static_cast<int>(document()->toRawText().size());
    // The first call moves anchor and position together, the second only the position, which keeps
    // the selection's direction.
    curseur.setPosition(std::min(ancre, fin));
    curseur.setPosition(std::min(position, fin), QTextCursor::KeepAnchor);
    setTextCursor(curseur);
}

QString TMemo::Stocke(const QString &contenu) const
{
    // Blocks, lone CR or LF and Qt's line separators: each is one line
    // break, written CR LF.
    return TexteChamp::AvecSautsCRLF(contenu);
}

int TMemo::PasAnnulables() const
{
    // A real count lets Revenir() undo a whole operation: accepted at 3 steps, a removal and an
    // insertion make 5, and it undoes until 3 are left.
    return document()->availableUndoSteps();
}

void TMemo::Modifier(int debut, int longueur, const QString &texte)
{
    QTextCursor curseur(document());
    curseur.setPosition(debut);
    curseur.setPosition(debut + longueur, QTextCursor::KeepAnchor);
    // Removal and insertion form one undo step, and block separators in the text become new
    // blocks.
    curseur.insertText(texte);
}

void TMemo::keyPressEvent(QKeyEvent *evenement)
{
    // Shift+Enter would put a line separator inside the line; the logbook
    // knows only CR LF, so every Enter starts a new line.
    if (evenement->matches(QKeySequence::InsertLineSeparator)) {
        // Only Shift is dropped; the copy's acceptance is handed back below.
        QKeyEvent entree(evenement->type(), evenement->key(), evenement->modifiers() & ~Qt::ShiftModifier,
                         evenement->text(), evenement->isAutoRepeat(), static_cast<quint16>(evenement->count()));
        QPlainTextEdit::keyPressEvent(&entree);
        evenement->setAccepted(entree.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(evenement);
}

void TMemo::insertFromMimeData(const QMimeData *source)
{
    // Plain text only, whatever else is offered first (Qt would take
    // markdown before it): what the memo shows is its plain text.
    if (source == nullptr || !source->hasText())
        return;
    const std::optional<QString> garde = Ajuster(source->text(), true);
    if (!garde)
        return;
    QMimeData texte;
    texte.setText(*garde);
    QPlainTextEdit::insertFromMimeData(&texte);
}
