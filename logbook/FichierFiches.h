#pragma once

#include "AllocateurFiches.h"
#include "BilanEnregistrement.h"
#include "EmpreinteFichier.h"
#include "TFiche.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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

// Throws, as the save would, when a save at chemin is bound to fail: the
// folder cannot be made or written, the file is not a regular one, or is
// read-only. Writes nothing.
void VerifierEcriture(const QString &chemin);

// Replaces the file at chemin (the file a symbolic link points to) with the
// records then reste, in one step: either the new logbook is there, flushed
// to disk, or the old one is left exactly as it was. The version replaced
// is kept in sauvegardes/ beside it. Throws ECarnetModifie, touching
// nothing, when the file's content is no longer the one loaded (absent
// stays absent). Once the new file has taken its place, nothing throws:
// what could not be done after is in the warnings.
TBilanEnregistrement Enregistrer(const QString &chemin, std::span<const TFiche> fiches, QByteArrayView reste,
                                 const TEmpreinte &attendue);

// The same without the check: the user chose to replace what another
// program left there (it is kept in sauvegardes/ too).
struct TForcerRemplacement {
    explicit TForcerRemplacement() = default;
};
inline constexpr TForcerRemplacement ForcerRemplacement{};
TBilanEnregistrement Enregistrer(const QString &chemin, std::span<const TFiche> fiches, QByteArrayView reste,
                                 TForcerRemplacement);

// Writes a recovery copy of the whole table in the logbook's format, to
// $XDG_STATE_HOME/gravolin/secours/ (~/.local/state by default), else to the
// system's temporary folder; never over an existing file, flushed to disk.
// Returns its path, or "" when none could be written. Never throws.
QString EcrireSecours(std::span<const TFiche> fiches) noexcept;

}
