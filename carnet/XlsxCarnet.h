#pragma once

#include "FluxSortie.h"

#include <QString>
#include <QStringList>

// The logbook as an Office Open XML workbook (Excel's format).
namespace XlsxCarnet {

// The same sheet as OdsCarnet::Ecrire: strings written inline in each cell
// (a table of shared strings would hold the whole logbook), columns of
// number format 49 (Text), the header row frozen.
QStringList Ecrire(const QString &carnet, TFlux &flux);

}
