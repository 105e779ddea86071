#pragma once

#include "CopieSecours.h"
#include "FichierFiches.h"
#include "IdentiteCarnet.h"
#include "TraceCarnets.h"
#include "VerrouCarnet.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// One logbook as this process has it open, from its lock to the lock given
// back: which file it is, what was loaded from it, and every operation that
// reads or replaces it. The window's table and the command each keep their
// entries and ask it for the rest, so that both guard the same file in the
// same way.
class TCarnetOuvert {
public:
    explicit TCarnetOuvert(const QString &chemin);

    // The path as the program was given it, for messages and lookups.
    const QString &Chemin() const { return Chemin_; }
    const TIdentiteCarnet &Identite() const { return Identite_; }
    TVerrouCarnet &Verrou() { return Verrou_; }
    // The lock given back, for the next opening here or elsewhere.
    void Fermer() { Verrou_.Rendre(); }

    // Reads the logbook without making it the version loaded: a caller
    // that cannot show it yet leaves everything as it was.
    FichierFiches::TCarnetLu Lire(TraceCarnets::TSiAbsent siAbsent) const;
    // What Lire gave becomes the version loaded; its entries stay in lu,
    // for the caller to keep.
    void Adopter(FichierFiches::TCarnetLu &lu) noexcept;

    // The bytes after the last whole record, kept for every save.
    const QByteArray &Reste() const { return Reste_; }
    // The file as it was loaded or last saved.
    const FichierFiches::TEmpreinte &Empreinte() const { return Empreinte_; }
    // Of fiches loaded from the file, those that are its records: a file
    // with no whole record still shows one blank entry, which is not among
    // its bytes.
    std::span<const TFiche> DuFichier(std::span<const TFiche> fiches) const;
    // While fiches still are the file's bytes: their digest, which lets a
    // save tell a touched file from a changed one. Taken once, at the first
    // need, rather than at every opening of a large logbook.
    void PrendreCondensat(std::span<const TFiche> fiches);

    // Saves fiches in place of the version loaded, the bytes after its last
    // whole record kept: ECarnetModifie when another program changed the
    // file since. Throws only before the new file is in place.
    FichierFiches::TBilanEnregistrement Enregistrer(std::span<const TFiche> fiches);
    // The same over whatever another program left in the file's place;
    // that version is kept among the backups.
    FichierFiches::TBilanEnregistrement Remplacer(std::span<const TFiche> fiches);

    // A command's save: entries that may come a slice at a time, then
    // reste. What produire throws leaves the logbook as it was. A logbook
    // absent at the load has no version to keep, and its backups are left
    // for the command to prune (a restore prunes once it has removed those
    // of the version it put back, which the prune would count).
    FichierFiches::TBilanEnregistrement Enregistrer(const FichierFiches::TProduireFiches &produire,
                                                    QByteArrayView reste);
    // A restore's save where it can be one rename: the kept file
    // sauvegarde (nombre entries, of digest condensat, noms names) takes
    // the logbook's place, as FichierFiches::Remettre. nullopt: it cannot,
    // and nothing was done.
    std::optional<FichierFiches::TBilanEnregistrement> Remettre(const QString &sauvegarde, std::size_t nombre,
                                                                const QByteArray &condensat, std::uint64_t noms);
    // For a command that replaces the whole logbook: its current version is
    // kept among the backups now. The next save makes no second backup of
    // it; a save that fails removes the one made here, a twin of the
    // logbook left as it was. Chemin "" for a logbook that has no file yet,
    // or when it could not be kept (Erreur).
    struct TVersionGardee {
        QString Chemin;
        int Erreur = 0;
    };
    TVersionGardee GarderVersionActuelle();
    // Once such a save is done: the backups beyond the newest ten go. False
    // when they could not.
    bool Elaguer() const;

    // A copy of fiches where the user can find it when the logbook cannot
    // be saved: its path, or "" when none could be written. It takes over
    // remplacee, a copy it holds the same edits as.
    QString EcrireSecours(std::span<const TFiche> fiches, const QString &remplacee = {}) const noexcept;
    // The entries of copie were taken back in place of those loaded: until
    // they are saved, a new copy starts from the version copie did.
    void PartirDe(const CopieSecours::TCopie &copie) noexcept;

private:
    FichierFiches::TBilanEnregistrement Ecrire(const FichierFiches::TProduireFiches &produire, QByteArrayView reste,
                                               bool dejaGardee);
    // The version loaded or just saved: nothing of the one before (a copy
    // taken back, a backup kept for its replacement) holds for it.
    void DevenirVersion(const FichierFiches::TEmpreinte &empreinte) noexcept;

    QString Chemin_;
    TIdentiteCarnet Identite_;
    TVerrouCarnet Verrou_;
    QByteArray Reste_;
    FichierFiches::TEmpreinte Empreinte_;
    // The starting version of the recovery copy taken back, not yet saved.
    std::optional<CopieSecours::TCopie> BaseReprise_;
    // The version replaced, as GarderVersionActuelle() kept it.
    QString Gardee_;
    bool GardeeNouvelle_ = false;
};
