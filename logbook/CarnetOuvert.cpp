/*
 * Holds what is known of one logbook between its loading and its saves: the fingerprint of the
 * version on disk, the bytes that follow the entries, and the backup kept of that version. Loaded
 * data must go through Adopter before a normal save, since the fingerprint is what the save is
 * given as its base. Each save that succeeds makes its result the new base and notes it through
 * TraceCarnets. A save that throws leaves the base as it was.
 */
#include "CarnetOuvert.h"

#include "CheminReel.h"
#include "SauvegardesCarnet.h"

#include <QFile>

#include <algorithm>
#include <ctime>

TCarnetOuvert::TCarnetOuvert(const QString &chemin)
    : Chemin_(chemin), Identite_(chemin), Verrou_(Identite_)
{
}

FichierFiches::TCarnetLu TCarnetOuvert::Lire(TraceCarnets::TSiAbsent siAbsent) const
{
    return TraceCarnets::Charger(Chemin_, siAbsent);
}

// Swapping cannot throw, so the rest and the fingerprint change together; lu leaves with the
// former rest.
void TCarnetOuvert::Adopter(FichierFiches::TCarnetLu &lu) noexcept
{
    Reste_.swap(lu.Reste);
    DevenirVersion(lu.Empreinte);
}

void TCarnetOuvert::DevenirVersion(const FichierFiches::TEmpreinte &empreinte) noexcept
{
    Empreinte_ = empreinte;
    // The recovery base and the backup belonged to the former version. If Gardee_ stayed set, the
    // next save would pass DejaGardee for a version that was never kept.
    BaseReprise_.reset();
    Gardee_.clear();
    GardeeNouvelle_ = false;
}

// Fills in the digest when the load left it empty. The entries must still be as they are in the
// file, because the digest stands for the bytes on disk.
void TCarnetOuvert::PrendreCondensat(std::span<const TFiche> fiches)
{
    if (Empreinte_.Absent || !Empreinte_.Condensat.isEmpty())
        return;
    Empreinte_.Condensat = FichierFiches::Condensat(DuFichier(fiches), Reste_);
}

std::span<const TFiche> TCarnetOuvert::DuFichier(std::span<const TFiche> fiches) const
{
    // Integer division drops the bytes after the last whole record. With 10 records on disk and 12
    // entries in memory, the first 10 are returned; an absent file gives none.
    const auto enregistrees = Empreinte_.Absent ? 0 : std::size_t(Empreinte_.Taille / TailleFiche);
    return fiches.first(std::min(fiches.size(), enregistrees));
}

FichierFiches::TBilanEnregistrement TCarnetOuvert::Enregistrer(std::span<const TFiche> fiches)
{
    return Ecrire([fiches](const FichierFiches::TEcrireFiches &ecrire) { ecrire(fiches); }, Reste_,
                  !Gardee_.isEmpty());
}

FichierFiches::TBilanEnregistrement TCarnetOuvert::Enregistrer(const FichierFiches::TProduireFiches &produire,
                                                               QByteArrayView reste)
{
    // With no file yet there is no earlier version to back up, which counts as already kept. The
    // rest comes from the caller here, and Reste_ is left unchanged.
    return Ecrire(produire, reste, !Gardee_.isEmpty() || Empreinte_.Absent);
}

FichierFiches::TBilanEnregistrement TCarnetOuvert::Ecrire(const FichierFiches::TProduireFiches &produire,
                                                          QByteArrayView reste, bool dejaGardee)
{
    std::size_t nombre = 0;
    // The entries may arrive in several batches, so they are counted as they pass; batches of 100
    // and 50 note 150.
    const auto compter = [&](const FichierFiches::TEcrireFiches &ecrire) {
        produire([&](std::span<const TFiche> fiches) {
            ecrire(fiches);
            nombre += fiches.size();
        });
    };
    FichierFiches::TBilanEnregistrement bilan;
    try {
        bilan = dejaGardee ? FichierFiches::Enregistrer(Chemin_, compter, reste, Empreinte_, FichierFiches::DejaGardee)
                           : FichierFiches::Enregistrer(Chemin_, compter, reste, Empreinte_);
    } catch (...) {
        // The logbook is as it was: its twin among the backups goes.
        if (GardeeNouvelle_)
            QFile::remove(Gardee_);
        throw;
    }
    // From here the new logbook is in place: nothing is a failure any more.
    DevenirVersion(bilan.Empreinte);
    TraceCarnets::NoterEnregistrement(Chemin_, nombre, Empreinte_);
    return bilan;
}

// The entries do not pass through here, so the caller supplies their number for the trace.
std::optional<FichierFiches::TBilanEnregistrement>
TCarnetOuvert::Remettre(const QString &sauvegarde, std::size_t nombre, const QByteArray &condensat, std::uint64_t noms)
{
    std::optional<FichierFiches::TBilanEnregistrement> bilan;
    try {
        bilan = FichierFiches::Remettre(Chemin_, sauvegarde, Empreinte_, condensat, noms);
    } catch (...) {
        if (GardeeNouvelle_)
            QFile::remove(Gardee_);
        throw;
    }
    // An empty result changes nothing: the fingerprint and the kept backup stay, and nothing is
    // noted.
    if (!bilan)
        return bilan;
    DevenirVersion(bilan->Empreinte);
    TraceCarnets::NoterEnregistrement(Chemin_, nombre, Empreinte_);
    return bilan;
}

FichierFiches::TBilanEnregistrement TCarnetOuvert::Remplacer(std::span<const TFiche> fiches)
{
    // Unlike the other saves, this one passes ForcerRemplacement in place of the known
    // fingerprint.
    const FichierFiches::TBilanEnregistrement bilan =
        FichierFiches::Enregistrer(Chemin_, fiches, Reste_, FichierFiches::ForcerRemplacement);
    DevenirVersion(bilan.Empreinte);
    TraceCarnets::NoterEnregistrement(Chemin_, fiches.size(), Empreinte_);
    return bilan;
}

TCarnetOuvert::TVersionGardee TCarnetOuvert::GarderVersionActuelle()
{
    if (Empreinte_.Absent)
        return {};
    const SauvegardesCarnet::TGardee gardee = SauvegardesCarnet::Garder(CheminReel::Cible(Chemin_), std::time(nullptr),
                                                                         Empreinte_.Condensat);
    if (gardee.Chemin.isEmpty())
        return {.Chemin = {}, .Erreur = gardee.Erreur};
    // Remembered so that the next save does not keep the same version twice. A failure returns
    // before this and leaves both fields alone.
    Gardee_ = gardee.Chemin;
    GardeeNouvelle_ = gardee.Nouvelle;
    return {.Chemin = Gardee_, .Erreur = 0};
}

bool TCarnetOuvert::Elaguer() const
{
    return SauvegardesCarnet::Elaguer(CheminReel::Cible(Chemin_), Empreinte_.Condensat);
}

QString TCarnetOuvert::EcrireSecours(std::span<const TFiche> fiches, const QString &remplacee) const noexcept
{
    // Without a recovery base, the copy is tied to the current version by its digest alone.
    return CopieSecours::Ecrire(Chemin_, fiches, Reste_,
                                BaseReprise_ ? *BaseReprise_ : CopieSecours::TCopie{.Condensat = Empreinte_.Condensat},
                                remplacee);
}

void TCarnetOuvert::PartirDe(const CopieSecours::TCopie &copie) noexcept
{
    // Holds until a new version is adopted or saved, when DevenirVersion clears it.
    BaseReprise_ = copie;
}
