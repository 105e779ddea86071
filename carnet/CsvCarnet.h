#pragma once

#include "TFiche.h"

#include <QByteArray>
#include <QChar>
#include <QStringList>

#include <span>
#include <vector>

// The logbook as a spreadsheet reads and writes it (RFC 4180).
namespace CsvCarnet {

// UTF-8 with a byte-order mark, a header row, CR LF between rows; texts as
// the window shows them, their line breaks kept as stored.
QByteArray Ecrire(std::span<const TFiche> fiches, QChar separateur);

struct TLigneCsv {
    int Ligne; // where the row starts in the file, from 1
    QStringList Champs;
};

// The rows after the header, fields unquoted. Takes comma or semicolon
// (whichever the header uses), CR LF or LF, with or without the byte-order
// mark; blank lines are skipped. Throws ERefusCarnet on a file that is not
// UTF-8, a missing header or a broken quote.
std::vector<TLigneCsv> Lire(const QByteArray &octets);

}
