#pragma once

#include "ChampVerifie.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// A single-line field of the logbook window. A line break that comes in
// (a paste of several lines) becomes a space, in the text as on screen.
class TEdit : public QLineEdit, public TChampVerifie {
    Q_OBJECT

public:
    explicit TEdit(QWidget *parent);

    void PermettreSaisie(bool permise) override;

protected:
    TEtat Lire() const override;
    void Montrer(const QString &contenu) override;
    void PlacerCurseur(int ancre, int position) override;
    bool LectureSeule() const override;
    QString Corriger(const QString &contenu) const override;
};

// The multi-line field: no scroll bars, lines wrapped at its width, Enter
// starts a new line and Tab leaves it. Its text joins lines with CR LF,
// so every line break it holds takes two bytes once stored.
class TMemo : public QPlainTextEdit, public TChampVerifie {
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent);

    void PermettreSaisie(bool permise) override;

protected:
    TEtat Lire() const override;
    void Montrer(const QString &contenu) override;
    void PlacerCurseur(int ancre, int position) override;
    bool LectureSeule() const override;
    QString Stocke(const QString &contenu) const override;

    void keyPressEvent(QKeyEvent *evenement) override;
    void insertFromMimeData(const QMimeData *source) override;
};
