#pragma once

#include "ControleVerifie.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

// What the edit and the memo share: Qt's read-only state, and the changes
// after which the content is checked.
template <class Controle>
class TControleQt : public Controle, public TControleVerifie {
public:
    explicit TControleQt(QWidget *parent)
        : Controle(parent)
    {
        QObject::connect(this, &Controle::textChanged, this, [this] { ContenuChange(); });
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

    void keyPressEvent(QKeyEvent *evenement) override;
    void insertFromMimeData(const QMimeData *source) override;
};
