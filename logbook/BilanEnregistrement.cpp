/*
 * Turns the warnings of a save that went through into something to show the user.
 * ListeAvertissements splits the set of flags into single values, the form that TexteAvertissement
 * needs to find a sentence.
 */
#include "BilanEnregistrement.h"

namespace FichierFiches {

QString TexteAvertissement(TAvertissement avertissement)
{
    switch (avertissement) {
    case TAvertissement::VersionPrecedenteNonGardee:
        return QStringLiteral("Le carnet est enregistré, mais sa version précédente n'a pas pu être gardée dans les "
                              "sauvegardes.");
    case TAvertissement::DossierNonSynchronise:
        return QStringLiteral("Le carnet est enregistré, mais son dossier n'a pas pu être écrit sur le disque\u00A0: "
                              "une coupure de courant dans l'instant pourrait rendre sa version précédente.");
    case TAvertissement::SauvegardesNonElaguees:
        return QStringLiteral("Le carnet est enregistré, mais ses plus anciennes sauvegardes n'ont pas pu être "
                              "supprimées\u00A0: elles restent dans le dossier «\u00A0sauvegardes\u00A0».");
    }
    // Reached by a value that is no single enumerator, such as two flags combined (1 | 2 = 3): the
    // text is then a null QString.
    return {};
}

QList<TAvertissement> ListeAvertissements(TAvertissements avertissements)
{
    QList<TAvertissement> liste;
    // A flag added to the enum must be added here too, or it is never listed. A set worth 5 (1 |
    // 4) gives VersionPrecedenteNonGardee, then SauvegardesNonElaguees.
    for (const TAvertissement a : {TAvertissement::VersionPrecedenteNonGardee, TAvertissement::DossierNonSynchronise,
                                   TAvertissement::SauvegardesNonElaguees})
        if (avertissements.testFlag(a))
            liste.push_back(a);
    return liste;
}

}
