/*
 * Builds the two reference logbooks from one generator, so that the same call gives the same texts
 * each time, and turns entries into raw bytes for comparison.
 */
#include "CarnetsConnus.h"

#include "TexteChamp.h"

#include <QString>

namespace CarnetsConnus {

namespace {

std::vector<TFiche> Carnet(int nombre, const QString &lieu)
{
    std::vector<TFiche> fiches(static_cast<std::size_t>(nombre));
    for (int i = 0; i < nombre; ++i) {
        TFiche &fiche = fiches[static_cast<std::size_t>(i)];
        const QString numero = QString::number(i + 1);
        // The day is padded to two digits: i = 0 gives 01/06/2024. Beyond 30 entries the text
        // would no longer be a date in June.
        TexteChamp::Ecrire(fiche.Nom, QStringLiteral("%1/06/2024").arg(i + 1, 2, 10, QLatin1Char('0')));
        TexteChamp::Ecrire(fiche.Prenom, QStringLiteral("0,%1 g").arg(numero));
        TexteChamp::Ecrire(fiche.Adresse, QStringLiteral("%1 truites\r\n%2 brochets").arg(numero, lieu));
        TexteChamp::Ecrire(fiche.Telephone, lieu + QStringLiteral(" n° ") + numero);
        TexteChamp::Ecrire(fiche.EMail, QStringLiteral("Pluie fine, 12 °C"));
    }
    return fiches;
}

}

std::vector<TFiche> Court()
{
    return Carnet(3, QStringLiteral("Étang de Saint-Hubert"));
}

std::vector<TFiche> Long()
{
    return Carnet(7, QStringLiteral("Lac du Der"));
}

QByteArray Octets(std::span<const TFiche> fiches)
{
    // The bytes are copied from the entries' memory as it stands, so the result outlives the span.
    return QByteArray(reinterpret_cast<const char *>(fiches.data()), static_cast<qsizetype>(fiches.size_bytes()));
}

}
