#pragma once

#include "FichierFiches.h"

#include <QByteArray>
#include <QString>

namespace ImportCarnet {

// One new entry per row of a CSV file, each field checked to be stored
// exactly. Throws ERefusCarnet naming the first row and field that the
// logbook cannot hold.
FichierFiches::TFiches FichesDepuisCsv(const QByteArray &csv);

// Appends the rows of csv to the logbook at chemin, after checking all of
// them; returns how many. Writes nothing when there is no row or when
// anything is refused.
qsizetype ImporterCsv(const QString &chemin, const QByteArray &csv);

}
