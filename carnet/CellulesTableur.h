#pragma once

#include "TFiche.h"

#include <QString>
#include <QStringList>

#include <array>

// The logbook as the cells of a spreadsheet: what both file formats share.
namespace CellulesTableur {

// The « Fiche » column, then the five fields.
inline constexpr int NombreColonnes = 6;
QString NomColonne(int colonne);

// The text of a field as a cell holds it: each line break (CR LF, or CR or
// LF alone) one LF, and each character XML cannot carry (NUL, the other
// control characters but the tab) U+FFFD, which the import then refuses
// rather than take it for text.
QString Texte(const TChaine255 &champ);

// What of a field a spreadsheet cannot give back as it is, or "".
QString Probleme(const TChaine255 &champ, bool plusieursLignes);

// What the first reading of the logbook learns before the sheet is
// written: the width of each column, in characters, and what cannot be
// written as it is (the first few, named by entry and field).
struct TApercu {
    std::array<int, NombreColonnes> Largeurs{};
    qint64 Fiches = 0;
    QStringList Avertissements;
};
TApercu Apercevoir(const QString &carnet);

// Column letters as spreadsheets name them: 0 is A, 26 is AA.
QString Lettres(qint64 colonne);

}
