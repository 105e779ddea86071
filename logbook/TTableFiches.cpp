#include "TTableFiches.h"

#include "TexteChamp.h"
#include "CopieSecours.h"
#include "FichierFiches.h"

#include <utility>

TTableFiches::TTableFiches(VueFiche vue, QString chemin)
    : Vue_(vue), Chemin_(std::move(chemin))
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
    const auto champs = Vue_.Champs();
    for (std::size_t k = 0; k < champs.size(); ++k) {
        champs[k]->Remplacer(TexteChamp::Lire(fiche.*ChampsEnOrdre[k]));
        Affiches_[k] = champs[k]->Texte();
    }
}

void TTableFiches::AfficherFiche(std::int32_t i)
{
    Montrer(Slot(i));
}

void TTableFiches::MemoriserFiche()
{
    TFiche &slot = Slot(Courant_);
    TFiche fiche = slot;
    TTextes textes;
    const auto champs = Vue_.Champs();
    for (std::size_t k = 0; k < champs.size(); ++k) {
        textes[k] = champs[k]->Texte();
        if (textes[k] != Affiches_[k])
            TexteChamp::Ecrire(fiche.*ChampsEnOrdre[k], textes[k]);
    }
    if (fiche != slot)
        Modifie_ = true;
    slot = fiche;
    Affiches_.swap(textes);
}

void TTableFiches::ChargerFiches()
{
    FichierFiches::TFiches lues;
    FichierFiches::TEmpreinte empreinte;
    try {
        FichierFiches::TCarnetLu fichier = FichierFiches::Charger(Chemin_);
        lues = std::move(fichier.Fiches);
        empreinte = fichier.Empreinte;
        if (lues.empty())
            lues.emplace_back(TFiche{});
    } catch (...) {
        // Nothing of the old logbook stays on screen, and nothing can be
        // typed that could never be saved.
        LectureEchouee_ = true;
        for (TControleTexte *champ : Vue_.Champs()) {
            champ->Effacer();
            champ->PermettreSaisie(false);
        }
        throw;
    }
    Montrer(lues.front());
    for (TControleTexte *champ : Vue_.Champs())
        champ->PermettreSaisie(true);
    Fiches_.swap(lues);
    Courant_ = 1;
    Empreinte_ = empreinte;
    LectureEchouee_ = false;
    Modifie_ = false;
}

void TTableFiches::EnregistrerFiches()
{
    if (!Pret())
        return; // no logbook was read: there is nothing of ours to write
    MemoriserFiche();
    if (!Modifie_)
        return; // the file keeps its bytes, its inode and its date
    Empreinte_ = FichierFiches::Enregistrer(Chemin_, Fiches_, Empreinte_);
    Modifie_ = false;
}

void TTableFiches::RemplacerFiches()
{
    if (!Pret())
        return;
    MemoriserFiche();
    Empreinte_ = FichierFiches::Enregistrer(Chemin_, Fiches_, FichierFiches::ForcerRemplacement);
    Modifie_ = false;
}

QString TTableFiches::EcrireSecours() const
{
    return CopieSecours::Ecrire(Chemin_, Fiches_, {}, {});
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

void TTableFiches::Reprendre(FichierFiches::TFiches fiches)
{
    if (!Pret() || fiches.empty())
        return;
    Montrer(fiches.front());
    Fiches_.swap(fiches);
    Courant_ = 1;
    // The file still holds what was loaded: the entries taken back are
    // edits to save.
    Modifie_ = true;
}
