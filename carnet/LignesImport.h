#pragma once

#include <QString>
#include <QStringList>

// The rows an import reads, whatever the file they come from (CSV, a
// spreadsheet): the first is the header.
class TLignesImport {
public:
    struct TLigne {
        int Ligne = 0; // where the row starts in the file, from 1
        qsizetype Nombre = 0; // fields used in Champs
        QStringList Champs;    // reused from row to row
        bool Blanche = false;  // an empty line: one empty field, not quoted
    };

    virtual ~TLignesImport() = default;

    // The next row; false at the end of the file.
    virtual bool Lire(TLigne &ligne) = 0;
    // About as many as the rows left to read, for a caller that makes a
    // table once at its size.
    virtual qsizetype LignesAuPlus() = 0;
    // The cells that were not text and were turned into text (a number, a
    // date), each named for the user, once all rows are read.
    virtual QStringList Conversions() const { return {}; }
};
