/*
 * Works out what changed between two versions of a table of entries and puts it into a French
 * sentence. Each entry is first reduced to hashes, one per field and one for the whole, and the
 * rest works on those. Comparer pairs new entries with old ones, by the row numbers supplied when
 * they are usable and otherwise by alignment, then turns the pairs into deletions, moves, field
 * changes and additions. During alignment, prises (old side) and paires (new side) record the same
 * pairs and must be updated together. Resume relies on the order in which Comparer lists the
 * changes.
 */
#include "ComparaisonFiches.h"

#include "LibellesChamps.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <xxhash.h>

#include <algorithm>

namespace ComparaisonFiches {

namespace {

using TPaires = std::vector<qsizetype>; // for each new entry, its old index or -1

// The arguments are not interchangeable: only the old entry's Autres is consulted, as a second set
// of prints its fields may match.
bool MemeChamp(const TEmpreintes &ancienne, const TEmpreintes &nouvelle, std::size_t k)
{
    return nouvelle.Champs[k] == ancienne.Champs[k] || (ancienne.Autres && nouvelle.Champs[k] == (*ancienne.Autres)[k]);
}

// The count runs from 0 to the number of fields, each equal field adding 1.
int Ressemblance(const TEmpreintes &ancienne, const TEmpreintes &nouvelle)
{
    int communs = 0;
    for (std::size_t k = 0; k < LibellesChamps.size(); ++k)
        communs += MemeChamp(ancienne, nouvelle, k);
    return communs;
}

// The whole print rejects most unequal pairs at the cost of one comparison, but it ignores spaces
// and line breaks, so the fields must agree too. A match through Autres therefore counts here only
// when the whole prints are the same.
bool Egales(const TEmpreintes &ancienne, const TEmpreintes &nouvelle)
{
    return ancienne.Fiche == nouvelle.Fiche && Ressemblance(ancienne, nouvelle) == int(LibellesChamps.size());
}

// numeros gives, for each new entry, its old row counted from 1, or 0 for an entry with no old
// row. With three old entries, {2, 0, 1} gives the pairs {1, -1, 0}. False means the numbers are
// no use and paires is still all -1, ready for Aligner; numbers that are all 0 end that way too.
bool ParNumeros(std::span<const qsizetype> numeros, qsizetype anciennes, TPaires &paires)
{
    if (numeros.size() != paires.size())
        return false;
    std::vector<bool> pris(static_cast<std::size_t>(anciennes));
    bool un = false;
    for (std::size_t j = 0; j < numeros.size(); ++j) {
        const qsizetype numero = numeros[j];
        if (numero == 0)
            continue;
        // The range is tested first because the number then indexes pris. A repeated number, as in
        // {2, 2}, would give one old entry to two new ones.
        if (numero < 1 || numero > anciennes || pris[static_cast<std::size_t>(numero - 1)]) {
            // Pairs already written are undone, since the alignment takes any index of 0 or more
            // as an entry already paired.
            std::fill(paires.begin(), paires.end(), -1);
            return false;
        }
        pris[static_cast<std::size_t>(numero - 1)] = true;
        paires[j] = numero - 1;
        un = true;
    }
    return un;
}

// The middle left once the equal ends are set aside.
struct TMilieu {
    // Both spans cover the whole tables, not just the middle, so every index used with them is one
    // of the full table.
    std::span<const TEmpreintes> Anciennes;
    std::span<const TEmpreintes> Nouvelles;
    // One start serves both sides because the equal beginnings set aside have the same length. The
    // ends differ as soon as the tables differ in size, and are exclusive.
    qsizetype Debut = 0;  // index of the first entry of the middle, in both tables
    qsizetype FinA = 0;   // end of the middle in the old table
    qsizetype FinN = 0;   // and in the new one
    qsizetype TailleA() const { return FinA - Debut; }
    qsizetype TailleN() const { return FinN - Debut; }
};

// Both indices count from 0 in the full tables.
struct TPaire {
    qsizetype Ancienne;
    qsizetype Nouvelle;
};

// The longest common subsequence of the middles, in order.
std::vector<TPaire> SousSuiteCommune(const TMilieu &milieu)
{
    const auto a = static_cast<std::size_t>(milieu.TailleA());
    const auto b = static_cast<std::size_t>(milieu.TailleN());
    enum : std::uint8_t { Commune, SauterAncienne, SauterNouvelle };
    // One byte per pair of entries, which is why Aligner comes here only while the product of the
    // two sizes stays within CasesAuPlus.
    std::vector<std::uint8_t> choix(a * b);
    // Only two rows of lengths are needed: suivante belongs to old entry i + 1, courante to i. The
    // extra last cell stays 0 and stands for the end of the new table.
    std::vector<std::uint32_t> suivante(b + 1, 0), courante(b + 1, 0);
    // Filling from the end lets the walk below go forward and give its pairs already in increasing
    // order.
    for (std::size_t i = a; i-- > 0;) {
        courante[b] = 0;
        for (std::size_t j = b; j-- > 0;) {
            std::uint8_t &c = choix[i * b + j];
            if (Egales(milieu.Anciennes[static_cast<std::size_t>(milieu.Debut) + i],
                       milieu.Nouvelles[static_cast<std::size_t>(milieu.Debut) + j])) {
                courante[j] = suivante[j + 1] + 1;
                c = Commune;
            } else if (suivante[j] >= courante[j + 1]) {
                // On a tie the old entry is skipped. For old X Y and new Y X, both choices keep
                // one pair; old X is passed over, Y is kept, and X is left to be paired as moved.
                courante[j] = suivante[j];
                c = SauterAncienne;
            } else {
                courante[j] = courante[j + 1];
                c = SauterNouvelle;
            }
        }
        std::swap(courante, suivante);
    }
    std::vector<TPaire> communes;
    for (std::size_t i = 0, j = 0; i < a && j < b;) {
        const std::uint8_t c = choix[i * b + j];
        if (c == Commune)
            communes.push_back({milieu.Debut + static_cast<qsizetype>(i++), milieu.Debut + static_cast<qsizetype>(j++)});
        else if (c == SauterAncienne)
            ++i;
        else
            ++j;
    }
    return communes;
}

// The same, found in time and memory that follow the equal pairs rather
// than the whole table (Hunt and Szymanski): from the last new entry, each
// equal old one extends the longest run of old indices decreasing, so that
// of identical entries the last ones are paired, as the table does. Empty
// when identical entries give more equal pairs than PairesAuPlus and than
// the middles hold entries; then *tropDePaires is set.
std::vector<TPaire> SousSuiteCommuneParPaires(const TMilieu &milieu, bool *tropDePaires)
{
    // The old indices under each print are in increasing order, which the loop over candidates
    // needs.
    QHash<std::uint64_t, std::vector<std::uint32_t>> parEmpreinte;
    for (qsizetype i = milieu.Debut; i < milieu.FinA; ++i)
        parEmpreinte[milieu.Anciennes[static_cast<std::size_t>(i)].Fiche].push_back(static_cast<std::uint32_t>(i));
    // The pairs are counted before any is built, so a table full of identical entries is turned
    // down cheaply. The count goes by print alone, so it is also an upper bound on the links
    // reserved below.
    qint64 nombre = 0;
    for (qsizetype j = milieu.Debut; j < milieu.FinN; ++j) {
        const auto candidates = parEmpreinte.constFind(milieu.Nouvelles[static_cast<std::size_t>(j)].Fiche);
        if (candidates != parEmpreinte.cend())
            nombre += qint64(candidates->size());
    }
    // Distinct entries give at most one pair each, whatever their number.
    *tropDePaires = nombre > std::max(PairesAuPlus, qint64(milieu.TailleA()) + milieu.TailleN());
    if (*tropDePaires)
        return {};
    // One pair in a run, chained by position in maillons. As the new entries are read from the
    // last, Precedent leads to a pair further on in both tables, and -1 ends the chain.
    struct TMaillon {
        std::uint32_t Ancienne, Nouvelle;
        std::int32_t Precedent;
    };
    std::vector<TMaillon> maillons;
    maillons.reserve(static_cast<std::size_t>(nombre));
    std::vector<std::int32_t> queues; // for each length, the link that ends the run with the greatest old index
    for (qsizetype j = milieu.FinN; j-- > milieu.Debut;) {
        const TEmpreintes &nouvelle = milieu.Nouvelles[static_cast<std::size_t>(j)];
        const auto candidates = parEmpreinte.constFind(nouvelle.Fiche);
        if (candidates == parEmpreinte.cend())
            continue;
        // From the first, so that one new entry never extends a run it ends.
        for (const std::uint32_t i : *candidates) {
            // Entries that differ only in spaces or line breaks share a print, so the candidates
            // still have to be compared field by field.
            if (!Egales(milieu.Anciennes[i], nouvelle))
                continue;
            // The old indices held in queues decrease as the length grows. The search finds the
            // first one not above i, which i replaces; the slot before it ends the run that i
            // extends. For old A B C and new B C A, A comes first, C takes its slot, then B
            // extends C: the run is B C.
            const auto ou = std::lower_bound(queues.begin(), queues.end(), i, [&](std::int32_t q, std::uint32_t ancienne) {
                return maillons[static_cast<std::size_t>(q)].Ancienne > ancienne;
            });
            const std::int32_t precedent = ou == queues.begin() ? -1 : *(ou - 1);
            const auto ici = static_cast<std::int32_t>(maillons.size());
            maillons.push_back({i, static_cast<std::uint32_t>(j), precedent});
            if (ou == queues.end())
                queues.push_back(ici);
            else
                *ou = ici;
        }
    }
    // The longest run ends at its first pair in the tables' order.
    std::vector<TPaire> communes;
    // The links already lead from the first pair to the last, so nothing has to be reversed.
    for (std::int32_t m = queues.empty() ? -1 : queues.back(); m >= 0; m = maillons[static_cast<std::size_t>(m)].Precedent)
        communes.push_back({maillons[static_cast<std::size_t>(m)].Ancienne, maillons[static_cast<std::size_t>(m)].Nouvelle});
    return communes;
}

// Pairs each entry of the middle still alone with an equal one still alone
// on the other side, wherever it is: an entry moved.
void PairerParContenu(const TMilieu &milieu, std::vector<bool> &prises, TPaires &paires)
{
    QHash<std::uint64_t, std::vector<qsizetype>> parEmpreinte;
    for (qsizetype i = milieu.Debut; i < milieu.FinA; ++i)
        if (!prises[static_cast<std::size_t>(i)])
            parEmpreinte[milieu.Anciennes[static_cast<std::size_t>(i)].Fiche].push_back(i);
    if (parEmpreinte.isEmpty())
        return;
    // One cursor per print, starting at 0, remembers how many old entries are already taken.
    // Without it, a long series of identical entries would be scanned from its start for each new
    // one.
    QHash<std::uint64_t, std::size_t> curseurs;
    for (qsizetype j = milieu.Debut; j < milieu.FinN; ++j) {
        if (paires[static_cast<std::size_t>(j)] >= 0)
            continue;
        const std::uint64_t empreinte = milieu.Nouvelles[static_cast<std::size_t>(j)].Fiche;
        const auto candidates = parEmpreinte.constFind(empreinte);
        if (candidates == parEmpreinte.cend())
            continue;
        std::size_t &curseur = curseurs[empreinte];
        while (curseur < candidates->size() && prises[static_cast<std::size_t>((*candidates)[curseur])])
            ++curseur;
        // Past the cursor only when two different entries share a print.
        for (std::size_t k = curseur; k < candidates->size(); ++k) {
            const qsizetype i = (*candidates)[k];
            if (!prises[static_cast<std::size_t>(i)]
                && Egales(milieu.Anciennes[static_cast<std::size_t>(i)], milieu.Nouvelles[static_cast<std::size_t>(j)])) {
                prises[static_cast<std::size_t>(i)] = true;
                paires[static_cast<std::size_t>(j)] = i;
                break;
            }
        }
    }
}

// Between two entries kept in order, the old and new entries still alone
// are one entry edited when they are as many, or when they share most
// fields; the others were deleted or added. An empty entry is never one
// edited: a spreadsheet drops it, the window adds it.
void PairerDansLesTrous(const TMilieu &milieu, const std::vector<TPaire> &communes, std::vector<bool> &prises,
                        TPaires &paires)
{
    // Needed only when the two sides of a gap differ in number. With one old entry and two new
    // ones, a new one sharing four fields is taken as the edited entry, and one sharing two is
    // passed over.
    constexpr int ChampsCommunsAuMoins = 3;
    // Each old entry is compared with at most 64 new ones, so a large gap does not cost the
    // product of its two sizes. A counterpart further on stays unpaired.
    constexpr qsizetype Fenetre = 64;
    std::vector<TPaire> bornes;
    bornes.reserve(communes.size() + 2);
    // Imaginary pairs just before and just after the middle make its two ends gaps like the
    // others. With Debut 0 the first bound is -1, so the first gap starts at entry 0. The pairs
    // between them must increase on both sides.
    bornes.push_back({milieu.Debut - 1, milieu.Debut - 1});
    bornes.insert(bornes.end(), communes.begin(), communes.end());
    bornes.push_back({milieu.FinA, milieu.FinN});
    std::vector<qsizetype> seulesA, seulesN;
    for (std::size_t k = 0; k + 1 < bornes.size(); ++k) {
        seulesA.clear();
        seulesN.clear();
        for (qsizetype i = bornes[k].Ancienne + 1; i < bornes[k + 1].Ancienne; ++i)
            if (!prises[static_cast<std::size_t>(i)] && !milieu.Anciennes[static_cast<std::size_t>(i)].Vide)
                seulesA.push_back(i);
        for (qsizetype j = bornes[k].Nouvelle + 1; j < bornes[k + 1].Nouvelle; ++j)
            if (paires[static_cast<std::size_t>(j)] < 0 && !milieu.Nouvelles[static_cast<std::size_t>(j)].Vide)
                seulesN.push_back(j);
        // With equal numbers the first candidate is accepted without comparing fields, so the
        // entries pair one to one in order, even when all their text changed.
        const bool autant = seulesA.size() == seulesN.size();
        std::size_t suivante = 0;
        for (const qsizetype i : seulesA) {
            const std::size_t fin = std::min(seulesN.size(), suivante + static_cast<std::size_t>(Fenetre));
            for (std::size_t n = suivante; n < fin; ++n) {
                const qsizetype j = seulesN[n];
                if (autant
                    || Ressemblance(milieu.Anciennes[static_cast<std::size_t>(i)],
                                    milieu.Nouvelles[static_cast<std::size_t>(j)])
                        >= ChampsCommunsAuMoins) {
                    prises[static_cast<std::size_t>(i)] = true;
                    paires[static_cast<std::size_t>(j)] = i;
                    // The next old entry looks only after this one, so pairs within a gap never
                    // cross. New entries passed over stay alone and count as added.
                    suivante = n + 1;
                    break;
                }
            }
        }
    }
}

// Which paired entries keep their order: a longest increasing run of old
// indices, in the new order. The others moved.
std::vector<bool> EnPlace(const TPaires &paires)
{
    // For paires {0, 3, 1, 2} the run kept is 0, 1, 2, and only the entry whose old index is 3
    // counts as moved. Entries without a pair are skipped and stay false in the result.
    std::vector<std::size_t> queues; // for each length, the new index that ends the best run
    std::vector<qsizetype> precedent(paires.size(), -1);
    for (std::size_t j = 0; j < paires.size(); ++j) {
        if (paires[j] < 0)
            continue;
        const auto ou = std::lower_bound(queues.begin(), queues.end(), paires[j],
                                         [&](std::size_t q, qsizetype ancienne) { return paires[q] < ancienne; });
        if (ou != queues.begin())
            precedent[j] = static_cast<qsizetype>(*(ou - 1));
        if (ou == queues.end())
            queues.push_back(j);
        else
            *ou = j;
    }
    std::vector<bool> enPlace(paires.size());
    // precedent leads back from the end of the longest run to its start, marking each member.
    for (qsizetype j = queues.empty() ? -1 : static_cast<qsizetype>(queues.back()); j >= 0; j = precedent[static_cast<std::size_t>(j)])
        enPlace[static_cast<std::size_t>(j)] = true;
    return enPlace;
}

// Pairs by content; returns false when the middles held too many identical
// entries to align exactly: the entries paired first by content then give
// the order, and an edited one may read as deleted and added.
bool Aligner(std::span<const TEmpreintes> anciennes, std::span<const TEmpreintes> nouvelles, TPaires &paires)
{
    const auto m = static_cast<qsizetype>(anciennes.size());
    const auto n = static_cast<qsizetype>(nouvelles.size());
    std::vector<bool> prises(static_cast<std::size_t>(m));
    TMilieu milieu{anciennes, nouvelles, 0, m, n};
    while (milieu.Debut < m && milieu.Debut < n
           && Egales(anciennes[static_cast<std::size_t>(milieu.Debut)], nouvelles[static_cast<std::size_t>(milieu.Debut)])) {
        prises[static_cast<std::size_t>(milieu.Debut)] = true;
        paires[static_cast<std::size_t>(milieu.Debut)] = milieu.Debut;
        ++milieu.Debut;
    }
    // The bounds stop the equal ends from overlapping the equal beginnings. For old A A and new A,
    // the beginning uses up the only new entry, and the second old A is left as deleted.
    while (milieu.FinA > milieu.Debut && milieu.FinN > milieu.Debut
           && Egales(anciennes[static_cast<std::size_t>(milieu.FinA - 1)], nouvelles[static_cast<std::size_t>(milieu.FinN - 1)])) {
        --milieu.FinA;
        --milieu.FinN;
        prises[static_cast<std::size_t>(milieu.FinA)] = true;
        paires[static_cast<std::size_t>(milieu.FinN)] = milieu.FinA;
    }
    // With one side used up, what remains on the other is purely added or deleted.
    if (milieu.TailleA() == 0 || milieu.TailleN() == 0)
        return true;
    bool tropDePaires = false;
    // The product is taken in 64 bits. Beyond the limit, the second method does without the table
    // but may give up when there are too many identical entries.
    std::vector<TPaire> communes = qint64(milieu.TailleA()) * milieu.TailleN() <= CasesAuPlus
        ? SousSuiteCommune(milieu)
        : SousSuiteCommuneParPaires(milieu, &tropDePaires);
    // These pairs must be recorded before the next step, which would otherwise pair the same
    // entries again.
    for (const TPaire &paire : communes) {
        prises[static_cast<std::size_t>(paire.Ancienne)] = true;
        paires[static_cast<std::size_t>(paire.Nouvelle)] = paire.Ancienne;
    }
    // Equal entries are paired wherever they are before the gaps are looked at; otherwise a moved
    // entry could be taken for the edited form of a neighbour.
    PairerParContenu(milieu, prises, paires);
    if (tropDePaires) {
        // communes is empty here, so the order comes from the pairs just found by content. EnPlace
        // keeps an increasing run of them, as the bounds of the gaps require.
        const std::vector<bool> enPlace = EnPlace(paires);
        for (qsizetype j = milieu.Debut; j < milieu.FinN; ++j)
            if (enPlace[static_cast<std::size_t>(j)])
                communes.push_back({paires[static_cast<std::size_t>(j)], j});
    }
    PairerDansLesTrous(milieu, communes, prises, paires);
    return !tropDePaires;
}

// Runs of entries alone, one change each; an empty entry is named alone.
void Seules(std::span<const TEmpreintes> fiches, const std::vector<bool> &seules, TChangement::TGenre genre,
            std::vector<TChangement> &changements)
{
    for (std::size_t i = 0; i < seules.size();) {
        if (!seules[i]) {
            ++i;
            continue;
        }
        if (fiches[i].Vide) {
            changements.push_back({genre, qsizetype(i) + 1, qsizetype(i) + 1, 0, true, -1});
            ++i;
            continue;
        }
        std::size_t fin = i + 1;
        while (fin < seules.size() && seules[fin] && !fiches[fin].Vide)
            ++fin;
        // Positions count from 1 and A is inclusive, so the exclusive index fin serves as it is:
        // indices 2 to 4 give entries 3 to 5. If index 3 were empty, there would be three changes,
        // 3, 4 and 5.
        changements.push_back({genre, qsizetype(i) + 1, qsizetype(fin), 0, false, -1});
        i = fin;
    }
}

// Each moved entry stirs the entries from where it was to where it is; the
// spans that overlap are one reordering.
void Deplacements(const TPaires &paires, const std::vector<bool> &enPlace, std::vector<TChangement> &changements)
{
    std::vector<TPaire> fixes; // increasing on both sides
    for (std::size_t j = 0; j < paires.size(); ++j)
        if (enPlace[j])
            fixes.push_back({paires[j], qsizetype(j)});
    struct TEtendue {
        qsizetype De, A, Avant, Ici;
    };
    std::vector<TEtendue> etendues;
    for (std::size_t j = 0; j < paires.size(); ++j) {
        if (paires[j] < 0 || enPlace[j])
            continue;
        // Finds the first entry kept in place that came after this one in the old table: the moved
        // entry would stand just before it had the order held. When there is none, its place is
        // the end of the table.
        const auto apres = std::upper_bound(fixes.begin(), fixes.end(), paires[j],
                                            [](qsizetype ancienne, const TPaire &fixe) { return ancienne < fixe.Ancienne; });
        const qsizetype place = apres == fixes.end() ? qsizetype(paires.size()) : apres->Nouvelle;
        const qsizetype ici = qsizetype(j);
        // The span is in new indices and includes the entry itself. For old A B C D and new B C D
        // A, A belongs at 0 and stands at 3, so the span is 0 to 3 and it reads as entry 4,
        // formerly 1.
        etendues.push_back(ici < place ? TEtendue{ici, place - 1, paires[j], ici} : TEtendue{place, ici, paires[j], ici});
    }
    // Sorted by start, overlapping spans can be merged in one pass.
    std::sort(etendues.begin(), etendues.end(), [](const TEtendue &x, const TEtendue &y) { return x.De < y.De; });
    for (std::size_t k = 0; k < etendues.size();) {
        TEtendue groupe = etendues[k];
        std::size_t fin = k + 1;
        while (fin < etendues.size() && etendues[fin].De <= groupe.A)
            groupe.A = std::max(groupe.A, etendues[fin++].A);
        // A span that overlaps no other names its entry and old number. A merged group has no
        // single old number, so only its range is given, with 0 for Avant.
        if (fin - k == 1)
            changements.push_back({TChangement::Deplacee, groupe.Ici + 1, groupe.Ici + 1, groupe.Avant + 1, false, -1});
        else
            changements.push_back({TChangement::Reordonnees, groupe.De + 1, groupe.A + 1, 0, false, -1});
        k = fin;
    }
}

}

// Only the length byte and the text it announces are hashed, 4 bytes for a text of 3. What lies
// beyond is left over from earlier contents and would make equal texts look different.
std::uint64_t EmpreinteTexte(const TChaine255 &champ)
{
    return XXH3_64bits(champ.Octets.data(), std::size_t(champ.Octets[0]) + 1);
}

TEmpreintes Empreintes(const TFiche &fiche)
{
    TEmpreintes empreintes;
    // The exact worst case: five fields of 255 bytes, each followed by its end mark. A further
    // field in LibellesChamps would need a larger array.
    std::array<std::uint8_t, 5 * 256> visibles;
    std::size_t n = 0;
    for (std::size_t k = 0; k < LibellesChamps.size(); ++k) {
        const TChaine255 &texte = fiche.*LibellesChamps[k].Champ;
        empreintes.Champs[k] = EmpreinteTexte(texte);
        // One byte in one field is enough for the entry not to be empty, even a space that the
        // whole print leaves out.
        empreintes.Vide = empreintes.Vide && texte.Octets[0] == 0;
        for (int i = 1; i <= texte.Octets[0]; ++i) {
            const std::uint8_t octet = texte.Octets[static_cast<std::size_t>(i)];
            // Text that was only wrapped or spaced differently keeps the same whole print, so its
            // entry can still be found as a candidate; the field prints do record the difference.
            if (octet != '\r' && octet != '\n' && octet != ' ')
                visibles[n++] = octet;
        }
        // Where a field ends, so that no byte moves from one to the next unseen.
        visibles[n++] = 0;
    }
    empreintes.Fiche = XXH3_64bits(visibles.data(), n);
    return empreintes;
}

// Appends, so a table can be taken in slices. They must come in table order, since an entry's
// position in the result serves as its index.
void Ajouter(std::span<const TFiche> fiches, TEmpreintesFiches &empreintes)
{
    for (const TFiche &fiche : fiches)
        empreintes.push_back(Empreintes(fiche));
}

TEmpreintesFiches EmpreintesDe(std::span<const TFiche> fiches)
{
    TEmpreintesFiches empreintes;
    empreintes.reserve(fiches.size());
    Ajouter(fiches, empreintes);
    return empreintes;
}

TComparaison Comparer(std::span<const TEmpreintes> anciennes, std::span<const TEmpreintes> nouvelles,
                      std::span<const qsizetype> numeros)
{
    TComparaison comparaison;
    comparaison.Avant = static_cast<qsizetype>(anciennes.size());
    comparaison.Apres = static_cast<qsizetype>(nouvelles.size());
    TPaires &paires = comparaison.Paires;
    // -1 stands for a new entry with no old one, and is what both ways of pairing expect to start
    // from.
    paires.assign(nouvelles.size(), -1);
    // Usable numbers take precedence over content, so an entry is followed even when every field
    // was rewritten. An empty numeros leads to the alignment.
    if (!ParNumeros(numeros, comparaison.Avant, paires))
        comparaison.Alignee = Aligner(anciennes, nouvelles, paires);

    // Every old entry is presumed deleted until a pair claims it.
    std::vector<bool> supprimees(anciennes.size(), true);
    for (const qsizetype i : paires)
        if (i >= 0)
            supprimees[static_cast<std::size_t>(i)] = false;
    std::vector<TChangement> &changements = comparaison.Changements;
    Seules(anciennes, supprimees, TChangement::Supprimees, changements);
    // Computed on the final pairs, so edited entries count in the order as well as unchanged ones.
    const std::vector<bool> enPlace = EnPlace(paires);
    Deplacements(paires, enPlace, changements);

    std::vector<bool> ajoutees(nouvelles.size());
    for (std::size_t j = 0; j < nouvelles.size(); ++j) {
        ajoutees[j] = paires[j] < 0;
        if (ajoutees[j])
            continue;
        const TEmpreintes &ancienne = anciennes[static_cast<std::size_t>(paires[j])];
        // Moved entries are compared too, so one entry can give both a move and field changes.
        // Going by new entry keeps the changes of one entry next to each other, which Resume needs
        // to count it once.
        for (std::size_t k = 0; k < LibellesChamps.size(); ++k)
            if (!MemeChamp(ancienne, nouvelles[j], k))
                changements.push_back({TChangement::Champ, qsizetype(j) + 1, qsizetype(j) + 1, paires[j] + 1, false, int(k)});
    }
    Seules(nouvelles, ajoutees, TChangement::Ajoutees, changements);
    return comparaison;
}

std::vector<qsizetype> AnciennesCitees(const TComparaison &comparaison, qsizetype auPlus)
{
    const auto &changements = comparaison.Changements;
    // A negative auPlus means all the changes; otherwise only the first auPlus in the list are
    // looked at.
    const auto fin = auPlus < 0 || qsizetype(changements.size()) <= auPlus ? changements.end()
                                                                            : changements.begin() + auPlus;
    std::vector<qsizetype> citees;
    for (auto c = changements.begin(); c != fin; ++c)
        if (c->Genre == TChangement::Champ)
            citees.push_back(c->Avant - 1);
    // An entry with several changed fields is cited once, and unique needs equal values side by
    // side. Changes whose Avant is 5, 5 and 2 give {1, 4}, as indices from 0.
    std::sort(citees.begin(), citees.end());
    citees.erase(std::unique(citees.begin(), citees.end()), citees.end());
    return citees;
}

QString Resume(const TComparaison &comparaison)
{
    // The locale is fixed so that numbers are grouped as in the French text around them, whatever
    // the system's settings.
    const QLocale francais(QLocale::French, QLocale::France);
    const auto fiches = [&francais](qsizetype nombre, QStringView singulier, QStringView pluriel) {
        return nombre == 1 ? QStringLiteral("1\u00A0fiche %1").arg(singulier)
                           : QStringLiteral("%1\u00A0fiches %2").arg(francais.toString(nombre), pluriel);
    };
    // The modified entries by new number, each with its changed fields.
    std::vector<std::pair<qsizetype, QStringList>> modifiees;
    qsizetype ajoutees = 0, supprimees = 0, deplacees = 0, reordonnees = 0;
    for (const TChangement &c : comparaison.Changements) {
        switch (c.Genre) {
        case TChangement::Champ:
            // Comparing with the last entry alone is enough because Comparer lists all the field
            // changes of one entry in a row.
            if (modifiees.empty() || modifiees.back().first != c.De)
                modifiees.push_back({c.De, {}});
            modifiees.back().second << LibellesChamps[static_cast<std::size_t>(c.Index)].Nom.toString();
            break;
        case TChangement::Ajoutees:
            ajoutees += c.A - c.De + 1;
            break;
        case TChangement::Supprimees:
            supprimees += c.A - c.De + 1;
            break;
        case TChangement::Deplacee:
            ++deplacees;
            break;
        case TChangement::Reordonnees:
            // Counts the whole range, including entries inside it that kept their order.
            reordonnees += c.A - c.De + 1;
            break;
        }
    }
    QStringList parties;
    if (!modifiees.empty()) {
        QString partie = fiches(qsizetype(modifiees.size()), u"modifiée", u"modifiées");
        // A few are named; beyond, the count says enough.
        if (modifiees.size() == 1) {
            partie += QStringLiteral(" (fiche %1\u00A0: %2)")
                          .arg(francais.toString(modifiees[0].first), modifiees[0].second.join(QStringLiteral(", ")));
        } else if (modifiees.size() <= 3) {
            QStringList numeros;
            for (const auto &modifiee : modifiees)
                numeros << francais.toString(modifiee.first);
            // The last number is set apart to follow "et": entries 2, 5 and 9 give "(fiches 2, 5
            // et 9)".
            const QString dernier = numeros.takeLast();
            partie += QStringLiteral(" (fiches %1 et %2)").arg(numeros.join(QStringLiteral(", ")), dernier);
        }
        parties << partie;
    }
    if (ajoutees > 0)
        parties << fiches(ajoutees, u"ajoutée", u"ajoutées");
    if (supprimees > 0)
        parties << fiches(supprimees, u"supprimée", u"supprimées");
    if (deplacees > 0)
        parties << fiches(deplacees, u"déplacée", u"déplacées");
    if (reordonnees > 0)
        parties << fiches(reordonnees, u"réordonnée", u"réordonnées");
    // With no change at all, the result is an empty string.
    QString resume = parties.join(QStringLiteral(", "));
    // The warning appears only when there are both additions and deletions, since an edited entry
    // that was not followed leaves one of each.
    if (!comparaison.Alignee && ajoutees > 0 && supprimees > 0)
        resume += QStringLiteral("\u00A0; trop de fiches identiques pour les suivre une à une\u00A0: une fiche modifiée "
                                 "peut compter comme supprimée puis ajoutée");
    return resume;
}

}
