#include "TexteAnsi.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdint>

namespace TexteAnsi {

namespace {

constexpr const char *Codage = "windows-1252";

// Qt's codec is the reference for the code page, but building one costs more
// than converting a whole field: its mapping is read once into two tables.
struct TTables {
    static constexpr std::int16_t Absent = -1;
    std::array<QChar, 256> Caracteres{};         // byte -> character
    std::array<std::int16_t, 0x10000> Octets{}; // UTF-16 unit -> byte, or Absent
    bool Completes = false;                      // one character per byte, all distinct
};

TTables Construire()
{
    TTables tables;
    tables.Octets.fill(TTables::Absent);
    std::array<char, 256> tous{};
    for (std::size_t octet = 0; octet < tous.size(); ++octet)
        tous[octet] = static_cast<char>(octet);
    QStringDecoder decodeur(Codage);
    const QString caracteres = decodeur.decode(QByteArrayView(tous.data(), qsizetype{256}));
    if (!decodeur.isValid() || decodeur.hasError() || caracteres.size() != 256)
        return tables;
    for (std::size_t octet = 0; octet < 256; ++octet) {
        const QChar c = caracteres[static_cast<qsizetype>(octet)];
        if (c.isSurrogate() || tables.Octets[c.unicode()] != TTables::Absent)
            return tables;
        tables.Caracteres[octet] = c;
        tables.Octets[c.unicode()] = static_cast<std::int16_t>(octet);
    }
    tables.Completes = true;
    return tables;
}

const TTables &Tables()
{
    static const TTables tables = Construire();
    return tables;
}

}

QByteArray VersOctets(QStringView texte)
{
    const TTables &tables = Tables();
    QByteArray octets(texte.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const std::int16_t octet = tables.Octets[texte[i].unicode()];
        // What stands in for a missing character is Qt's business.
        if (octet == TTables::Absent)
            return QStringEncoder(Codage).encode(texte);
        octets[i] = static_cast<char>(octet);
    }
    return octets;
}

QString VersTexte(QByteArrayView octets)
{
    const TTables &tables = Tables();
    if (!tables.Completes)
        return QStringDecoder(Codage).decode(octets);
    QString texte(octets.size(), Qt::Uninitialized);
    std::transform(octets.begin(), octets.end(), texte.begin(),
                   [&tables](char octet) { return tables.Caracteres[static_cast<std::uint8_t>(octet)]; });
    return texte;
}

// A lone high surrogate at the end is refused too, where Qt's encoder keeps
// it waiting for its pair and reports no error.
bool Representable(QStringView texte)
{
    const TTables &tables = Tables();
    return tables.Completes && std::all_of(texte.begin(), texte.end(), [&tables](QChar c) {
        return tables.Octets[c.unicode()] != TTables::Absent;
    });
}

const std::array<std::int16_t, 0x10000> &OctetsParCaractere()
{
    if (Tables().Completes)
        return Tables().Octets;
    static const std::array<std::int16_t, 0x10000> aucun = [] {
        std::array<std::int16_t, 0x10000> octets{};
        octets.fill(TTables::Absent);
        return octets;
    }();
    return aucun;
}

std::optional<char32_t> PremierAbsent(QStringView texte)
{
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const bool paire = texte[i].isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate();
        const qsizetype longueur = paire ? 2 : 1;
        if (!Representable(texte.mid(i, longueur)))
            return paire ? QChar::surrogateToUcs4(texte[i], texte[i + 1]) : texte[i].unicode();
        i += longueur - 1;
    }
    return std::nullopt;
}

bool CodageDisponible()
{
    return CodageDisponible(Codage) && Tables().Completes;
}

bool CodageDisponible(const char *nom)
{
    return QStringEncoder(nom).isValid() && QStringDecoder(nom).isValid();
}

}
