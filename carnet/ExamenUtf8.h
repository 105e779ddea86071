#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// Tells, a block at a time, whether bytes are UTF-8, and if not, whether
// they can only be Windows-1252: a file that holds one well-formed UTF-8
// sequence of two bytes or more was written in UTF-8, and any other byte
// above 127 in it is damage, not a Windows-1252 letter.
class TExamenUtf8 {
public:
    // The next bytes of the file.
    void Lire(QByteArrayView bloc);
    // The end of the file: a sequence left open there is a file cut short.
    void Finir();

    bool Valide() const { return PremierInvalide_ < 0; }
    // Where the first byte that is not UTF-8 lies, from 0.
    qint64 PremierInvalide() const { return PremierInvalide_; }
    std::uint8_t OctetInvalide() const { return OctetInvalide_; }
    // The only fault is a last character cut short.
    bool Coupe() const { return Coupe_; }
    bool Multioctets() const { return Multioctets_; }
    // Every byte has a meaning in Windows-1252 (five have none).
    bool Windows1252() const { return Windows1252_; }

private:
    void Examiner(const char *octets, qsizetype taille, bool fin);
    void Invalide(qint64 position, std::uint8_t octet);

    char Reporte_[4] = {}; // a sequence cut by the end of a block
    qsizetype NombreReporte_ = 0;
    QByteArray Travail_;   // that sequence and the next block
    qint64 Debut_ = 0;     // the file's offset of what is examined
    qint64 PremierInvalide_ = -1;
    std::uint8_t OctetInvalide_ = 0;
    bool Coupe_ = false;
    bool Multioctets_ = false;
    bool Windows1252_ = true;
};

// Line and column, from 1, of the byte at position in a file being read as
// UTF-8 or Windows-1252 (a column is a character). Lines end at CR LF, LF
// or a lone CR, as an editor shows them.
class QIODevice;
struct TPositionTexte {
    qint64 Ligne = 1;
    qint64 Colonne = 1;
};
// Reads source from its start up to position; throws ERefusCarnet when it
// cannot.
TPositionTexte PositionDans(QIODevice &source, qint64 position, bool utf8);
