#pragma once

#include "ChampsTexte.h"
#include "TFenetre.h"
#include "TTableFiches.h"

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

    TTableFiches &Fiches() { return *Fiches_; }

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
    // The logbook is saved: the welcome window, in place of this one.
    void CarnetQuitte();

protected:
    // Closing the window is leaving it as "&Quitter" does; when the save
    // fails, the window stays open.
    void closeEvent(QCloseEvent *evenement) override;

private:
    std::unique_ptr<TTableFiches> Fiches_;
};
