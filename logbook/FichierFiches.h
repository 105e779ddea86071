#pragma once

#include "AllocateurFiches.h"
#include "BilanEnregistrement.h"
#include "EmpreinteFichier.h"
#include "TFiche.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The logbook file: a plain run of 1280-byte records, and perhaps the bytes
// of a partial record at the end, which are kept. Failures before the new
// file takes the old one's place raise EInOutError or ECarnetModifie.
namespace FichierFiches {

// A table of entries. A table made with a size holds blank entries; only
// the load makes one whose entries are left for its read to fill.
using TFiches = std::vector<TFiche, TAllocateurFiches<TFiche>>;

struct TCarnetLu {
    TFiches Fiches;
    // The bytes after the last whole record (0 to 1279): a copy cut short,
    // say. No entry can be made of them; every save writes them back after
    // the records, unchanged.
    QByteArray Reste;
    TEmpreinte Empreinte;
};

// Reads the file at chemin, the one reader of the format: no records and
// an absent identity when there is no such file. Never waits: what is not
// a regular file (a FIFO, a socket, a device, a folder) is refused at once
// with "File access denied". A symbolic link to nothing (a drive not
// mounted) is "File not found", never an empty logbook.
TCarnetLu Charger(const QString &chemin);

// The same file read a slice of entries at a time, handed to lire in
// order: an export of a large logbook never holds it whole. The bytes after
// the last whole record are not read. Throws as Charger does; false when
// there is no such file.
using TLireFiches = std::function<void(std::span<const TFiche>)>;
bool Parcourir(const QString &chemin, const TLireFiches &lire);

// The digest of a logbook's bytes, for TEmpreinte::Condensat. Not taken by
// the load or the save (a large logbook would pay it at every opening):
// whoever changes what was read takes it first, while the entries still
// are the file's bytes. PrendreCondensat does so for what Charger gave.
QByteArray Condensat(std::span<const TFiche> fiches, QByteArrayView reste);
void PrendreCondensat(TCarnetLu &carnet);
// The same digest, of the bytes of the file at chemin.
QByteArray CondensatDuFichier(const QString &chemin);

// Throws, as the save would, when a save at chemin is bound to fail: the
// folder cannot be made or written, the file is not a regular one, or is
// read-only. Writes nothing.
void VerifierEcriture(const QString &chemin);

// Replaces the file at chemin (the file a symbolic link points to) with the
// records then reste, in one step: either the new logbook is there, flushed
// to disk, or the old one is left exactly as it was. The version replaced
// is kept in sauvegardes/ beside it. Throws ECarnetModifie, touching
// nothing, when the file is no longer the one loaded (absent stays
// absent); with the digest of what was loaded in attendue, a file touched
// or written again with the same bytes is still the one loaded. Once the new file has taken its place, nothing throws:
// what could not be done after is in the warnings.
TBilanEnregistrement Enregistrer(const QString &chemin, std::span<const TFiche> fiches, QByteArrayView reste,
                                 const TEmpreinte &attendue);

// The same with records that come a slice at a time, so that a large
// import is on its way to the disk while it is still being read: produire
// hands each slice to ecrire, in order, and throws to give up, which
// leaves the logbook as it was.
using TEcrireFiches = std::function<void(std::span<const TFiche>)>;
using TProduireFiches = std::function<void(const TEcrireFiches &ecrire)>;
TBilanEnregistrement Enregistrer(const QString &chemin, const TProduireFiches &produire, QByteArrayView reste,
                                 const TEmpreinte &attendue);

// The same when the version replaced is already kept
// (SauvegardesCarnet::Garder): no second backup of it, and no pruning,
// left to the caller.
struct TDejaGardee {
    explicit TDejaGardee() = default;
};
inline constexpr TDejaGardee DejaGardee{};
TBilanEnregistrement Enregistrer(const QString &chemin, const TProduireFiches &produire, QByteArrayView reste,
                                 const TEmpreinte &attendue, TDejaGardee);

// Puts the kept file sauvegarde, of digest condensat, in place of the
// logbook by renaming it, once checked as Enregistrer checks: the version
// is the logbook, and no longer a backup, in the same step; it takes the
// logbook's owner and permissions. noms: how many names the file has, the
// others the caller's to remove. Nothing is done (nullopt) when the file
// cannot simply take the logbook's place (another file system, a name
// more, other bytes): the caller then writes it as a save does.
std::optional<TBilanEnregistrement> Remettre(const QString &chemin, const QString &sauvegarde, const TEmpreinte &attendue,
                                             const QByteArray &condensat, std::uint64_t noms);

// The same without the check: the user chose to replace what another
// program left there (it is kept in sauvegardes/ too).
struct TForcerRemplacement {
    explicit TForcerRemplacement() = default;
};
inline constexpr TForcerRemplacement ForcerRemplacement{};
TBilanEnregistrement Enregistrer(const QString &chemin, std::span<const TFiche> fiches, QByteArrayView reste,
                                 TForcerRemplacement);

}
