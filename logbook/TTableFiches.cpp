#include "TTableFiches.h"

#include "ChampFiche.h"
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

void TTableFiches::AfficherFiche(std::int32_t i)
{
    const TFiche &fiche = Slot(i);
    Vue_.Nom.Remplacer(ChampFiche::Lire(fiche.Nom));
    Vue_.Prenom.Remplacer(ChampFiche::Lire(fiche.Prenom));
    Vue_.Adresse.Remplacer(ChampFiche::Lire(fiche.Adresse));
    Vue_.Telephone.Remplacer(ChampFiche::Lire(fiche.Telephone));
    Vue_.EMail.Remplacer(ChampFiche::Lire(fiche.EMail));
}

void TTableFiches::MemoriserFiche()
{
    TFiche &fiche = Slot(Courant_);
    ChampFiche::Ecrire(fiche.Nom, Vue_.Nom.Texte());
    ChampFiche::Ecrire(fiche.Prenom, Vue_.Prenom.Texte());
    ChampFiche::Ecrire(fiche.Adresse, Vue_.Adresse.Texte());
    ChampFiche::Ecrire(fiche.Telephone, Vue_.Telephone.Texte());
    ChampFiche::Ecrire(fiche.EMail, Vue_.EMail.Texte());
}

void TTableFiches::ChargerFiches()
{
    Vue_.Adresse.Effacer();
    ErreurLecture_ = nullptr;
    // Let the old table go before reading: a large logbook then never
    // sits twice in memory.
    std::vector<TFiche>().swap(Fiches_);
    try {
        Fiches_ = std::move(FichierFiches::Charger(Chemin_).Fiches);
    } catch (...) {
        ErreurLecture_ = std::current_exception();
        CommencerVide();
        throw;
    }
    if (Fiches_.empty())
        Fiches_.emplace_back();
    Courant_ = 1;
    AfficherFiche(1);
}

void TTableFiches::CommencerVide()
{
    std::vector<TFiche>(1).swap(Fiches_);
    Courant_ = 1;
    AfficherFiche(1);
}

void TTableFiches::EnregistrerFiches()
{
    if (Fiches_.empty())
        return; // nothing was ever loaded: there is no logbook to write
    MemoriserFiche();
    if (ErreurLecture_)
        std::rethrow_exception(ErreurLecture_);
    FichierFiches::Enregistrer(Chemin_, Fiches_, FichierFiches::ForcerRemplacement);
}

void TTableFiches::PremierClick()
{
    MemoriserFiche();
    Courant_ = 1;
    AfficherFiche(1);
}

void TTableFiches::PrecedentClick()
{
    if (Courant_ < 2)
        return;
    MemoriserFiche();
    --Courant_;
    AfficherFiche(Courant_);
}

void TTableFiches::SuivantClick()
{
    MemoriserFiche();
    ++Courant_;
    if (Courant_ <= NbFiches()) {
        AfficherFiche(Courant_);
        return;
    }
    Vue_.Nom.Effacer();
    Vue_.Prenom.Effacer();
    Vue_.Adresse.Effacer();
    Vue_.Telephone.Effacer();
    Vue_.EMail.Effacer();
    Fiches_.emplace_back();
}

void TTableFiches::DernierClick()
{
    MemoriserFiche();
    Courant_ = NbFiches();
    AfficherFiche(Courant_);
}
