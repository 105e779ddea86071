#pragma once

#include "LignesImport.h"

#include <QIODevice>
#include <QString>

#include <memory>

// The rows of a spreadsheet file, for the import: the first sheet of an
// OpenDocument (.ods) or Office Open XML (.xlsx) workbook, read as it is
// unpacked, never whole.
// - A string cell is taken as it is; a cell that holds something else
//   because the angler typed it in spite of the Text format is turned into
//   text and named in Conversions(): a number in its shortest decimal form
//   (decimal comma), a date as JJ/MM/AAAA, a time as HH:MM:SS, a logical
//   value as VRAI or FAUX.
// - A formula, an error value or a second sheet is refused with its place.
// - Empty rows are skipped, rows shorter than the header are filled with
//   empty cells, and repeated rows and cells are repeated.
// Throws ERefusCarnet.
namespace LecteurTableur {

// True when source holds a zip archive (both formats are), read from its
// start; the position is put back.
bool EstArchive(QIODevice &source);

// The reader of the workbook in source, which must stay open and must allow
// going back (a file). nom names the file in messages.
std::unique_ptr<TLignesImport> Ouvrir(QIODevice &source, const QString &nom);

}
