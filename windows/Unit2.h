#pragma once

#include "EditEtMemo.h"
#include "TFenetre.h"
#include "TTableFiches.h"
#include "VerrouCarnet.h"

#include <memory>

class QLabel;
class QPushButton;

// The logbook window: one entry at a time in five fields, four moves, and
// "&Quitter", which saves and goes back to the welcome window.
class TForm2 : public TFenetre {
    Q_OBJECT

public:
    TForm2();
    ~TForm2() override;

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    TEdit *Nom;
    TEdit *Prenom;
    TMemo *Adresse;
    TEdit *Telephone;
    TEdit *EMail;
    QPushButton *Quitter;
    QPushButton *Premier;
    QPushButton *Precedent;
    QPushButton *Suivant;
    QPushButton *Dernier;

    TTableFiches &Table() { return *Fiches_; }

    // Takes the logbook for this copy of the program, before Ouvrir(): false
    // when another live copy has it open. Where no lock can be made (a
    // read-only folder, a full disk) the logbook opens without one: the
    // save still refuses a file that another program changed.
    bool Reserver();

    // Loads the logbook, when the welcome window opens this one. Coming back
    // from another window does not reload: edits not yet saved stay.
    // Returns false when the load failed (the error box has been shown).
    bool Ouvrir();

    // Stores the shown entry and saves, when the program ends while this
    // window is open. Returns false when that failed (the error box has
    // been shown).
    bool EnregistrerAvantFin();

    void QuitterClick();
    void PremierClick();
    void PrecedentClick();
    void SuivantClick();
    void DernierClick();

signals:
    // The logbook is saved, or the user chose to leave it unsaved: the
    // welcome window, in place of this one.
    void CarnetQuitte();

protected:
    // Closing the window is leaving it as "&Quitter" does; when the user
    // stays, the window stays open.
    void closeEvent(QCloseEvent *evenement) override;

private:
    // Saves and leaves the window. When the save cannot be done, asks
    // what to do: returns false when the window stays open.
    bool Partir();
    enum class TIssue { Enregistre, Echoue, Annule };
    // Saves, asking before replacing a logbook that another program
    // changed: Annule when the user would rather keep that one.
    TIssue Enregistrer();
    // After a save that failed: writes the recovery copy and asks whether
    // to leave all the same. Returns true when the user leaves.
    bool QuitterSansEnregistrer();

    // The entry shown and how many there are, for screen readers;
    // nouvelle after ">" added an entry.
    void DirePosition(bool nouvelle = false);

    std::unique_ptr<TTableFiches> Fiches_;
    TVerrouCarnet Verrou_;
};
