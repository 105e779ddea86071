#include "EditEtMemo.h"

#include "TexteChamp.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

TControleVerifie::TEtat TEdit::Lire() const
{
    const int position = cursorPosition();
    int ancre = position;
    if (hasSelectedText())
        ancre = selectionStart() == position ? selectionEnd() : selectionStart();
    return {text(), ancre, position};
}

void TEdit::Montrer(const QString &contenu)
{
    setText(contenu);
}

void TEdit::PlacerCurseur(int ancre, int position)
{
    setSelection(ancre, position - ancre);
}

QString TEdit::Corriger(const QString &contenu) const
{
    // One space for each line break character, as the edit draws them.
    QString corrige = contenu;
    for (QChar &c : corrige) {
        if (TexteChamp::EstSautDeLigne(c))
            c = QLatin1Char(' ');
    }
    return corrige;
}

TMemo::TMemo(QWidget *parent)
    : TControleQt(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TControleVerifie::TEtat TMemo::Lire() const
{
    // The raw text: toPlainText() would turn no-break spaces into spaces.
    const QTextCursor curseur = textCursor();
    return {document()->toRawText(), curseur.anchor(), curseur.position()};
}

void TMemo::Montrer(const QString &contenu)
{
    setPlainText(contenu);
}

void TMemo::PlacerCurseur(int ancre, int position)
{
    QTextCursor curseur(document());
    curseur.setPosition(ancre);
    curseur.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(curseur);
}

QString TMemo::Stocke(const QString &contenu) const
{
    // Blocks, lone CR or LF and Qt's line separators: each is one line
    // break, written CR LF.
    return TexteChamp::AvecSautsCRLF(contenu);
}

void TMemo::keyPressEvent(QKeyEvent *evenement)
{
    // Shift+Enter would put a line separator inside the line; the logbook
    // knows only CR LF, so every Enter starts a new line.
    if (evenement->matches(QKeySequence::InsertLineSeparator)) {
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
    QMimeData texte;
    texte.setText(source->text());
    QPlainTextEdit::insertFromMimeData(&texte);
}
