#include "OctetsUtf8.h"

#include "TexteAnsi.h"

#include <QByteArray>
#include <QString>

namespace OctetsUtf8 {

namespace {

struct TTables {
    std::array<TSequence, 256> Utf8{};
    std::array<std::int16_t, 0x10000> Octets{};
};

TTables Construire()
{
    TTables tables;
    tables.Octets.fill(-1);
    for (int octet = 0; octet < 256; ++octet) {
        const char brut = static_cast<char>(octet);
        const QString caractere = TexteAnsi::VersTexte(QByteArrayView(&brut, 1));
        const QByteArray utf8 = caractere.toUtf8();
        TSequence &sequence = tables.Utf8[static_cast<std::size_t>(octet)];
        sequence.Longueur = static_cast<std::uint8_t>(std::min<qsizetype>(utf8.size(), 3));
        std::copy_n(utf8.constData(), sequence.Longueur, sequence.Octets.begin());
        if (caractere.size() == 1 && TexteAnsi::Representable(caractere))
            tables.Octets[caractere[0].unicode()] = static_cast<std::int16_t>(octet);
    }
    return tables;
}

const TTables &Tables()
{
    static const TTables tables = Construire();
    return tables;
}

}

const std::array<TSequence, 256> &VersUtf8()
{
    return Tables().Utf8;
}

const std::array<std::int16_t, 0x10000> &VersOctets()
{
    return Tables().Octets;
}

}
