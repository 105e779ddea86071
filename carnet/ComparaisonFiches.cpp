/*
 * Finds what changed between the logbook's entries and imported ones, and words it in French.
 * Comparer first builds a table giving each new entry its old index or -1, from the entry numbers
 * when they are usable, else by comparing content. Deletions, moves, edited fields and additions
 * are all derived from that table. Comparer also writes into the new entries, giving unchanged
 * fields their old bytes back. Lignes must then be given the same two tables, because the changes
 * refer to entries by position. Positions are 0-based inside the algorithms and 1-based in the
 * changes.
 */
#include "ComparaisonFiches.h"

#include "LibellesChamps.h"
#include "MessagesSysteme.h"
#include "RechercheCarnet.h"
#include "TexteChamp.h"
#include "TexteImporte.h"

#include <QHash>

#include <algorithm>
#include <cstdint>

namespace ComparaisonFiches {

namespace {

using MessagesSysteme::Cite;
using MessagesSysteme::Nombre;

using TPaires = std::vector<qsizetype>; // for each new entry, its old index or -1

// Blind to CR, LF and spaces: the only bytes an export and its import
// change in a field that was not touched (TexteImporte::Inchange), so
// equal entries always have equal prints.
std::uint64_t Empreinte(const TFiche &fiche)
{
    // Each byte is mixed in by xor and then a multiplication, so the order of the bytes counts.
    // Two different entries may still share a print: whoever compares prints must confirm with
    // Egales.
    constexpr std::uint64_t Premier = 1099511628211ull;
    std::uint64_t empreinte = 1469598103934665603ull;
    for (TChaine255 TFiche::*champ : ChampsEnOrdre) {
        const TChaine255 &texte = fiche.*champ;
        // Octets[0] is the length and the text starts at index 1, hence the inclusive bound.
        for (int i = 1; i <= texte.Octets[0]; ++i) {
            const std::uint8_t octet = texte.Octets[static_cast<std::size_t>(i)];
            if (octet != '\r' && octet != '\n' && octet != ' ')
                empreinte = (empreinte ^ octet) * Premier;
        }
        // 0x100 is a value no byte can have, so it marks the end of a field: « ab » then « c »
        // does not give the same sequence as « a » then « bc ».
        empreinte = (empreinte ^ 0x100) * Premier;
    }
    return empreinte;
}

// Equal means that each field passes TexteImporte::Inchange, not that the bytes are identical. The
// old entry is the first argument there, so the two must not be swapped.
bool Egales(const TFiche &ancienne, const TFiche &nouvelle)
{
    return std::all_of(LibellesChamps.begin(), LibellesChamps.end(), [&](const TLibelleChamp &libelle) {
        return TexteImporte::Inchange(ancienne.*libelle.Champ, nouvelle.*libelle.Champ, libelle.PlusieursLignes);
    });
}

// Counts the unchanged fields by the same test as Egales; PairerDansLesTrous uses it to recognise
// an edited entry.
int Ressemblance(const TFiche &ancienne, const TFiche &nouvelle)
{
    return static_cast<int>(std::count_if(LibellesChamps.begin(), LibellesChamps.end(), [&](const TLibelleChamp &libelle) {
        return TexteImporte::Inchange(ancienne.*libelle.Champ, nouvelle.*libelle.Champ, libelle.PlusieursLignes);
    }));
}

// Looks at the length bytes only, so a field holding a single space makes the entry not empty.
bool EstVide(const TFiche &fiche)
{
    return std::all_of(ChampsEnOrdre.begin(), ChampsEnOrdre.end(),
                       [&fiche](TChaine255 TFiche::*champ) { return (fiche.*champ).Octets[0] == 0; });
}

// Fills paires from the numbers that came with the import, where 0 marks an entry without one.
// Numbers {2, 0, 1} against two old entries give {1, -1, 0}. It returns false, with paires still
// at -1 throughout, when the counts differ, when a number is out of range or used twice, or when
// no entry has one; Comparer then aligns by content.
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
        if (numero < 1 || numero > anciennes || pris[static_cast<std::size_t>(numero - 1)]) {
            // Pairs already made from earlier numbers are undone, because Aligner counts on
            // starting from a table with no pairs.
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
    std::span<const TFiche> Anciennes;
    std::span<const TFiche> Nouvelles;
    qsizetype Debut = 0;  // index of the first entry of the middle, in both tables
    qsizetype FinA = 0;   // end of the middle in the old table
    qsizetype FinN = 0;   // and in the new one
    qsizetype TailleA() const { return FinA - Debut; }
    qsizetype TailleN() const { return FinN - Debut; }
};

// Both indices are 0-based positions in the whole tables, not in the middle.
struct TPaire {
    qsizetype Ancienne;
    qsizetype Nouvelle;
};

// The longest common subsequence of the middles, in order.
std::vector<TPaire> SousSuiteCommune(const TMilieu &milieu, const std::vector<std::uint64_t> &empreintesA,
                                     const std::vector<std::uint64_t> &empreintesN)
{
    // Fills a table of choices from the last entries back to the first, then walks it forwards.
    // With old X Y Z and new Y Z W, it skips X, pairs Y and Z, and leaves W alone. The cost in
    // time and memory is a × b, which is why Aligner checks the product before calling.
    const auto a = static_cast<std::size_t>(milieu.TailleA());
    const auto b = static_cast<std::size_t>(milieu.TailleN());
    enum : std::uint8_t { Commune, SauterAncienne, SauterNouvelle };
    std::vector<std::uint8_t> choix(a * b);
    // The lengths need only two rows: suivante is the row of i + 1 and courante the row of i. The
    // zeros stand for an empty remainder.
    std::vector<std::uint32_t> suivante(b + 1, 0), courante(b + 1, 0);
    for (std::size_t i = a; i-- > 0;) {
        courante[b] = 0;
        for (std::size_t j = b; j-- > 0;) {
            std::uint8_t &c = choix[i * b + j];
            // The prints rule out nearly all pairs cheaply; Egales settles the rest. The prints
            // are indexed from the start of the middle, the entries from the start of the table.
            if (empreintesA[i] == empreintesN[j]
                && Egales(milieu.Anciennes[static_cast<std::size_t>(milieu.Debut) + i],
                          milieu.Nouvelles[static_cast<std::size_t>(milieu.Debut) + j])) {
                // Pairing two equal heads is never worse than skipping one of them, so no other
                // choice needs to be weighed.
                courante[j] = suivante[j + 1] + 1;
                c = Commune;
            } else if (suivante[j] >= courante[j + 1]) {
                // On a tie the old entry is skipped first.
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

// Pairs each entry of the middle still alone with an equal one still alone
// on the other side, wherever it is: an entry moved.
void PairerParContenu(const TMilieu &milieu, const std::vector<std::uint64_t> &empreintesA,
                      const std::vector<std::uint64_t> &empreintesN, std::vector<bool> &prises, TPaires &paires)
{
    // Old indices still free, grouped by print and in increasing order. Equal entries are thus
    // paired first with first: old 4 and 9 go to the first and second of two equal new ones.
    QHash<std::uint64_t, std::vector<qsizetype>> parEmpreinte;
    for (qsizetype i = milieu.Debut; i < milieu.FinA; ++i)
        if (!prises[static_cast<std::size_t>(i)])
            parEmpreinte[empreintesA[static_cast<std::size_t>(i - milieu.Debut)]].push_back(i);
    if (parEmpreinte.isEmpty())
        return;
    QHash<std::uint64_t, std::size_t> curseurs;
    for (qsizetype j = milieu.Debut; j < milieu.FinN; ++j) {
        if (paires[static_cast<std::size_t>(j)] >= 0)
            continue;
        const std::uint64_t empreinte = empreintesN[static_cast<std::size_t>(j - milieu.Debut)];
        const auto candidates = parEmpreinte.constFind(empreinte);
        if (candidates == parEmpreinte.cend())
            continue;
        // One cursor per print, kept from one new entry to the next, so a long run of identical
        // entries is not scanned from its start each time.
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
    // Applies only when the two sides of a gap differ in number; with equal numbers the entries
    // are paired in order without looking at their fields.
    constexpr int ChampsCommunsAuMoins = 3;
    // Limits how many new entries each old one is compared with, so a large gap does not cost the
    // product of its two sides.
    constexpr qsizetype Fenetre = 64;
    std::vector<TPaire> bornes;
    bornes.reserve(communes.size() + 2);
    // The artificial bounds just before and just after the middle make the gaps at both ends
    // ordinary ones. Without any common entry, the whole middle is a single gap.
    bornes.push_back({milieu.Debut - 1, milieu.Debut - 1});
    bornes.insert(bornes.end(), communes.begin(), communes.end());
    bornes.push_back({milieu.FinA, milieu.FinN});
    std::vector<qsizetype> seulesA, seulesN;
    for (std::size_t k = 0; k + 1 < bornes.size(); ++k) {
        seulesA.clear();
        seulesN.clear();
        for (qsizetype i = bornes[k].Ancienne + 1; i < bornes[k + 1].Ancienne; ++i)
            if (!prises[static_cast<std::size_t>(i)] && !EstVide(milieu.Anciennes[static_cast<std::size_t>(i)]))
                seulesA.push_back(i);
        for (qsizetype j = bornes[k].Nouvelle + 1; j < bornes[k + 1].Nouvelle; ++j)
            if (paires[static_cast<std::size_t>(j)] < 0 && !EstVide(milieu.Nouvelles[static_cast<std::size_t>(j)]))
                seulesN.push_back(j);
        const bool autant = seulesA.size() == seulesN.size();
        // Moves past each new entry that was paired, so pairs in a gap never cross. If the first
        // old entry takes the second of three new ones, the next old entry can only take the
        // third, and the first new one stays an addition. An old entry without a match leaves it
        // where it was.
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
                    suivante = n + 1;
                    break;
                }
            }
        }
    }
}

// Pairs by content; returns false when the middles were too large to align
// and only equal entries are paired.
bool Aligner(std::span<const TFiche> anciennes, std::span<const TFiche> nouvelles, TPaires &paires)
{
    // Pairs the equal beginnings and ends first, which usually leaves a small middle, then works
    // on that middle from the surest pairs to the least sure: common sequence, equal entries
    // elsewhere, edited entries. Old A B C against new A X B C leaves no old entry in the middle,
    // so X is an addition and no table is built.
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
    // Stops at Debut on both sides, so an entry already paired from the beginning is not paired
    // again from the end.
    while (milieu.FinA > milieu.Debut && milieu.FinN > milieu.Debut
           && Egales(anciennes[static_cast<std::size_t>(milieu.FinA - 1)], nouvelles[static_cast<std::size_t>(milieu.FinN - 1)])) {
        --milieu.FinA;
        --milieu.FinN;
        prises[static_cast<std::size_t>(milieu.FinA)] = true;
        paires[static_cast<std::size_t>(milieu.FinN)] = milieu.FinA;
    }
    if (milieu.TailleA() == 0 || milieu.TailleN() == 0)
        return true;
    std::vector<std::uint64_t> empreintesA, empreintesN;
    empreintesA.reserve(static_cast<std::size_t>(milieu.TailleA()));
    empreintesN.reserve(static_cast<std::size_t>(milieu.TailleN()));
    for (qsizetype i = milieu.Debut; i < milieu.FinA; ++i)
        empreintesA.push_back(Empreinte(anciennes[static_cast<std::size_t>(i)]));
    for (qsizetype j = milieu.Debut; j < milieu.FinN; ++j)
        empreintesN.push_back(Empreinte(nouvelles[static_cast<std::size_t>(j)]));
    // The product is taken in 64 bits. It is also the size in bytes of the table of choices, so
    // the limit bounds the memory as well as the time.
    const bool alignable = qint64(milieu.TailleA()) * milieu.TailleN() <= CasesAuPlus;
    std::vector<TPaire> communes;
    if (alignable) {
        communes = SousSuiteCommune(milieu, empreintesA, empreintesN);
        for (const TPaire &paire : communes) {
            prises[static_cast<std::size_t>(paire.Ancienne)] = true;
            paires[static_cast<std::size_t>(paire.Nouvelle)] = paire.Ancienne;
        }
    }
    // Runs before the gaps are filled: an entry that was merely moved must find its equal before
    // another entry can be taken for its edited form. When the middle is too large, this is the
    // only pairing it gets.
    PairerParContenu(milieu, empreintesA, empreintesN, prises, paires);
    if (alignable)
        PairerDansLesTrous(milieu, communes, prises, paires);
    return alignable;
}

// Which paired entries keep their order: a longest increasing run of old
// indices, in the new order. The others moved.
std::vector<bool> EnPlace(const TPaires &paires)
{
    // The old indices found through queues always increase, which is what lets lower_bound search
    // them. Each entry either extends the longest run or replaces the end of a run of the same
    // length with a smaller old index. For paires {2, 0, 1} the run is 0, 1, so the last two
    // entries are in place and the first one moved.
    std::vector<std::size_t> queues; // for each length, the new index that ends the best run
    std::vector<qsizetype> precedent(paires.size(), -1);
    for (std::size_t j = 0; j < paires.size(); ++j) {
        if (paires[j] < 0)
            continue;
        const auto ou = std::lower_bound(queues.begin(), queues.end(), paires[j],
                                         [&](std::size_t q, qsizetype ancienne) { return paires[q] < ancienne; });
        // Remembers the end of the run one shorter, so that the run can be followed back once the
        // last entry is known.
        if (ou != queues.begin())
            precedent[j] = static_cast<qsizetype>(*(ou - 1));
        if (ou == queues.end())
            queues.push_back(j);
        else
            *ou = j;
    }
    std::vector<bool> enPlace(paires.size());
    // queues holds the ends of different runs, not one run, so the result has to be read back
    // through precedent. With no pair at all, the start is -1 and nothing is marked.
    for (qsizetype j = queues.empty() ? -1 : static_cast<qsizetype>(queues.back()); j >= 0; j = precedent[static_cast<std::size_t>(j)])
        enPlace[static_cast<std::size_t>(j)] = true;
    return enPlace;
}

// Runs of entries alone, one change each; an empty entry is named alone.
void Seules(std::span<const TFiche> fiches, const std::vector<bool> &seules, TChangement::TGenre genre,
            std::vector<TChangement> &changements)
{
    for (std::size_t i = 0; i < seules.size();) {
        if (!seules[i]) {
            ++i;
            continue;
        }
        if (EstVide(fiches[i])) {
            changements.push_back({genre, qsizetype(i) + 1, qsizetype(i) + 1, 0, true, -1});
            ++i;
            continue;
        }
        std::size_t fin = i + 1;
        while (fin < seules.size() && seules[fin] && !EstVide(fiches[fin]))
            ++fin;
        // fin is the 0-based index after the run, which equals the 1-based number of its last
        // entry: indices 3 to 5 give fin = 6 and entries 4 to 6.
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
    // De and A bound the stirred span in the new table, both included; Avant is the old index of
    // the moved entry and Ici its new one.
    struct TEtendue {
        qsizetype De, A, Avant, Ici;
    };
    std::vector<TEtendue> etendues;
    for (std::size_t j = 0; j < paires.size(); ++j) {
        if (paires[j] < 0 || enPlace[j])
            continue;
        // Had the entry not moved, it would stand just before the first fixed entry with a larger
        // old index, or at the end when there is none. For paires {2, 0, 1}, the first entry has
        // no such neighbour: place is 3, the span is 0 to 2, and the change reads « fiche 3
        // déplacée, elle devient la fiche 1 ».
        const auto apres = std::upper_bound(fixes.begin(), fixes.end(), paires[j],
                                            [](qsizetype ancienne, const TPaire &fixe) { return ancienne < fixe.Ancienne; });
        const qsizetype place = apres == fixes.end() ? qsizetype(paires.size()) : apres->Nouvelle;
        const qsizetype ici = qsizetype(j);
        // ici never equals place, which is either the position of a fixed entry or the end of the
        // table. The span therefore always holds the moved entry itself.
        etendues.push_back(ici < place ? TEtendue{ici, place - 1, paires[j], ici} : TEtendue{place, ici, paires[j], ici});
    }
    // Sorted by start, so one pass is enough to join the spans that overlap.
    std::sort(etendues.begin(), etendues.end(), [](const TEtendue &x, const TEtendue &y) { return x.De < y.De; });
    for (std::size_t k = 0; k < etendues.size();) {
        TEtendue groupe = etendues[k];
        std::size_t fin = k + 1;
        while (fin < etendues.size() && etendues[fin].De <= groupe.A)
            groupe.A = std::max(groupe.A, etendues[fin++].A);
        // A span that overlaps no other can name its entry and its old number; a group is given
        // only as a range, with 0 for the old number.
        if (fin - k == 1)
            changements.push_back({TChangement::Deplacee, groupe.Ici + 1, groupe.Ici + 1, groupe.Avant + 1, false, -1});
        else
            changements.push_back({TChangement::Reordonnees, groupe.De + 1, groupe.A + 1, 0, false, -1});
        k = fin;
    }
}

// The text of a field for a message: short, its line breaks shown.
QString Extrait(const TChaine255 &champ)
{
    QString texte = RechercheCarnet::UneLigne(TexteChamp::Lire(champ));
    // 39 characters and the ellipsis make 40, the longest extract shown.
    if (texte.size() > 40)
        texte = texte.left(39) + u'…';
    return QStringLiteral("«\u00A0%1\u00A0»").arg(texte);
}

// The numbers in a change are 1-based, hence the - 1 when an entry is fetched. Only a change of
// genre Champ leaves the switch, since it alone has a valid Index; the other genres carry -1
// there.
QString Ligne(const TChangement &changement, std::span<const TFiche> anciennes, std::span<const TFiche> nouvelles)
{
    const bool une = changement.De == changement.A;
    switch (changement.Genre) {
    case TChangement::Supprimees:
    case TChangement::Ajoutees: {
        const bool supprimees = changement.Genre == TChangement::Supprimees;
        if (!une)
            return (supprimees ? QStringLiteral("fiches %1 à %2 supprimées") : QStringLiteral("fiches %1 à %2 ajoutées"))
                .arg(Nombre(changement.De), Nombre(changement.A));
        return QStringLiteral("fiche %1%2 %3")
            .arg(Nombre(changement.De), changement.Vide ? QStringLiteral(" (vide)") : QString(),
                 supprimees ? QStringLiteral("supprimée") : QStringLiteral("ajoutée"));
    }
    case TChangement::Reordonnees:
        return QStringLiteral("fiches %1 à %2 réordonnées").arg(Nombre(changement.De), Nombre(changement.A));
    case TChangement::Deplacee:
        return QStringLiteral("fiche %1 déplacée, elle devient la fiche %2").arg(Nombre(changement.Avant), Nombre(changement.De));
    case TChangement::Champ:
        break;
    }
    const TLibelleChamp &libelle = LibellesChamps[static_cast<std::size_t>(changement.Index)];
    return QStringLiteral("fiche %1%2\u00A0: %3 %4 → %5")
        .arg(Nombre(changement.De),
             changement.Avant == changement.De ? QString()
                                               : QStringLiteral(" (ancienne fiche %1)").arg(Nombre(changement.Avant)),
             Cite(libelle.Nom), Extrait(anciennes[static_cast<std::size_t>(changement.Avant - 1)].*libelle.Champ),
             Extrait(nouvelles[static_cast<std::size_t>(changement.De - 1)].*libelle.Champ));
}

}

// Numbers from the import take precedence, and content is compared only when ParNumeros refuses
// them. The changes are appended as deletions, moves, edited fields by new entry, then additions,
// and Lignes shows them in that order.
TComparaison Comparer(std::span<const TFiche> anciennes, std::span<TFiche> nouvelles, std::span<const qsizetype> numeros)
{
    TComparaison comparaison;
    comparaison.Avant = static_cast<qsizetype>(anciennes.size());
    comparaison.Apres = static_cast<qsizetype>(nouvelles.size());
    TPaires paires(nouvelles.size(), -1);
    if (!ParNumeros(numeros, comparaison.Avant, paires))
        comparaison.Alignee = Aligner(anciennes, nouvelles, paires);

    // Each old entry counts as deleted until a pair refers to it.
    std::vector<bool> supprimees(anciennes.size(), true);
    for (const qsizetype i : paires)
        if (i >= 0)
            supprimees[static_cast<std::size_t>(i)] = false;
    std::vector<TChangement> &changements = comparaison.Changements;
    Seules(anciennes, supprimees, TChangement::Supprimees, changements);
    const std::vector<bool> enPlace = EnPlace(paires);
    Deplacements(paires, enPlace, changements);

    std::vector<bool> ajoutees(nouvelles.size());
    for (std::size_t j = 0; j < nouvelles.size(); ++j) {
        ajoutees[j] = paires[j] < 0;
        if (ajoutees[j])
            continue;
        const TFiche &ancienne = anciennes[static_cast<std::size_t>(paires[j])];
        for (std::size_t k = 0; k < LibellesChamps.size(); ++k) {
            const TLibelleChamp &libelle = LibellesChamps[k];
            // A reference, because an unchanged field gets the old bytes back: a line break that
            // went out as CR LF and came in as LF is CR LF again. Without this, a replacement
            // would alter fields that nobody touched.
            TChaine255 &nouveau = nouvelles[j].*libelle.Champ;
            if (TexteImporte::Inchange(ancienne.*libelle.Champ, nouveau, libelle.PlusieursLignes))
                nouveau = ancienne.*libelle.Champ;
            else
                changements.push_back({TChangement::Champ, qsizetype(j) + 1, qsizetype(j) + 1, paires[j] + 1, false, int(k)});
        }
    }
    Seules(nouvelles, ajoutees, TChangement::Ajoutees, changements);
    return comparaison;
}

QStringList Lignes(const TComparaison &comparaison, std::span<const TFiche> anciennes, std::span<const TFiche> nouvelles,
                   qsizetype auPlus)
{
    QStringList lignes;
    const auto &changements = comparaison.Changements;
    // The notice is needed only when both genres are present, since an edited entry shows up as
    // one of each when the middle was too large to align.
    const bool seules = std::any_of(changements.begin(), changements.end(),
                                    [](const TChangement &c) { return c.Genre == TChangement::Supprimees; })
        && std::any_of(changements.begin(), changements.end(),
                       [](const TChangement &c) { return c.Genre == TChangement::Ajoutees; });
    if (!comparaison.Alignee && seules)
        lignes << QStringLiteral("Trop de fiches diffèrent pour les suivre une à une\u00A0: une fiche modifiée compte "
                                 "ici comme supprimée puis ajoutée.");
    const qsizetype total = static_cast<qsizetype>(changements.size());
    // A negative auPlus shows every change. The notice above and the closing count come on top of
    // the limit: 25 changes with a limit of 20 give 20 lines, then « et 5 autres changements ».
    const qsizetype montres = auPlus < 0 || total <= auPlus ? total : auPlus;
    for (qsizetype k = 0; k < montres; ++k)
        lignes << Ligne(changements[static_cast<std::size_t>(k)], anciennes, nouvelles);
    if (montres < total)
        lignes << (total - montres == 1 ? QStringLiteral("et 1\u00A0autre changement")
                                        : QStringLiteral("et %1\u00A0autres changements").arg(Nombre(total - montres)));
    return lignes;
}

}
