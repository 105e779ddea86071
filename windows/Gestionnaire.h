#pragma once

#include "MessageErreur.h"

#include <QString>

#include <functional>

class QWidget;

// Runs one event handler. An error that leaves it is shown in the standard
// error box, over fenetre, and goes no further: Qt's event loop must never
// see an exception. Returns true when the handler ran to its end.
bool LancerGestionnaire(QWidget *fenetre, const std::function<void()> &gestionnaire);

// Why a file operation failed, in French words for the angler, and what
// to do about it (a sentence without its full stop); only inside a catch.
struct TCause {
    QString Quoi;     // « le disque est plein »
    QString QueFaire; // « Libérez de la place sur le disque »
};
TCause CauseEnCours();
