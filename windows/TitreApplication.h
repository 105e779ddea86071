#pragma once

#include <QString>

// The program's title, as a classic Windows program gets it when it sets
// none: the executable's file name without folder and extension, first
// character as it is and the rest in lower case. It is the caption of the
// error box.
QString TitreApplication(const QString &cheminExecutable);

// The title of the running program.
QString TitreApplication();
