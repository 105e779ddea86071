/*
 * Fills a random size with random bytes, then half the time overwrites some length bytes, drawing
 * everything from the caller's generator.
 */
#include "OctetsAuHasard.h"

#include "TFiche.h"

namespace {

int Entre(std::mt19937 &hasard, int min, int max)
{
    return std::uniform_int_distribution<int>(min, max)(hasard);
}

qsizetype Taille(std::mt19937 &hasard)
{
    if (Entre(hasard, 0, 1) == 0)
        return Entre(hasard, 0, 8 * TailleFiche);
    // Zero records less 3 bytes would be negative, hence the floor; two records less 3 give 2557
    // bytes.
    return std::max(0, Entre(hasard, 0, 8) * TailleFiche + Entre(hasard, -3, 3));
}

}

QByteArray OctetsAuHasard(std::mt19937 &hasard)
{
    QByteArray octets(Taille(hasard), Qt::Uninitialized);
    for (char &octet : octets)
        octet = static_cast<char>(Entre(hasard, 0, 255));
    if (Entre(hasard, 0, 1) == 0)
        return octets;
    static constexpr int Longueurs[] = {0, 1, 254, 255};
    for (qsizetype champ = 0; champ < octets.size(); champ += 256)
        if (Entre(hasard, 0, 1) == 0)
            octets[champ] = static_cast<char>(Longueurs[Entre(hasard, 0, 3)]);
    return octets;
}
