#pragma once

#include "TFiche.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// What turning one table of entries into another changes, entry by entry:
// the old and the new entries are aligned by their content (or by the
// numbers a spreadsheet export wrote beside them), so that deleting entry 2
// reads « fiche 2 supprimée », not as every entry after it changed.
//
// Only digests of the entries are compared, never their texts: neither
// table needs to be held, and each side costs about 64 bytes an entry.
// Entries equal at both ends are set aside first; what is left is aligned
// by a longest common subsequence: through a table when it fits in
// CasesAuPlus cells, else through the pairs of equal entries, one an entry
// unless entries repeat. Only when thousands of identical entries give
// more than PairesAuPlus pairs, the entries found unchanged somewhere give
// the order (a changed entry may then read as deleted and added). Time and
// memory follow the size.
namespace ComparaisonFiches {

// About 4 MB of table: two middles of 2 000 entries each.
inline constexpr qint64 CasesAuPlus = 4'000'000;
// About 12 MB of links, one for each old entry of the middle equal to each
// new one, or one an entry of the middles if they are more.
inline constexpr qint64 PairesAuPlus = 1'000'000;

// An entry as the comparison sees it.
struct TEmpreintes {
    // Blind to CR, LF and spaces, the bytes another form of an unchanged
    // field may differ by: equal entries always have equal ones.
    std::uint64_t Fiche = 0;
    // Each field's text, in LibellesChamps order.
    std::array<std::uint64_t, 5> Champs{};
    // Each field's text as another form gives it back unchanged (the
    // import of its export), for the rare entry where one differs: a new
    // field equal to either did not change.
    std::unique_ptr<const std::array<std::uint64_t, 5>> Autres;
    bool Vide = true;
};
using TEmpreintesFiches = std::vector<TEmpreintes>;

// The digest of a field's text (its length and its bytes, not those after).
std::uint64_t EmpreinteTexte(const TChaine255 &champ);
// An entry whose fields have no other form.
TEmpreintes Empreintes(const TFiche &fiche);
void Ajouter(std::span<const TFiche> fiches, TEmpreintesFiches &empreintes);
// A whole table at once, where it is held anyway.
TEmpreintesFiches EmpreintesDe(std::span<const TFiche> fiches);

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
    // False when the entries were too alike to align: see above.
    bool Alignee = true;
    std::vector<TChangement> Changements;
    // For each new entry, the index of the old one it continues, or -1.
    std::vector<qsizetype> Paires;
};

// numeros: for each new entry, the number a « Fiche » column gave it (0
// where empty), or nothing; they align the entries when they all name
// distinct old entries.
TComparaison Comparer(std::span<const TEmpreintes> anciennes, std::span<const TEmpreintes> nouvelles,
                      std::span<const qsizetype> numeros = {});

// The old entries whose texts the first auPlus changes quote (-1: all),
// by increasing index from 0: all a summary needs to read back.
std::vector<qsizetype> AnciennesCitees(const TComparaison &comparaison, qsizetype auPlus);

// The changes in one short sentence, without texts: « 1 fiche modifiée
// (fiche 3 : Lieu), 1 fiche ajoutée », and what an alignment given up
// means; "" when nothing changes.
QString Resume(const TComparaison &comparaison);

}
