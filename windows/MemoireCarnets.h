#pragma once

#include <QString>

class QWidget;

// Once per run of the program, over fenetre: the list of the logbooks
// already seen cannot be read or kept up to date (where, why), so a missing
// logbook is asked about rather than taken for a new one. Nothing when the
// list works.
void DireMemoireEnPanne(QWidget *fenetre);
// The same notice's text, counted as told, for a box that tells more; ""
// when there is nothing to tell.
QString AvisMemoireEnPanne();
