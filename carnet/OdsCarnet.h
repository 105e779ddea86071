#pragma once

#include "FluxSortie.h"

#include <QString>
#include <QStringList>

// The logbook as an OpenDocument spreadsheet (LibreOffice's own format).
namespace OdsCarnet {

// One sheet « Carnet »: the header row, frozen, then a row per entry, the
// « Fiche » column (1 to N) first; every cell a string in columns whose
// format is Text, so that neither what is written nor what the angler types
// there later becomes a number, a date or a formula. The logbook is read
// twice, a slice at a time, and never held whole. Returns what cannot be
// written as it is (see CellulesTableur::Probleme). Throws ERefusCarnet.
QStringList Ecrire(const QString &carnet, TFlux &flux);

}
