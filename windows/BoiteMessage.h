#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every box the program shows goes through the two functions below, so
// that they all look alike and a test can answer them.

// The text that the error box shows for message: a full stop is added when
// the message ends in a character above '.' (a letter or a digit).
QString MessageAvecPoint(const QString &message);

// The standard error box: the program's title as caption, the error icon,
// a single OK button. Returns when the user has closed it.
void MontrerErreur(QWidget *fenetre, const QString &message);

// A question over fenetre, with the program's title as caption and one
// button per text of boutons, in that order ("&" marks each one's letter).
// boutons[defaut] is pressed by Enter, and is the answer to Escape and to
// closing the box. Returns the index of the button chosen.
int PoserQuestion(QWidget *fenetre, const QString &texte, const QStringList &boutons, int defaut);

// A box as it was asked, and the answer it got.
struct TBoiteDemandee {
    QString Titre;
    QString Texte;
    QMessageBox::Icon Icone = QMessageBox::NoIcon;
    QStringList Boutons;
    QMessageBox::StandardButtons Standards; // OK for the error box
    int Defaut = 0;
    int Reponse = 0;
};

// For tests: while an object of this class lives, no box is shown. Each box
// is built as it would be shown, recorded, and answered with the next
// answer given to Repondre(), or else with its default button (OK for an
// error box).
class TBoitesSimulees {
public:
    TBoitesSimulees();
    ~TBoitesSimulees();
    Q_DISABLE_COPY(TBoitesSimulees)

    // The answer to the next box that is asked: a button's index.
    void Repondre(int bouton) { Reponses_ << bouton; }
    // Answers given but not used yet.
    qsizetype ReponsesEnAttente() const { return Reponses_.size(); }
    // Every box asked since this object was made, in order.
    const QList<TBoiteDemandee> &Demandees() const { return Demandees_; }

    // Called as each box is asked, while it would be on screen (to see the
    // windows behind it).
    std::function<void(const TBoiteDemandee &)> AChaqueBoite;

    // Records boite and returns the answer's index.
    int Simuler(const QMessageBox &boite, const QList<QAbstractButton *> &boutons, int defaut);

private:
    QList<int> Reponses_;
    QList<TBoiteDemandee> Demandees_;
};
