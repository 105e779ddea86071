/*
 * Checks blocks of bytes for well-formed UTF-8, and turns a byte offset into a line and column.
 * Lire passes each block to Examiner, which holds back a sequence cut by the block's end and joins
 * it to the next one; Finir judges what is still held, so the answers are final only after it. The
 * scan goes on past the first invalid byte, because the multibyte and Windows-1252 answers depend
 * on the whole input. PositionDans uses none of that state and rereads the source from its start.
 */
#include "ExamenUtf8.h"

#include "ERefusCarnet.h"

#include <QIODevice>

#include <algorithm>
#include <vector>

namespace {

bool Suite(std::uint8_t octet)
{
    return (octet & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at octets (RFC 3629: no
// overlong form, no surrogate, nothing past U+10FFFF); 0 when there is
// none, -1 when the bytes end before it can be told.
int Sequence(const std::uint8_t *octets, qsizetype reste)
{
    const std::uint8_t tete = octets[0];
    int longueur = 0;
    // Only the second byte needs a narrower range: after E0 or F0 a lower value would be overlong,
    // after ED a higher one would be a surrogate, and after F4 it would pass U+10FFFF.
    std::uint8_t min = 0x80, max = 0xBF; // range of the second byte
    if (tete >= 0xC2 && tete <= 0xDF)
        longueur = 2;
    else if (tete >= 0xE0 && tete <= 0xEF) {
        longueur = 3;
        if (tete == 0xE0)
            min = 0xA0;
        else if (tete == 0xED)
            max = 0x9F;
    } else if (tete >= 0xF0 && tete <= 0xF4) {
        longueur = 4;
        if (tete == 0xF0)
            min = 0x90;
        else if (tete == 0xF4)
            max = 0x8F;
    } else
        return 0;
    for (int k = 1; k < longueur; ++k) {
        // The bytes present are judged before running out counts, so E2 28 gives 0 even at the end
        // of a block, and only a valid beginning such as E2 82 gives -1.
        if (k >= reste)
            return -1;
        const std::uint8_t octet = octets[k];
        if (k == 1 ? (octet < min || octet > max) : !Suite(octet))
            return 0;
    }
    return longueur;
}

bool DansWindows1252(std::uint8_t octet)
{
    return octet != 0x81 && octet != 0x8D && octet != 0x8F && octet != 0x90 && octet != 0x9D;
}

}

void TExamenUtf8::Invalide(qint64 position, std::uint8_t octet)
{
    if (PremierInvalide_ < 0) {
        PremierInvalide_ = position;
        OctetInvalide_ = octet;
    }
}

void TExamenUtf8::Examiner(const char *debut, qsizetype taille, bool fin)
{
    const auto *octets = reinterpret_cast<const std::uint8_t *>(debut);
    qsizetype i = 0;
    while (i < taille) {
        const std::uint8_t octet = octets[i];
        if (octet < 0x80) {
            ++i;
            continue;
        }
        const int longueur = Sequence(octets + i, taille - i);
        if (longueur > 0) {
            Multioctets_ = true;
            i += longueur;
            continue;
        }
        if (longueur < 0 && !fin) {
            // Kept for the next block, which may end the sequence.
            NombreReporte_ = taille - i;
            // At most three bytes remain here. Debut_ then moves to the first of them, which keeps
            // offsets right when the next examination starts with these bytes.
            std::copy(debut + i, debut + taille, Reporte_);
            Debut_ += i;
            return;
        }
        // This must precede Invalide, which sets PremierInvalide_: a cut at the end counts as
        // Coupe_ only when nothing earlier was invalid.
        if (longueur < 0 && PremierInvalide_ < 0)
            Coupe_ = true;
        Invalide(Debut_ + i, octet);
        Windows1252_ = Windows1252_ && DansWindows1252(octet);
        // Advancing by a single byte lets a valid character right after a stray lead byte still be
        // recognised.
        ++i;
    }
    NombreReporte_ = 0;
    Debut_ += taille;
}

void TExamenUtf8::Lire(QByteArrayView bloc)
{
    if (NombreReporte_ == 0) {
        Examiner(bloc.data(), bloc.size(), false);
        return;
    }
    Travail_.resize(0);
    Travail_.append(Reporte_, NombreReporte_);
    Travail_.append(bloc);
    Examiner(Travail_.constData(), Travail_.size(), false);
}

void TExamenUtf8::Finir()
{
    if (NombreReporte_ == 0)
        return;
    char reporte[4];
    const qsizetype taille = NombreReporte_;
    std::copy(Reporte_, Reporte_ + taille, reporte);
    Examiner(reporte, taille, true);
}

TPositionTexte PositionDans(QIODevice &source, qint64 position, bool utf8)
{
    if (!source.seek(0))
        throw ERefusCarnet(QStringLiteral("le fichier ne peut pas être relu depuis son début"));
    TPositionTexte ici;
    std::vector<char> bloc(std::size_t(64) << 10);
    bool apresCR = false;
    for (qint64 lus = 0; lus < position;) {
        const qint64 n = source.read(bloc.data(), std::min<qint64>(qint64(bloc.size()), position - lus));
        if (n <= 0)
            throw ERefusCarnet(QStringLiteral("le fichier ne peut pas être relu"));
        for (qint64 k = 0; k < n; ++k) {
            const auto octet = static_cast<std::uint8_t>(bloc[static_cast<std::size_t>(k)]);
            // The CR has already ended the line, so its LF adds nothing. apresCR outlives the
            // block, so a pair split between two reads still counts once.
            if (octet == '\n' && apresCR) {
                apresCR = false;
                continue;
            }
            apresCR = octet == '\r';
            if (octet == '\n' || octet == '\r') {
                ++ici.Ligne;
                ici.Colonne = 1;
            } else if (!utf8 || !Suite(octet)) {
                // In UTF-8, continuation bytes leave the column alone: C3 A9 moves it by one, not
                // two.
                ++ici.Colonne;
            }
        }
        lus += n;
    }
    return ici;
}
