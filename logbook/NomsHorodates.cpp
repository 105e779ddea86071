/*
 * Formats a time as local text and builds file names around it.
 */
#include "NomsHorodates.h"

#include <ctime>

namespace NomsHorodates {

QString Horodatage(std::time_t quand)
{
    struct tm local {};
    char texte[32] = "0000-00-00-000000";
    // On failure texte keeps its zeros, a shape NumeroDe still accepts.
    if (::localtime_r(&quand, &local))
        std::strftime(texte, sizeof texte, "%Y-%m-%d-%H%M%S", &local);
    return QString::fromLatin1(texte);
}

QString NomHorodate(const QString &radical, std::time_t quand, int rang)
{
    QString nom = radical + Horodatage(quand);
    // A zero or negative rang also gives the plain name.
    if (rang > 1)
        nom += QLatin1Char('-') + QString::number(rang);
    return nom + QLatin1String(".adr");
}

}
