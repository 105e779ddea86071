/*
 * Gives a single-line and a multi-line editor the same three operations: read, replace and clear.
 * TEdit leaves the filtering of input to its validator. TMemo has none, so typing, input methods
 * and pasting each ask PeutInserer() before the base class changes the document; Remplacer() does
 * not ask.
 */
#include "ChampsTexte.h"

#include "SaisieAnsi.h"
#include "TFiche.h"
#include "TexteAnsi.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new TValidateurAnsi(this));
}

QString TEdit::Texte() const
{
    return text();
}

void TEdit::Remplacer(const QString &texte)
{
    setText(texte);
}

void TEdit::Effacer()
{
    clear();
}

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString TMemo::Texte() const
{
    // Block by block: toPlainText() would turn no-break spaces into spaces.
    QStringList lignes;
    for (QTextBlock bloc = document()->begin(); bloc.isValid(); bloc = bloc.next())
        lignes << bloc.text();
    return SaisieAnsi::AvecSautsCRLF(lignes.join(QLatin1String("\r\n")));
}

void TMemo::Remplacer(const QString &texte)
{
    setPlainText(texte);
}

void TMemo::Effacer()
{
    clear();
}

bool TMemo::PeutInserer(const QString &texte) const
{
    // Line breaks are counted as Texte() will return them, two bytes each, so the check matches
    // the stored text.
    const QString ajout = SaisieAnsi::AvecSautsCRLF(texte);
    if (!TexteAnsi::Representable(ajout))
        return false;
    // selectedText() separates blocks with U+2029, hence the conversion before its bytes are
    // counted.
    const QString remplace = SaisieAnsi::AvecSautsCRLF(textCursor().selectedText());
    // The selection is about to be replaced, so its bytes are given back: 100 in the field, 10
    // selected and 12 added make 102.
    const qsizetype apres = SaisieAnsi::Octets(Texte()) - SaisieAnsi::Octets(remplace) + SaisieAnsi::Octets(ajout);
    return apres <= LongueurMaxTexte;
}

void TMemo::keyPressEvent(QKeyEvent *evenement)
{
    const bool saut = evenement->matches(QKeySequence::InsertParagraphSeparator)
        || evenement->matches(QKeySequence::InsertLineSeparator);
    if (saut) {
        if (!PeutInserer(QStringLiteral("\r\n"))) {
            // Accepted though nothing was inserted: an ignored key would go on to the parent
            // widget.
            evenement->accept();
            return;
        }
        // Shift+Enter would put a line separator inside the line; the
        // logbook knows only CR LF, so every Enter starts a new line.
        QKeyEvent entree(evenement->type(), evenement->key(), evenement->modifiers() & ~Qt::ShiftModifier,
                         evenement->text(), evenement->isAutoRepeat(), static_cast<quint16>(evenement->count()));
        QPlainTextEdit::keyPressEvent(&entree);
        // The base class handled a copy, so its verdict is carried back to the real event.
        evenement->setAccepted(entree.isAccepted());
        return;
    }
    const QString texte = evenement->text();
    // Backspace and the like carry control characters, and Ctrl or Meta combinations are commands:
    // they skip the size check.
    const bool insere = !texte.isEmpty() && texte[0].isPrint()
        && !(evenement->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (insere && !PeutInserer(texte)) {
        evenement->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(evenement);
}

void TMemo::inputMethodEvent(QInputMethodEvent *evenement)
{
    // Only committed text is checked; a composition still in progress passes through.
    if (!evenement->commitString().isEmpty() && !PeutInserer(evenement->commitString())) {
        // Drop the text and the composition with it.
        QInputMethodEvent vide;
        QPlainTextEdit::inputMethodEvent(&vide);
        evenement->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(evenement);
}

void TMemo::insertFromMimeData(const QMimeData *source)
{
    // Data without text is left to the base class.
    if (source == nullptr || (source->hasText() && !PeutInserer(source->text())))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}
