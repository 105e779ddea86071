/*
 * Turns a finished comparison of entries into French lines for the user, one per change. Lignes
 * decides how many changes to show and adds the remarks before and after them; Ligne words one
 * change, and Extrait quotes a field's text. Entry numbers in a change count from 1, while the old
 * and new entries are fetched by index from 0.
 */
#include "LignesComparaison.h"

#include "LibellesChamps.h"
#include "MessagesSysteme.h"
#include "RechercheCarnet.h"
#include "TexteChamp.h"

#include <algorithm>

namespace LignesComparaison {

namespace {

using ComparaisonFiches::TChangement;
using MessagesSysteme::Cite;
using MessagesSysteme::Nombre;

// The text of a field for a message: short, its line breaks shown.
QString Extrait(const TChaine255 &champ)
{
    QString texte = RechercheCarnet::UneLigne(TexteChamp::Lire(champ));
    // A text of 41 characters or more is cut to 39 plus the ellipsis, so 40 at most.
    if (texte.size() > 40)
        texte = texte.left(39) + u'…';
    return QStringLiteral("«\u00A0%1\u00A0»").arg(texte);
}

QString Ligne(const TChangement &changement, const TAncienne &ancienne, std::span<const TFiche> nouvelles)
{
    // A range of one entry takes the singular, and only then is an empty entry marked as such.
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
    // The one kind that needs the entries themselves, so it is worded after the switch.
    case TChangement::Champ:
        break;
    }
    const TLibelleChamp &libelle = LibellesChamps[static_cast<std::size_t>(changement.Index)];
    // With Avant 12 and De 14 this says « fiche 14 (ancienne fiche 12) » and reads ancienne(11)
    // and nouvelles[13]; the same member pointer picks the field in both.
    return QStringLiteral("fiche %1%2\u00A0: %3 %4 → %5")
        .arg(Nombre(changement.De),
             changement.Avant == changement.De ? QString()
                                               : QStringLiteral(" (ancienne fiche %1)").arg(Nombre(changement.Avant)),
             Cite(libelle.Nom), Extrait(ancienne(changement.Avant - 1).*libelle.Champ),
             Extrait(nouvelles[static_cast<std::size_t>(changement.De - 1)].*libelle.Champ));
}

}

QStringList Lignes(const ComparaisonFiches::TComparaison &comparaison, const TAncienne &ancienne,
                   std::span<const TFiche> nouvelles, qsizetype auPlus)
{
    QStringList lignes;
    const auto &changements = comparaison.Changements;
    // True when there are both removals and additions; without both, the remark below about
    // changed entries would explain nothing.
    const bool seules = std::any_of(changements.begin(), changements.end(),
                                    [](const TChangement &c) { return c.Genre == TChangement::Supprimees; })
        && std::any_of(changements.begin(), changements.end(),
                       [](const TChangement &c) { return c.Genre == TChangement::Ajoutees; });
    if (!comparaison.Alignee && seules)
        lignes << QStringLiteral("Trop de fiches identiques pour les suivre une à une\u00A0: une fiche modifiée compte "
                                 "ici comme supprimée puis ajoutée.");
    const qsizetype total = static_cast<qsizetype>(changements.size());
    // A negative auPlus shows all. With 10 changes and auPlus 3, three lines are followed by one
    // that counts the other 7; the opening remark is not part of the limit.
    const qsizetype montres = auPlus < 0 || total <= auPlus ? total : auPlus;
    for (qsizetype k = 0; k < montres; ++k)
        lignes << Ligne(changements[static_cast<std::size_t>(k)], ancienne, nouvelles);
    if (montres < total)
        lignes << (total - montres == 1 ? QStringLiteral("et 1\u00A0autre changement")
                                        : QStringLiteral("et %1\u00A0autres changements").arg(Nombre(total - montres)));
    return lignes;
}

}
