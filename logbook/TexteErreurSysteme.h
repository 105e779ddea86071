#pragma once

#include <QString>

class EInOutError;

// A failed file operation in French, for every message of the program: the
// command's sentences, the window's explanations, the notices about the
// remembered logbooks. Never the C library's or Qt's English text.
QString TexteErreurSysteme(int numeroErreur);
QString TexteErreurSysteme(const EInOutError &erreur);
