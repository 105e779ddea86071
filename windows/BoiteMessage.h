#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// Every box the program shows goes through the functions below, so that
// they all look alike and a test can answer them.

// The text that the error box shows for message: a full stop is added when
// the message ends in a character above '.' (a letter or a digit).
QString MessageAvecPoint(const QString &message);

// The standard error box: the program's title as caption, the error icon,
// a single OK button. Returns when the user has closed it.
void MontrerErreur(QWidget *fenetre, const QString &message);

// A box that tells without an error: a notice (QMessageBox::Information)
// or a warning (QMessageBox::Warning), with a single OK button.
void MontrerAvis(QWidget *fenetre, QMessageBox::Icon icone, const QString &texte);
// The same notice, shown without taking the focus from the active window
// (another program's window that was just brought forward for the user).
void MontrerAvisSansActiver(QWidget *fenetre, QMessageBox::Icon icone, const QString &texte);

// What the user chose in a question: each button says what it does, and
// the caller reads the answer by its name.
enum class TReponse {
    Reessayer,
    RevenirAccueil,
    AbandonnerModifications,
    EnregistrerMaVersion,
    QuitterSansEnregistrer,
    Annuler,
    ReprendreCopie,
    PlusTard,
    SupprimerCopie,
    CommencerCarnetVide,
    OuvrirQuandMeme,
    Rester, // Escape: the box closes, nothing else happens
};

// An answer that loses something or cannot be taken back: its button is
// guarded against keys typed as the box appears (GardeIrreversible.h).
bool Irreversible(TReponse reponse);

struct TBouton {
    TReponse Reponse;
    QString Legende; // "&" marks its letter
};

// A question over fenetre, with the program's title as caption and the
// buttons in the order given. The button whose answer is defaut is pressed
// by Enter. Escape and closing the box answer echap when given (an answer
// no button shows, such as staying where one was), else defaut.
// The welcome window's letters G, P and Q (which a box takes without Alt,
// and Q also opened most questions) are never a button's letter here:
// std::invalid_argument, as for a default that is not among the buttons.
TReponse PoserQuestion(QWidget *fenetre, const QString &texte, const QList<TBouton> &boutons, TReponse defaut,
                       std::optional<TReponse> echap = std::nullopt);

// A step that only the user may take, or « Annuler » (the default, also
// for Escape and the box's close): true when they took it.
bool Confirmer(QWidget *fenetre, const QString &texte, TReponse reponse, const QString &bouton);

// A box as it was asked, and the answer it got.
struct TBoiteDemandee {
    QString Titre;
    QString Texte;
    QMessageBox::Icon Icone = QMessageBox::NoIcon;
    QStringList Boutons;
    QMessageBox::StandardButtons Standards; // OK for the error box and notices
    int Defaut = 0;
    int Reponse = 0; // TBoitesSimulees::Echap: left by Escape
    bool EchapAPart = false; // Escape has an answer of its own
    bool SansActiver = false; // shown without taking the focus
};

// For tests: while an object of this class lives, no box is shown. Each box
// is built as it would be shown, recorded, and answered with the next
// answer given to Repondre(), or else with its default button (OK for an
// error box or a notice).
class TBoitesSimulees {
public:
    TBoitesSimulees();
    ~TBoitesSimulees();
    Q_DISABLE_COPY(TBoitesSimulees)

    // The answer to the next box that is asked: a button's index, or Echap.
    static constexpr int Echap = -1;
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
