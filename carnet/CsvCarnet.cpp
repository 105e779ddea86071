/*
 * Turns entries into CSV rows, converting each field's one-byte characters to UTF-8 directly in a
 * buffer that feeds the sink. The TEcrivain constructor writes the byte-order mark and header,
 * each Ecrire call appends rows in the same LibellesChamps order, and Terminer must come last
 * because it empties the buffer. The free functions run that whole sequence for one table.
 */
#include "CsvCarnet.h"

#include "LibellesChamps.h"
#include "OctetsUtf8.h"

#include <QString>
#include <QStringList>

namespace CsvCarnet {

namespace {

// Octets[0] holds the length, so the text runs from index 1 up to and including it; an empty field
// is left unquoted.
bool AProteger(const TChaine255 &champ)
{
    for (int i = 1; i <= champ.Octets[0]; ++i) {
        switch (champ.Octets[static_cast<std::size_t>(i)]) {
        case ',':
        case ';':
        case '\t':
        case '"':
        case '\r':
        case '\n':
            return true;
        default:
            break;
        }
    }
    return false;
}

char *EcrireChamp(char *place, const TChaine255 &champ, const std::array<OctetsUtf8::TSequence, 256> &utf8)
{
    const bool protege = AProteger(champ);
    if (protege)
        *place++ = '"';
    for (int i = 1; i <= champ.Octets[0]; ++i) {
        const std::uint8_t octet = champ.Octets[static_cast<std::size_t>(i)];
        if (octet < 0x80) {
            // A quote inside the text is doubled. AProteger has already answered true for such a
            // field, so a"b comes out as "a""b".
            if (octet == '"')
                *place++ = '"';
            *place++ = static_cast<char>(octet);
            continue;
        }
        const OctetsUtf8::TSequence &sequence = utf8[octet];
        for (std::uint8_t k = 0; k < sequence.Longueur; ++k)
            *place++ = sequence.Octets[k];
    }
    if (protege)
        *place++ = '"';
    return place;
}

}

TEcrivain::TEcrivain(QChar separateur, TFlux &flux)
    : Separateur_(separateur.toLatin1())
    , Tampon_(flux)
{
    QStringList noms;
    for (const TLibelleChamp &colonne : LibellesChamps)
        noms << colonne.Nom.toString();
    Tampon_.Ajouter((QChar(QChar::ByteOrderMark) + noms.join(separateur) + QStringLiteral("\r\n")).toUtf8());
}

void TEcrivain::Ecrire(std::span<const TFiche> fiches)
{
    const auto &utf8 = OctetsUtf8::VersUtf8();
    // Each of the five fields: 255 bytes of three UTF-8 bytes, or quotes doubled.
    constexpr std::size_t PlusLongueLigne = LibellesChamps.size() * (2 + 3 * LongueurMaxTexte + 1) + 2;
    for (const TFiche &fiche : fiches) {
        // Room for the longest possible row is taken up front because EcrireChamp checks no bound:
        // 5 × (2 + 3 × 255 + 1) + 2 = 3842 bytes. Avancer then tells the buffer where the row
        // really ended.
        char *place = Tampon_.Place(PlusLongueLigne);
        for (std::size_t i = 0; i < LibellesChamps.size(); ++i) {
            if (i > 0)
                *place++ = Separateur_;
            place = EcrireChamp(place, fiche.*LibellesChamps[i].Champ, utf8);
        }
        *place++ = '\r';
        *place++ = '\n';
        Tampon_.Avancer(place);
    }
}

void TEcrivain::Terminer()
{
    Tampon_.Vider();
}

void Ecrire(std::span<const TFiche> fiches, QChar separateur, TFlux &flux)
{
    TEcrivain ecrivain(separateur, flux);
    ecrivain.Ecrire(fiches);
    ecrivain.Terminer();
}

QByteArray Ecrire(std::span<const TFiche> fiches, QChar separateur)
{
    TFluxMemoire memoire;
    Ecrire(fiches, separateur, memoire);
    return memoire.Octets;
}

}
