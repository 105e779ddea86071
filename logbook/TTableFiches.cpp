#include "TTableFiches.h"

#include "TexteChamp.h"
#include "CopieSecours.h"
#include "FichierFiches.h"

#include <utility>

TTableFiches::TTableFiches(VueFiche vue, TCarnetOuvert &carnet)
    : Vue_(vue), Carnet_(carnet)
{
}

std::int32_t TTableFiches::NbFiches() const
{
    return static_cast<std::int32_t>(Fiches_.size());
}

const TFiche &TTableFiches::Fiche(std::int32_t i) const
{
    return Fiches_.at(static_cast<std::size_t>(i) - 1);
}

TFiche &TTableFiches::Slot(std::int32_t i)
{
    return Fiches_.at(static_cast<std::size_t>(i) - 1);
}

void TTableFiches::Montrer(const TFiche &fiche)
{
    // Everything that can fail without touching the screen comes first.
    TTextes nouveaux;
    for (std::size_t k = 0; k < nouveaux.size(); ++k)
        nouveaux[k] = TexteChamp::Lire(fiche.*ChampsEnOrdre[k]);
    const auto champs = Vue_.Champs();
    TTextes anciens;
    for (std::size_t k = 0; k < champs.size(); ++k)
        anciens[k] = champs[k]->Texte();

    TTextes rendus;
    std::size_t ecrits = 0;
    try {
        for (; ecrits < champs.size(); ++ecrits) {
            champs[ecrits]->Remplacer(nouveaux[ecrits]);
            rendus[ecrits] = champs[ecrits]->Texte();
        }
    } catch (...) {
        // The screen goes back to the entry it showed; where even that
        // fails, it shows parts of two, and storing them anywhere would
        // mix two entries.
        for (std::size_t k = 0; k <= ecrits && k < champs.size(); ++k) {
            try {
                champs[k]->Remplacer(anciens[k]);
            } catch (...) {
                EcranMele_ = true;
            }
        }
        throw;
    }
    Affiches_.swap(rendus);
    EcranMele_ = false;
}

void TTableFiches::AvantUnChangement()
{
    if (!Modifie_)
        Carnet_.PrendreCondensat(Fiches_);
}

const QByteArray &TTableFiches::CondensatCharge()
{
    AvantUnChangement();
    return Carnet_.Empreinte().Condensat;
}

void TTableFiches::AfficherFiche(std::int32_t i)
{
    Montrer(Slot(i));
}

void TTableFiches::MemoriserFiche()
{
    if (EcranMele_)
        return;
    TFiche &slot = Slot(Courant_);
    TFiche fiche = slot;
    TTextes textes;
    const auto champs = Vue_.Champs();
    for (std::size_t k = 0; k < champs.size(); ++k) {
        textes[k] = champs[k]->Texte();
        if (textes[k] != Affiches_[k]) {
            TChaine255 &champ = fiche.*ChampsEnOrdre[k];
            TexteChamp::Ecrire(champ, TexteChamp::SautsQuiTiennent(textes[k], TexteChamp::Lire(champ)));
        }
    }
    if (fiche != slot) {
        AvantUnChangement();
        Modifie_ = true;
    }
    slot = fiche;
    Affiches_.swap(textes);
}

void TTableFiches::ChargerFiches()
{
    Charger(TraceCarnets::TSiAbsent::Refuser);
}

void TTableFiches::ChargerFiches(TCarnetNeuf)
{
    Charger(TraceCarnets::TSiAbsent::CommencerVide);
}

void TTableFiches::Charger(TraceCarnets::TSiAbsent siAbsent)
{
    FichierFiches::TCarnetLu lu;
    try {
        lu = Carnet_.Lire(siAbsent);
        if (lu.Fiches.empty())
            lu.Fiches.emplace_back(TFiche{});
    } catch (...) {
        // Nothing of the old logbook stays on screen, nothing can be typed
        // that could never be saved, and nothing is saved in place of what
        // could not be read: neither a logbook's whose bytes are unknown
        // nor one that is missing, while the user is asked about it.
        LectureEchouee_ = true;
        for (TControleTexte *champ : Vue_.Champs()) {
            champ->Effacer();
            champ->PermettreSaisie(false);
        }
        throw;
    }
    Montrer(lu.Fiches.front());
    for (TControleTexte *champ : Vue_.Champs())
        champ->PermettreSaisie(true);
    Fiches_.swap(lu.Fiches);
    Carnet_.Adopter(lu);
    Courant_ = 1;
    Avertissements_ = {};
    LectureEchouee_ = false;
    Modifie_ = false;
}

void TTableFiches::Enregistre(const FichierFiches::TBilanEnregistrement &bilan)
{
    Avertissements_ = bilan.Avertissements;
    Modifie_ = false;
}

void TTableFiches::EnregistrerFiches()
{
    if (!Pret())
        return; // no logbook was read: there is nothing of ours to write
    MemoriserFiche();
    Avertissements_ = {};
    if (!Modifie_)
        return; // the file keeps its bytes, its inode and its date
    Enregistre(Carnet_.Enregistrer(Fiches_));
}

void TTableFiches::RemplacerFiches()
{
    if (!Pret())
        return;
    MemoriserFiche();
    Avertissements_ = {};
    Enregistre(Carnet_.Remplacer(Fiches_));
}

QString TTableFiches::EcrireSecours(const QString &remplacee) const
{
    return Carnet_.EcrireSecours(Fiches_, remplacee);
}

void TTableFiches::PremierClick()
{
    if (!Pret())
        return;
    MemoriserFiche();
    AfficherFiche(1);
    Courant_ = 1;
}

void TTableFiches::PrecedentClick()
{
    if (!Pret() || Courant_ < 2)
        return;
    MemoriserFiche();
    AfficherFiche(Courant_ - 1);
    --Courant_;
}

void TTableFiches::SuivantClick()
{
    if (!Pret())
        return;
    if (Courant_ < NbFiches()) {
        MemoriserFiche();
        AfficherFiche(Courant_ + 1);
        ++Courant_;
        return;
    }
    // Room for the new entry first: once the shown one is stored, nothing
    // may fail before Courant moves.
    if (Fiches_.size() == Fiches_.capacity())
        Fiches_.reserve(Fiches_.size() + Fiches_.size() / 2 + 1);
    AvantUnChangement();
    MemoriserFiche();
    Montrer(TFiche{});
    Fiches_.emplace_back(TFiche{});
    ++Courant_;
    Modifie_ = true;
}

void TTableFiches::DernierClick()
{
    if (!Pret())
        return;
    MemoriserFiche();
    AfficherFiche(NbFiches());
    Courant_ = NbFiches();
}

void TTableFiches::Reprendre(FichierFiches::TFiches fiches, const CopieSecours::TCopie &copie)
{
    if (!Pret() || fiches.empty())
        return;
    AvantUnChangement();
    Montrer(fiches.front());
    Carnet_.PartirDe(copie);
    Fiches_.swap(fiches);
    Courant_ = 1;
    // The file still holds what was loaded: the entries taken back are
    // edits to save.
    Modifie_ = true;
}
