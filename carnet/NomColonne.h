#pragma once

#include <QString>
#include <QStringView>

// How an import recognises a column by the name of its header.
namespace NomColonne {

// « Fiche »: the entry's number, written first by a spreadsheet export; no
// field of the logbook.
inline constexpr QStringView Fiche = u"Fiche";

// A header name as people and spreadsheets write it: any case, with or
// without accents, any apostrophe, spaces around or doubled. Two names
// name the same column when their keys are equal.
QString Cle(QStringView nom);

bool EstFiche(QStringView nom);

}
