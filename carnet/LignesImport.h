#pragma once

#include "ERefusCarnet.h"

#include <QString>
#include <QStringList>

// A row the logbook cannot hold, the reader ready for the next one: the
// import says it with the file's other refused rows.
class ERefusLigne : public ERefusCarnet {
public:
    using ERefusCarnet::ERefusCarnet;
};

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

    // The next row; false at the end of the file. Throws ERefusLigne for
    // that row alone, ERefusCarnet when the file cannot be read further.
    virtual bool Lire(TLigne &ligne) = 0;
    // About as many as the rows left to read, for a caller that makes a
    // table once at its size.
    virtual qsizetype LignesAuPlus() = 0;
    // The cells that were not text and were turned into text (a number, a
    // date), each named for the user, once all rows are read.
    virtual QStringList Conversions() const { return {}; }
};
