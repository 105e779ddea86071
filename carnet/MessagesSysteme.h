#pragma once

#include <QString>

class EInOutError;

// What a failed system call means, in French, for gravolin-carnet's
// messages (the core's errors keep the classic English texts of the
// window's error box).
namespace MessagesSysteme {

QString TexteErreur(int numeroErreur);
QString TexteErreur(const EInOutError &erreur);

// A path as the user reads it, between « ».
QString Cite(const QString &chemin);

}
