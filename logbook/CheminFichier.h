#pragma once

#include <QString>

// Where the logbook lives. There is one logbook and no setting to move it.
QString CheminFichier();
