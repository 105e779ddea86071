#pragma once

#include <QString>
#include <QStringView>

class EInOutError;

// What a failed system call means, in French, for gravolin-carnet's
// messages (the core's errors keep the classic English texts of the
// window's error box).
namespace MessagesSysteme {

QString TexteErreur(int numeroErreur);
QString TexteErreur(const EInOutError &erreur);

// A path, a column's name or a text as the user reads it, between « ».
QString Cite(QStringView texte);

// « 1 fiche », « 2 fiches » (and « 0 fiche », as French says it).
QString Fiches(qsizetype nombre);

}
