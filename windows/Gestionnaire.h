#pragma once

#include "MessageErreur.h"

#include <QString>

#include <functional>

class QWidget;

// Runs one event handler. An error that leaves it is shown in the standard
// error box, over fenetre, and goes no further: Qt's event loop must never
// see an exception. Returns true when the handler ran to its end.
bool LancerGestionnaire(QWidget *fenetre, const std::function<void()> &gestionnaire);
