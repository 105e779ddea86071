#pragma once

#include <QDateTime>
#include <QString>

// The versions a save replaces, kept in sauvegardes/ beside the logbook as
// "peche-AAAA-MM-JJ-HHMMSS.adr" (the logbook's own name, the local time of
// the save, "-2", "-3"... when several fall in one second). Restoring one is
// copying it over the logbook. A backup is a bonus: nothing here ever fails
// or delays a save.
namespace SauvegardesCarnet {

inline constexpr int NombreGardees = 10;

QString Dossier(const QString &carnet);

// Keeps the logbook at carnet, about to be replaced: a hard link where the
// file system allows it (no copy, no time), else a copy. Returns the
// backup's path, or "" when none could be made.
QString Ajouter(const QString &carnet, const QDateTime &quand) noexcept;

// Removes all but the NombreGardees newest backups of that logbook; files of
// other names in the folder are left alone.
void Elaguer(const QString &carnet) noexcept;

}
