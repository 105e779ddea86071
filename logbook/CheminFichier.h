#pragma once

#include <QString>

// Where the logbook lives. There is one logbook and no setting to move it.
QString CheminFichier();

// An XDG base folder: the variable's value, or sousMaison under the home
// folder when it is empty or relative. The XDG rules ignore a relative
// value; Qt 6.4 takes it as it is, and the folder would move with the
// current one.
QString DossierXdg(const char *variable, const QString &sousMaison);
