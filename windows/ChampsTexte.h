#pragma once

#include "VueFiche.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// A single-line field of the logbook window. It takes only what the
// logbook stores exactly.
class TEdit : public QLineEdit, public TChampTexte {
    Q_OBJECT

public:
    explicit TEdit(QWidget *parent);

    QString Texte() const override;
    void Remplacer(const QString &texte) override;
    void Effacer() override;
};

// The multi-line field: no scroll bars, lines wrapped at its width, Enter
// starts a new line and Tab leaves it. Its text joins lines with CR LF,
// and every line break it holds takes two bytes once stored, which is what
// it counts when it refuses a key, a paste, a drop or an input method's
// text that would not be stored exactly.
class TMemo : public QPlainTextEdit, public TChampTexte {
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent);

    QString Texte() const override;
    void Remplacer(const QString &texte) override;
    void Effacer() override;

protected:
    void keyPressEvent(QKeyEvent *evenement) override;
    void inputMethodEvent(QInputMethodEvent *evenement) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // True when inserting texte in place of the selection leaves a text
    // that the logbook stores exactly.
    bool PeutInserer(const QString &texte) const;
};
