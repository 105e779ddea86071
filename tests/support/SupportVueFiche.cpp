/*
 * Fills the fake fields and reads them back, and decodes a record into the same five-text form for
 * comparison.
 */
#include "SupportVueFiche.h"

#include "TexteChamp.h"

#include <stdexcept>

void TVueFicheFactice::Saisir(const QStringList &textes)
{
    if (textes.size() != 5)
        throw std::invalid_argument("Saisir: five texts expected");
    // Each Remplacer counts as a write: an armed failure leaves here with the earlier fields
    // already changed.
    for (std::size_t k = 0; k < Champs.size(); ++k)
        Champs[k].Remplacer(textes[static_cast<qsizetype>(k)]);
}

QStringList TVueFicheFactice::Textes() const
{
    QStringList textes;
    for (const TChampTexteFactice &champ : Champs)
        textes << champ.Texte();
    return textes;
}

QStringList TextesVides()
{
    return QStringList(5, QString());
}

QStringList TextesFiche(const TFiche &fiche)
{
    QStringList textes;
    for (const auto champ : ChampsEnOrdre)
        textes << TexteChamp::Lire(fiche.*champ);
    return textes;
}
