#pragma once

#include "AccesFenetres.h"
#include "ControleVerifie.h"
#include "RaisonsRefus.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QToolTip>

// The events by which the user changes a field.
bool EstUneSaisie(QEvent::Type type);
// Those of them that would change its text, were it not read-only.
bool ChangeraitLeTexte(const QEvent *evenement);

// What the edit and the memo share: Qt's read-only state, the changes
// after which the content is checked, the tip that says why a change was
// refused, and input methods, whose text is cut to what fits.
template <class Controle>
class TControleQt : public Controle, public TControleVerifie {
public:
    explicit TControleQt(QWidget *parent)
        : Controle(parent)
    {
        QObject::connect(this, &Controle::textChanged, this, [this] { ContenuChange(); });
        // An operation ends when the event loop takes over again.
        QObject::connect(this, &Controle::textChanged, this, [this] { FinOperation(); }, Qt::QueuedConnection);
        QObject::connect(this, &Controle::cursorPositionChanged, this, [this] { CurseurDeplace(); });
        QObject::connect(this, &Controle::selectionChanged, this, [this] { CurseurDeplace(); });
    }

    void PermettreSaisie(bool permise) override
    {
        this->setReadOnly(!permise);
        // A field that takes no key looks it, as a classic read-only edit:
        // the face of a button behind its text.
        QPalette couleurs = this->palette();
        couleurs.setColor(QPalette::Base, permise ? QGuiApplication::palette().color(QPalette::Base)
                                                  : couleurs.color(QPalette::Button));
        this->setPalette(couleurs);
    }

protected:
    bool LectureSeule() const override { return this->isReadOnly(); }

    void Annuler() override { this->undo(); }

    void Signaler(const QString &raison) override
    {
        if (raison.isEmpty()) {
            QApplication::beep();
            return;
        }
        Signale_ = true;
        // Said by a screen reader now, and read as the field's description
        // when it comes back to it.
        AccesFenetres::SignalerRefus(this, this->mapToGlobal(this->cursorRect().bottomLeft()), raison);
        AccesFenetres::Decrire(this, raison);
    }

    void Apaiser() override
    {
        if (Signale_ || this->accessibleDescription().isEmpty())
            return;
        AccesFenetres::Decrire(this, QString());
        QToolTip::hideText();
    }

    bool event(QEvent *evenement) override
    {
        // Qt also sends the field events of its own in the middle of a
        // change (input method queries...): only what the user does
        // begins and ends an operation.
        const bool saisie = EstUneSaisie(evenement->type());
        if (saisie) {
            FinOperation();
            Signale_ = false;
        }
        // Qt's read-only fields drop a key without a word.
        if (LectureSeule() && ChangeraitLeTexte(evenement))
            Signaler(RaisonsRefus::LectureSeule());
        const bool traite = Controle::event(evenement);
        if (saisie)
            FinOperation();
        return traite;
    }

    void inputMethodEvent(QInputMethodEvent *evenement) override
    {
        const QString valide = evenement->commitString();
        if (!valide.isEmpty()) {
            const QString garde = Ajuster(valide, true).value_or(QString());
            if (garde != valide) {
                QInputMethodEvent coupe(evenement->preeditString(), evenement->attributes());
                coupe.setCommitString(garde, evenement->replacementStart(), evenement->replacementLength());
                Controle::inputMethodEvent(&coupe);
                evenement->setAccepted(coupe.isAccepted());
                return;
            }
        }
        Controle::inputMethodEvent(evenement);
    }

private:
    bool Signale_ = false; // a reason was told during the current event
};

// A single-line field of the logbook window. A line break that comes in
// (a paste of several lines) becomes a space, in the text as on screen.
class TEdit : public TControleQt<QLineEdit> {
    Q_OBJECT

public:
    using TControleQt::TControleQt;

protected:
    TEtat Lire() const override;
    void Montrer(const QString &contenu) override;
    void PlacerCurseur(int ancre, int position) override;
    QString Corriger(const QString &contenu) const override;
    int PasAnnulables() const override;
    void Modifier(int debut, int longueur, const QString &texte) override;

    // Qt's edit pastes in places that cannot be reached: the keys, the
    // middle button and the menu paste here, cut to what fits.
    void keyPressEvent(QKeyEvent *evenement) override;
    void mouseReleaseEvent(QMouseEvent *evenement) override;
    void contextMenuEvent(QContextMenuEvent *evenement) override;
    void dropEvent(QDropEvent *evenement) override;

private:
    void Coller(QClipboard::Mode presse);
};

// The multi-line field: no scroll bars, lines wrapped at its width, Enter
// starts a new line and Tab leaves it. Its text joins lines with CR LF,
// so every line break it holds takes two bytes once stored.
class TMemo : public TControleQt<QPlainTextEdit> {
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent);

protected:
    TEtat Lire() const override;
    void Montrer(const QString &contenu) override;
    void PlacerCurseur(int ancre, int position) override;
    QString Stocke(const QString &contenu) const override;
    bool MultiLigne() const override { return true; }
    int PasAnnulables() const override;
    void Modifier(int debut, int longueur, const QString &texte) override;

    void keyPressEvent(QKeyEvent *evenement) override;
    // Paste, drop and the middle button all come here.
    void insertFromMimeData(const QMimeData *source) override;
};
