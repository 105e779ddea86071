/*
 * Builds, on the first call, a table giving the UTF-8 form of each of the 256 byte values, then
 * returns that same table.
 */
#include "OctetsUtf8.h"

#include "TexteAnsi.h"

#include <QByteArray>
#include <QString>

namespace OctetsUtf8 {

namespace {

std::array<TSequence, 256> Construire()
{
    std::array<TSequence, 256> sequences{};
    for (int octet = 0; octet < 256; ++octet) {
        const char brut = static_cast<char>(octet);
        const QByteArray utf8 = TexteAnsi::VersTexte(QByteArrayView(&brut, 1)).toUtf8();
        TSequence &sequence = sequences[static_cast<std::size_t>(octet)];
        // Held to 3, the size of Octets. The euro sign, 0x80 in Windows-1252, needs all three: E2
        // 82 AC.
        sequence.Longueur = static_cast<std::uint8_t>(std::min<qsizetype>(utf8.size(), 3));
        std::copy_n(utf8.constData(), sequence.Longueur, sequence.Octets.begin());
    }
    return sequences;
}

}

const std::array<TSequence, 256> &VersUtf8()
{
    static const std::array<TSequence, 256> sequences = Construire();
    return sequences;
}

}
