#pragma once

#include <QString>

#include <ctime>

// Names of the files the program keeps beside the logbook and in its state
// folder: the radical that says whose file it is, then the local time,
// "peche.adr.AAAA-MM-JJ-HHMMSS.adr". Made with the C library alone, so
// that they still work in an exit handler, after Qt's own statics are gone.
namespace NomsHorodates {

// "AAAA-MM-JJ-HHMMSS" for quand, in local time.
QString Horodatage(std::time_t quand);

// radical + "AAAA-MM-JJ-HHMMSS.adr", or with "-rang" before ".adr" from rang 2.
QString NomHorodate(const QString &radical, std::time_t quand, int rang);

}
