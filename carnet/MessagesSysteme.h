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

// texte with each control character shown as \x.. : a byte read from a
// file or a name never reaches the terminal as an order, nor hides what
// follows it.
QString Lisible(QStringView texte);

// A path, a column's name or a text as the user reads it, between « »,
// made Lisible.
QString Cite(QStringView texte);

// A count as French writes it: « 60 007 » (a narrow no-break space).
QString Nombre(qint64 nombre);

// « 1 fiche », « 2 fiches » (and « 0 fiche », as French says it).
QString Fiches(qsizetype nombre);

}
