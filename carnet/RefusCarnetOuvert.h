#pragma once

#include "CarnetOuvert.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The command's side of the open logbook: what it refuses, in the user's
// words (ERefusCarnet), and what a save could not do once it was done.
namespace RefusCarnetOuvert {

struct TOptions {
    bool MalgreVerrou = false;
    bool NouveauCarnet = false;
};

// Holds the logbook against the window and other commands, then loads it,
// its digest taken: the entries loaded. Refuses when it is open elsewhere,
// when its lock path is not a file, or when a logbook that was there is
// now missing.
FichierFiches::TFiches Ouvrir(TCarnetOuvert &carnet, const TOptions &options);

// Saves in place of the logbook. Refuses before the new logbook is in
// place; after, only returns what could not be done.
QStringList Enregistrer(TCarnetOuvert &carnet, std::span<const TFiche> fiches);
QStringList Enregistrer(TCarnetOuvert &carnet, std::span<const TFiche> fiches, QByteArrayView reste);
// Entries that come a slice at a time (an import that writes its rows as
// it reads them); what produire throws leaves the logbook as it was.
QStringList Enregistrer(TCarnetOuvert &carnet, const FichierFiches::TProduireFiches &produire);

// A restore's save in one rename where it can (TCarnetOuvert::Remettre):
// refuses as Enregistrer; nullopt when it cannot, nothing done.
std::optional<QStringList> Remettre(TCarnetOuvert &carnet, const QString &sauvegarde, std::size_t nombre,
                                    const QByteArray &condensat, std::uint64_t noms);

// The current version kept among the backups, or a refusal: the backup's
// path, "" for a logbook that has no file yet.
QString GarderVersionActuelle(TCarnetOuvert &carnet);
// The backups beyond the newest ten pruned: what could not be done.
QStringList Elaguer(const TCarnetOuvert &carnet);

// The refusal of a command whose logbook another program changed while
// it ran.
[[noreturn]] void RefuserCarnetChange(const QString &chemin);
// The refusal of a command that would replace the logbook while its
// current version cannot be kept in dossier (errno erreur).
[[noreturn]] void RefuserSansVersionGardee(const QString &dossier, int erreur);

}
