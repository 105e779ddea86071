#pragma once

#include <QString>
#include <QStringView>

#include "TexteErreurSysteme.h"

// Texts of gravolin-carnet's messages (a failed system call's are
// TexteErreurSysteme's, shared with the window).
namespace MessagesSysteme {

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
