#pragma once

#include <QString>

// Where a path really leads, for a logbook that may sit behind a symbolic
// link (kept on another drive, or in a synced folder).
namespace CheminReel {

// True when the path goes through a symbolic link whose target does not
// exist: the drive or share it points to is not mounted.
bool LienCasse(const QString &chemin);

// The file that a save at chemin replaces: the link's target for a link.
QString Cible(const QString &chemin);

}
