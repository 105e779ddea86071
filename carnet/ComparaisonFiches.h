#pragma once

#include "TFiche.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

// What turning one table of entries into another changes, entry by entry:
// the old and the new entries are aligned by their content (or by the
// numbers a spreadsheet export wrote beside them), so that deleting entry 2
// reads « fiche 2 supprimée », not as every entry after it changed.
//
// Entries equal at both ends are set aside first; what is left is aligned
// by a longest common subsequence when it fits in CasesAuPlus cells, else
// only entries found unchanged somewhere are paired (a changed entry then
// reads as deleted and added), in time and memory that follow the size.
namespace ComparaisonFiches {

// About 4 MB of table: two middles of 2 000 entries each.
inline constexpr qint64 CasesAuPlus = 4'000'000;

struct TChangement {
    enum TGenre { Supprimees, Ajoutees, Reordonnees, Deplacee, Champ };
    TGenre Genre;
    qsizetype De = 0; // numbers from 1: old ones for Supprimees, new ones otherwise
    qsizetype A = 0;
    qsizetype Avant = 0; // Deplacee, Champ: the entry's old number
    bool Vide = false;   // one empty entry
    int Index = -1;      // Champ: the field, in LibellesChamps
};

struct TComparaison {
    qsizetype Avant = 0;
    qsizetype Apres = 0;
    // False when the entries were too many to align: see above.
    bool Alignee = true;
    std::vector<TChangement> Changements;
};

// Compares anciennes with nouvelles and gives each field of nouvelles that
// did not change on the way (TexteImporte::Inchange) its old bytes back.
// numeros: for each new entry, the number a « Fiche » column gave it (0
// where empty), or nothing; they align the entries when they all name
// distinct old entries.
TComparaison Comparer(std::span<const TFiche> anciennes, std::span<TFiche> nouvelles,
                      std::span<const qsizetype> numeros = {});

// The changes in French, one a line, control characters shown as \x..: at
// most auPlus of them, then a line that counts the others (-1: all).
QStringList Lignes(const TComparaison &comparaison, std::span<const TFiche> anciennes,
                   std::span<const TFiche> nouvelles, qsizetype auPlus = -1);

}
