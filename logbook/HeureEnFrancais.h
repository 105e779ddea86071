#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

// The one way the program writes a time of day in French: « 18 h 38 », the
// hour without a leading zero, no-break spaces so that a line never breaks
// inside it. Seconds only where two events of the same minute must be told
// apart, as in the lists of kept versions.
namespace HeureEnFrancais {

// « 18 h 38 »
QString Minute(const QTime &heure);

// « 18 h 38 min 12 s »
QString Seconde(const QTime &heure);

// « 05/01/2027 à 18 h 38 min 12 s »: a file kept, in the lists of kept
// versions and recovery copies.
QString DateEtSeconde(const QDateTime &quand);

}
