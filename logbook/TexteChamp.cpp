/*
 * Converts between a length-prefixed byte field and the Unicode text of its control, with
 * TexteAnsi doing the character mapping. Line breaks are handled on the Unicode text, while the
 * 255-byte limit applies to the converted bytes. Nothing is kept between calls.
 */
#include "TexteChamp.h"

#include "TexteAnsi.h"

#include <QList>

#include <algorithm>

namespace TexteChamp {

QString Lire(const TChaine255 &champ)
{
    const auto *texte = reinterpret_cast<const char *>(champ.Octets.data() + 1);
    // Byte 0 holds the length, so the zeros that pad the field are not read as text, and a length
    // of 0 gives an empty string.
    return TexteAnsi::VersTexte(QByteArrayView(texte, champ.Octets[0]));
}

void Ecrire(TChaine255 &champ, const QString &texte)
{
    // Cutting before the length is stored keeps it within one byte: 256 would wrap to 0 and the
    // field would read back empty.
    const QByteArray octets = Couper(TexteAnsi::VersOctets(texte));
    champ.Octets[0] = static_cast<std::uint8_t>(octets.size());
    const auto fin = std::copy(octets.cbegin(), octets.cend(), champ.Octets.begin() + 1);
    std::fill(fin, champ.Octets.end(), std::uint8_t{0});
}

QByteArray Couper(QByteArray octets)
{
    if (octets.size() <= LongueurMaxTexte)
        return octets;
    // At least 256 bytes are present here, so index 255 can be read. With CR at 254 and LF at 255,
    // 254 bytes are kept.
    const bool coupeUnSautDeLigne = octets[LongueurMaxTexte - 1] == '\r' && octets[LongueurMaxTexte] == '\n';
    octets.truncate(coupeUnSautDeLigne ? LongueurMaxTexte - 1 : LongueurMaxTexte);
    return octets;
}

bool EstSautDeLigne(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator
        || c == QChar::LineSeparator;
}

namespace {

// texte with its k-th line break (CR LF counting as one) written as saut(k).
template <class TSaut>
QString SautsEcrits(QStringView texte, TSaut saut)
{
    QString resultat;
    resultat.reserve(texte.size());
    qsizetype k = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (!EstSautDeLigne(texte[i])) {
            resultat += texte[i];
            continue;
        }
        // Skipping the LF keeps k in step with Sauts(), which pairs CR LF the same way.
        if (texte[i] == QLatin1Char('\r') && i + 1 < texte.size() && texte[i + 1] == QLatin1Char('\n'))
            ++i;
        resultat += saut(k++);
    }
    return resultat;
}

}

QString AvecSautsCRLF(QStringView texte)
{
    return SautsEcrits(texte, [](qsizetype) { return QStringView(u"\r\n"); });
}

bool Tient(QStringView texte)
{
    // Representable() comes first because VersOctets() also returns bytes for text it cannot map
    // exactly.
    return TexteAnsi::Representable(texte) && TexteAnsi::VersOctets(texte).size() <= LongueurMaxTexte;
}

namespace {

// The line breaks of texte in order, each as written (CR LF counts as one).
QList<QStringView> Sauts(QStringView texte)
{
    QList<QStringView> sauts;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (!EstSautDeLigne(texte[i]))
            continue;
        const bool crlf = texte[i] == QLatin1Char('\r') && i + 1 < texte.size() && texte[i + 1] == QLatin1Char('\n');
        // A view into texte, not a copy: the caller's text must outlive the list.
        sauts.push_back(texte.sliced(i, crlf ? 2 : 1));
        if (crlf)
            ++i;
    }
    return sauts;
}

}

QString SurUneLigne(QStringView texte)
{
    return SautsEcrits(texte, [](qsizetype) { return QStringView(u" "); });
}

QString SautsQuiTiennent(QStringView texte, QStringView lu)
{
    if (Tient(texte))
        return texte.toString();
    // For example, 250 one-byte characters and three CR LF take 256 bytes; with the lone LF of lu
    // they take 253.
    const QList<QStringView> commeLus = Sauts(lu);
    // With no break to copy, the index below would be -1.
    if (commeLus.isEmpty())
        return texte.toString();
    // The k-th break as the k-th break read; those added since as the last.
    return SautsEcrits(texte, [&commeLus](qsizetype k) { return commeLus[std::min(k, commeLus.size() - 1)]; });
}

}
