#pragma once

#include "AllocateurFiches.h"
#include "TFiche.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class QIODevice;

// The logbook file: a plain run of 1280-byte records, nothing else.
// Every failure raises EInOutError.
namespace FichierFiches {

// What tells one version of the file from another: any change made by
// another program since the load moves at least one of these.
struct TEmpreinte {
    bool Absent = true;
    std::uint64_t Peripherique = 0;
    std::uint64_t Inode = 0;
    std::int64_t Taille = 0;
    std::int64_t ModifieeNs = 0;

    bool operator==(const TEmpreinte &) const = default;
};

// A table of entries as the load makes it. Its elements are not zeroed when
// made: a new entry is added as emplace_back(TFiche{}).
using TFiches = std::vector<TFiche, TAllocateurFiches<TFiche>>;

struct TCarnetLu {
    TFiches Fiches;
    TEmpreinte Empreinte;
};

// Every whole record from the device's start; a partial record at the end
// is ignored.
TFiches Lire(QIODevice &source);
void Ecrire(QIODevice &cible, std::span<const TFiche> fiches);

// Reads the file at chemin: no records and an absent identity when there is
// no such file. Never waits: what is not a regular file (a FIFO, a socket,
// a device, a folder) is refused at once with "File access denied". A
// symbolic link to nothing (a drive not mounted) is "File not found", never
// an empty logbook.
TCarnetLu Charger(const QString &chemin);

// Replaces the file at chemin (the file a symbolic link points to) in one
// step: either the new logbook is there, flushed to disk, or the old one is
// left exactly as it was. The version replaced is kept in sauvegardes/
// beside it. Returns the new file's identity, for the next save.
// Throws ECarnetModifie, touching nothing, when the file is no longer the
// one whose identity is given (absent stays absent).
TEmpreinte Enregistrer(const QString &chemin, std::span<const TFiche> fiches, const TEmpreinte &empreinteAttendue);

// The same without the check: the user chose to replace what another
// program left there (it is kept in sauvegardes/ too).
struct TForcerRemplacement {
    explicit TForcerRemplacement() = default;
};
inline constexpr TForcerRemplacement ForcerRemplacement{};
TEmpreinte Enregistrer(const QString &chemin, std::span<const TFiche> fiches, TForcerRemplacement);

}
