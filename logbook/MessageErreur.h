#pragma once

#include <QString>

// What the user reads for the error being handled, in the words of the
// error box: the run-time library's own for a file error or exhausted
// memory, the program's for a logbook changed elsewhere, and never a
// library's internal text. Only inside a catch.
QString MessageErreurEnCours();
