#pragma once

#include <QString>

#include <sys/stat.h>

// Where a path really leads, for a logbook that may sit behind a symbolic
// link (kept on another drive, or in a synced folder).
namespace CheminReel {

// True when the path goes through a symbolic link whose target does not
// exist: the drive or share it points to is not mounted.
bool LienCasse(const QString &chemin);

// Walks up from partie to the deepest part of the path that exists, and
// leaves it in partie with its status in etat (of a link itself when
// lienCommeTel). Returns 0, or the errno that stopped the walk (ENOENT
// when nothing of the path exists).
int PartieExistante(QString &partie, struct stat &etat, bool lienCommeTel);

// The file that a save at chemin replaces: the link's target for a link,
// as TIdentiteCarnet names it.
QString Cible(const QString &chemin);

}
