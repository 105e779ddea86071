/*
 * Digests logbook entries for comparison with imported rows, then walks the logbook a second time
 * to put back bytes that an export and import would have altered. Both passes judge a field
 * through TexteImporte, so that a round trip alone does not count as a change. The second pass
 * depends on the indices of the first: the comparison given to Relire must come from digests taken
 * in the order of the file.
 */
#include "ComparaisonImport.h"

#include "BilanCarnet.h"
#include "EInOutError.h"
#include "FichierFiches.h"
#include "LibellesChamps.h"
#include "RefusCarnetOuvert.h"
#include "TexteChamp.h"
#include "TexteImporte.h"

#include <algorithm>

namespace ComparaisonImport {

ComparaisonFiches::TEmpreintes EmpreintesAvantExport(const TFiche &fiche)
{
    ComparaisonFiches::TEmpreintes empreintes = ComparaisonFiches::Empreintes(fiche);
    std::array<std::uint64_t, 5> autres = empreintes.Champs;
    // k indexes LibellesChamps and Champs alike, so the digests must follow the order of that
    // table.
    for (std::size_t k = 0; k < LibellesChamps.size(); ++k) {
        const TLibelleChamp &libelle = LibellesChamps[k];
        const TChaine255 &champ = fiche.*libelle.Champ;
        // Byte 0 is the length and the text starts at byte 1: a length of 3 covers bytes 1 to 3.
        const auto *debut = champ.Octets.data() + 1;
        const auto *fin = debut + champ.Octets[0];
        // Only line breaks come back otherwise (TexteImporte::Inchange).
        if (std::find_if(debut, fin, [](std::uint8_t o) { return o == '\r' || o == '\n'; }) == fin)
            continue;
        // A text that the import would refuse keeps its stored digest in autres.
        TChaine255 importe{};
        if (TexteImporte::Stocker(TexteChamp::Lire(champ), libelle.PlusieursLignes, importe).isEmpty())
            autres[k] = ComparaisonFiches::EmpreinteTexte(importe);
    }
    if (autres != empreintes.Champs)
        empreintes.Autres = std::make_unique<const std::array<std::uint64_t, 5>>(autres);
    return empreintes;
}

void AjouterAvantExport(std::span<const TFiche> fiches, ComparaisonFiches::TEmpreintesFiches &empreintes)
{
    for (const TFiche &fiche : fiches)
        empreintes.push_back(EmpreintesAvantExport(fiche));
}

TCitees Relire(const QString &chemin, const ComparaisonFiches::TComparaison &comparaison, std::span<TFiche> nouvelles,
               qsizetype auPlus)
{
    // Paires inverted: with Avant 3 and Paires {1, -1, 0}, suites becomes {2, 0, -1}, and old
    // entry 2 has no successor.
    std::vector<qsizetype> suites(static_cast<std::size_t>(comparaison.Avant), -1); // old index -> new one
    for (std::size_t j = 0; j < comparaison.Paires.size(); ++j)
        if (comparaison.Paires[j] >= 0)
            suites[static_cast<std::size_t>(comparaison.Paires[j])] = qsizetype(j);
    const std::vector<qsizetype> citees = ComparaisonFiches::AnciennesCitees(comparaison, auPlus);
    // Moves on only at a match, so citees must be in ascending order without duplicates.
    auto prochaine = citees.begin();
    TCitees lues;
    std::size_t i = 0;
    bool plus = false;
    const auto lire = [&](std::span<const TFiche> tranche) {
        for (const TFiche &ancienne : tranche) {
            // Stops before suites is read past its end: the file now holds more entries than were
            // compared.
            if (i == suites.size()) {
                plus = true;
                return;
            }
            if (prochaine != citees.end() && *prochaine == qsizetype(i)) {
                lues.emplace(*prochaine, ancienne);
                ++prochaine;
            }
            if (const qsizetype j = suites[i++]; j >= 0)
                for (const TLibelleChamp &libelle : LibellesChamps) {
                    TChaine255 &nouveau = nouvelles[static_cast<std::size_t>(j)].*libelle.Champ;
                    if (TexteImporte::Inchange(ancienne.*libelle.Champ, nouveau, libelle.PlusieursLignes))
                        nouveau = ancienne.*libelle.Champ;
                }
        }
    };
    try {
        FichierFiches::Parcourir(chemin, lire);
    } catch (const EInOutError &erreur) {
        BilanCarnet::RefuserLecture(chemin, erreur);
    }
    // i falls short when entries have gone. By then nouvelles may be partly changed, so the caller
    // must drop it on this refusal.
    if (plus || i != suites.size())
        RefusCarnetOuvert::RefuserCarnetChange(chemin);
    return lues;
}

}
