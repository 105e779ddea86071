#pragma once

#include "LignesImport.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

class QIODevice;
class TExamenUtf8;

// Reads the rows of a CSV file as spreadsheets write it, a block at a time:
// however large the file, only a megabyte of it and the row being read are
// in memory.
// - Encoding: UTF-8 with or without its byte-order mark, UTF-16 LE or BE
//   with one; without a mark, a file that is not UTF-8 and holds no UTF-8
//   sequence at all is read as Windows-1252 (what Excel and LibreOffice
//   write in French by default). Anything else, or a file cut inside a
//   character, is refused where it goes wrong: read, it would garble.
// - Separator: a "sep=X" first line (Excel), else whichever of ";", "," and
//   tab the first line holds most.
// - Fields as RFC 4180 quotes them; CR LF, LF or a lone CR end a row.
//   Blank lines are skipped.
// The source must allow going back to its start (a file): it is read once
// to choose the encoding, then again for the rows. Throws ERefusCarnet.
class TLecteurCsv : public TLignesImport {
public:
    enum TCodage { Utf8, Utf16LE, Utf16BE, Windows1252 };

    explicit TLecteurCsv(QIODevice &source);

    TCodage Codage() const { return Codage_; }
    // About as many as the rows left to read, for a caller that makes a
    // table once at its size: a reading of the whole file of its own. A
    // quote inside an unquoted field (a"b) is counted as opening one, so a
    // file with such fields may have more rows than this.
    qsizetype LignesAuPlus() override;

    // The next row; false at the end of the file.
    bool Lire(TLigne &ligne) override;

private:
    void Analyser();
    [[noreturn]] void RefuserCodage(const TExamenUtf8 &examen, bool marque);
    [[noreturn]] void Refuser(int ligne, qsizetype champ, const QString &raison) const;
    void Decoder(const char *octets, qsizetype taille, QString &texte);
    bool Remplir();
    void ChoisirSeparateur();
    // One row from Position_, or nothing when the buffer ends before it.
    std::optional<bool> EssayerLigne(TLigne &ligne);

    QIODevice &Source_;
    TCodage Codage_ = Utf8;
    std::optional<QStringDecoder> Decodeur_;
    QChar Separateur_ = u';';

    QByteArray Bloc_;
    QString Tampon_;
    qsizetype Position_ = 0;
    bool Fini_ = false; // nothing more to read from the source
    int Ligne_ = 1;
    QStringList EnTete_; // the first row, to name fields in messages
};
