#pragma once

#include "CarnetOuvert.h"
#include "CopieSecours.h"
#include "FichierFiches.h"
#include "TraceCarnets.h"
#include "TFiche.h"
#include "VueFiche.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

// The logbook in memory: every entry, the one shown and how many there are.
// Entries are numbered from 1; the table grows with the file and with ">".
// Every operation either completes or leaves the entries, Courant and
// NbFiches as they were, so that the user can always retry, save and leave.
// The file they come from, and every load, save and copy of them, is the
// open logbook's it is given.
class TTableFiches {
public:
    TTableFiches(VueFiche vue, TCarnetOuvert &carnet);

    // Shows entry i whole, or leaves the screen as it was and throws.
    void AfficherFiche(std::int32_t i);
    void MemoriserFiche();
    // ECarnetIntrouvable when the file is missing but a logbook was seen
    // there before; the tagged form starts an empty logbook all the same.
    void ChargerFiches();
    struct TCarnetNeuf {
        explicit TCarnetNeuf() = default;
    };
    void ChargerFiches(TCarnetNeuf);
    // Saves only when something changed, and only over the file that was
    // loaded: ECarnetModifie when another program changed it since. What
    // could not be done once the file was replaced is in Avertissements().
    void EnregistrerFiches();
    // Saves whatever another program left in the file's place; that
    // version is kept among the backups.
    void RemplacerFiches();
    // A copy of the whole table where the user can find it when the
    // logbook cannot be saved: its path, or "" when none could be written.
    // It takes over remplacee, the copy this opening holds, if any.
    QString EcrireSecours(const QString &remplacee = {}) const;
    // Entries written aside earlier (the recovery copy copie) in place of
    // those loaded, shown from the first and saved by the next save as any
    // edit. Until then, a new copy starts from the version copie did.
    void Reprendre(FichierFiches::TFiches fiches, const CopieSecours::TCopie &copie);

    void PremierClick();
    void PrecedentClick();
    void SuivantClick();
    void DernierClick();

    std::int32_t Courant() const { return Courant_; }
    std::int32_t NbFiches() const;
    const TFiche &Fiche(std::int32_t i) const;
    std::span<const TFiche> Fiches() const { return Fiches_; }
    const TCarnetOuvert &Carnet() const { return Carnet_; }
    // The digest of the version loaded, taken at its first need rather than
    // at every opening of a large logbook; empty while nothing was loaded.
    const QByteArray &CondensatCharge();
    // What the last save could not do after it replaced the file; cleared
    // by every load and save.
    FichierFiches::TAvertissements Avertissements() const { return Avertissements_; }
    // True from a load that could not read the file, or found it missing,
    // until one that could.
    bool LectureEchouee() const { return LectureEchouee_; }
    // True when the table holds something that the file does not: a field
    // stored with a new text, or an entry started with ">".
    bool Modifie() const { return Modifie_; }

private:
    using TTextes = std::array<QString, 5>;

    // A logbook was read and the fields may be used.
    bool Pret() const { return !Fiches_.empty() && !LectureEchouee_; }
    TFiche &Slot(std::int32_t i);
    // Shows fiche and notes what each control gave back; all five or none.
    void Montrer(const TFiche &fiche);
    void Charger(TraceCarnets::TSiAbsent siAbsent);
    // While the entries still are the file's bytes: the digest that lets a
    // save tell a touched file from a changed one.
    void AvantUnChangement();
    void Enregistre(const FichierFiches::TBilanEnregistrement &bilan);

    VueFiche Vue_;
    TCarnetOuvert &Carnet_;
    FichierFiches::TFiches Fiches_;
    std::int32_t Courant_ = 0;
    // Each field's text as its control gave it back right after it was
    // shown: a control may change a text it shows (the memo writes each
    // line break CR LF), and a field the user did not touch must keep its
    // bytes.
    TTextes Affiches_;
    FichierFiches::TAvertissements Avertissements_;
    bool LectureEchouee_ = false;
    // The screen shows parts of two entries (a failed show could not be
    // undone): nothing is stored until an entry is shown whole.
    bool EcranMele_ = false;
    bool Modifie_ = false;
};
