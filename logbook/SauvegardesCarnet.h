#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <ctime>

// The versions a save replaces, kept in sauvegardes/ beside the logbook as
// "peche.adr.000123.AAAA-MM-JJ-HHMMSS.<digest>.adr": the logbook's full
// name, a number that only grows (the order, whatever the clock does), the
// local time of the save for the reader, and the XXH3-128 digest of its
// bytes in hexadecimal when the save knew it (names without it, as
// earlier versions wrote them, stay backups). Restoring one is copying it over
// the logbook. A backup is a bonus: nothing here ever fails or delays a
// save.
//
// Earlier versions named them after the stem, "peche-000123-….adr", which
// "peche.adr" and "peche.bak" shared. Such a backup belongs to the
// logbook that is alone with its stem in its folder; when there are
// several, it is listed for each as of an unknown logbook, and never
// removed.
namespace SauvegardesCarnet {

inline constexpr int NombreGardees = 10;

struct TSauvegarde {
    QString Chemin;
    QString Numero; // its digits, without leading zeros: of any length
    QDateTime Quand; // from the name: local time as it was then
    std::int64_t Taille = 0;
    bool CarnetInconnu = false; // an old name that several logbooks share
};

QString Dossier(const QString &carnet);

// The backups of that logbook, newest (highest number) first; files of
// other names in the folder are not backups.
QList<TSauvegarde> Lister(const QString &carnet);

// Keeps the logbook at carnet, about to be replaced: a hard link where the
// file system allows it (no copy, no time, the logbook's own permissions),
// else a private copy. A backup that is already this very file (a save
// that failed after keeping it), or whose name gives condensat, the
// logbook's digest, and that holds those bytes (a version that came back
// as the logbook under another file), is not made twice: it becomes the
// newest. Returns the backup's path, or "" when none could be made.
QString Ajouter(const QString &carnet, std::time_t quand, const QByteArray &condensat = {}) noexcept;

// Keeps the logbook at carnet as it is now, for a command that must not
// replace it otherwise (a restore, a replacement by import). A backup that
// already holds the same bytes is not made twice: it becomes the newest.
// condensat: the logbook's digest, when known (else read when needed).
struct TGardee {
    QString Chemin;         // the backup that holds it; "" when none could be made
    bool Nouvelle = false;  // made now, a second name of the logbook
    int Erreur = 0;         // errno when none could be made
};
TGardee Garder(const QString &carnet, std::time_t quand, const QByteArray &condensat = {}) noexcept;

// Removes all but the NombreGardees backups of highest number; a file of
// any other name, or of an unknown logbook, is never touched. One that
// holds the logbook's bytes (condensat, its digest, when known) is not
// counted, and becomes the newest. False when one could not be removed.
bool Elaguer(const QString &carnet, const QByteArray &condensat = {}) noexcept;

}
