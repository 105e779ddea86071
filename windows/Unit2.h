#pragma once

#include "CarnetOuvert.h"
#include "CopieSecours.h"
#include "EditEtMemo.h"
#include "PremierPlan.h"
#include "TFenetre.h"
#include "TTableFiches.h"

#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

// The logbook window: one entry at a time in five fields, four moves, and
// "&Quitter", which saves and goes back to the welcome window. How the
// logbook is opened is in OuvertureCarnet.h; how it is left, on every
// path, in FinsDuCarnet.h.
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

    // The logbook this window opens, its path computed once: its lock,
    // its loads and saves, its recovery copies.
    TCarnetOuvert &Carnet() { return Carnet_; }
    TTableFiches &Table() { return *Fiches_; }
    // Brings this window to the front when a second copy asks, while the
    // lock is held.
    TPremierPlan &PremierPlan() { return *PremierPlan_; }

    // What the opening learnt, for the way out.
    struct TOuverture {
        // A recovery copy made from another version of the logbook than
        // the one loaded was taken back: saving it replaces that version,
        // which only the user may decide.
        bool CopieSurAutreVersion = false;
        // ...or from a version nobody can tell, which is asked the same.
        bool BaseCopieInconnue = false;
        // The recovery copy that holds this opening's edits, taken back or
        // written after a failed save: removed once they are saved.
        std::optional<CopieSecours::TCopie> Copie;
        // The kinds of save warnings already told since the opening.
        unsigned AvertissementsDits = 0;
    };
    TOuverture Ouverture;

    // The five fields, read-only or not; read-only fields look it.
    void PermettreSaisie(bool permise);
    // The entry shown and how many there are, for screen readers;
    // nouvelle after ">" added an entry.
    void DirePosition(bool nouvelle = false);

    void QuitterClick();
    void PremierClick();
    void PrecedentClick();
    void SuivantClick();
    void DernierClick();

signals:
    // The logbook is saved, or left unsaved: the welcome window, in place
    // of this one.
    void CarnetQuitte();

protected:
    // Closing the window is leaving it as "&Quitter" does; when the user
    // stays, the window stays open.
    void closeEvent(QCloseEvent *evenement) override;
    void hideEvent(QHideEvent *evenement) override;

private:
    TCarnetOuvert Carnet_;
    std::unique_ptr<TTableFiches> Fiches_;
    TPremierPlan *PremierPlan_;
};
