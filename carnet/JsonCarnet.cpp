/*
 * Writes entries as a JSON array, gathering the pieces in a TTampon that hands blocks to a flux.
 * The constructor opens the array and prepares the keys, each Ecrire adds a slice, and Terminer
 * must come last. Premiere_ lasts from slice to slice and decides where commas go.
 */
#include "JsonCarnet.h"

#include "LibellesChamps.h"
#include "OctetsUtf8.h"

#include <QString>

namespace JsonCarnet {

namespace {

// "\u00XX": the longest form a byte can take.
constexpr std::size_t PlusLongEchappement = 6;

char *EcrireTexte(char *place, const TChaine255 &champ, const std::array<OctetsUtf8::TSequence, 256> &utf8)
{
    static constexpr char Hexa[] = "0123456789abcdef";
    *place++ = '"';
    // Octets[0] holds the length; the text starts at index 1.
    for (int i = 1; i <= champ.Octets[0]; ++i) {
        const std::uint8_t octet = champ.Octets[static_cast<std::size_t>(i)];
        switch (octet) {
        case '"':
            *place++ = '\\';
            *place++ = '"';
            continue;
        case '\\':
            *place++ = '\\';
            *place++ = '\\';
            continue;
        case '\r':
            *place++ = '\\';
            *place++ = 'r';
            continue;
        case '\n':
            *place++ = '\\';
            *place++ = 'n';
            continue;
        case '\t':
            *place++ = '\\';
            *place++ = 't';
            continue;
        default:
            break;
        }
        if (octet < 0x20) {
            *place++ = '\\';
            *place++ = 'u';
            *place++ = '0';
            *place++ = '0';
            *place++ = Hexa[octet >> 4];
            *place++ = Hexa[octet & 0xf];
            continue;
        }
        const OctetsUtf8::TSequence &sequence = utf8[octet];
        for (std::uint8_t k = 0; k < sequence.Longueur; ++k)
            *place++ = sequence.Octets[k];
    }
    *place++ = '"';
    return place;
}

}

TEcrivain::TEcrivain(TFlux &flux)
    : Tampon_(flux)
{
    // The first key also opens the object, the others start with the comma. Names go in unescaped,
    // so they must hold no quote or backslash.
    for (std::size_t i = 0; i < LibellesChamps.size(); ++i)
        Cles_[i] = (QString::fromLatin1(i == 0 ? "\n    {\n        \"" : ",\n        \"") + LibellesChamps[i].Nom.toString()
                    + QStringLiteral("\": "))
                       .toUtf8();
    Tampon_.Ajouter("[");
}

void TEcrivain::Ecrire(std::span<const TFiche> fiches)
{
    const auto &utf8 = OctetsUtf8::VersUtf8();
    for (const TFiche &fiche : fiches) {
        if (!Premiere_)
            Tampon_.Ajouter(",");
        Premiere_ = false;
        for (std::size_t i = 0; i < LibellesChamps.size(); ++i) {
            Tampon_.Ajouter(Cles_[i]);
            // Room for two quotes and each byte at its longest, as EcrireTexte checks no bounds.
            // The key goes in before, since another call on Tampon_ could make this pointer stale.
            char *place = Tampon_.Place(2 + LongueurMaxTexte * PlusLongEchappement);
            Tampon_.Avancer(EcrireTexte(place, fiche.*LibellesChamps[i].Champ, utf8));
        }
        Tampon_.Ajouter("\n    }");
    }
}

void TEcrivain::Terminer()
{
    Tampon_.Ajouter(Premiere_ ? "]\n" : "\n]\n");
    // TTampon does not empty itself when destroyed; without this the last block would be lost.
    Tampon_.Vider();
}

void Ecrire(std::span<const TFiche> fiches, TFlux &flux)
{
    TEcrivain ecrivain(flux);
    ecrivain.Ecrire(fiches);
    ecrivain.Terminer();
}

QByteArray Ecrire(std::span<const TFiche> fiches)
{
    TFluxMemoire memoire;
    Ecrire(fiches, memoire);
    return memoire.Octets;
}

}
