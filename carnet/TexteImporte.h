#pragma once

#include "TFiche.h"

#include <QString>
#include <QStringView>

// How a text read from a file goes into a field, as the window would store
// it: in a one-line field each line break becomes one space; in the
// results, each break is written CR LF when the text still fits that way,
// else kept as read.
namespace TexteImporte {

// Stores texte into champ; returns "" when done, else why the field cannot
// hold it (a character Windows-1252 lacks, or more than 255 bytes).
QString Stocker(QStringView texte, bool plusieursLignes, TChaine255 &champ);

// True when nouveau is what importing the export of ancien gives: the field
// was not changed on the way.
bool Inchange(const TChaine255 &ancien, const TChaine255 &nouveau, bool plusieursLignes);

}
