#pragma once

#include <QStringList>

// Runs a command of the system (cp, touch...) and returns its exit status,
// or -1. Without QProcess, whose wait Valgrind reports as an error.
int ExecuterCommande(const QStringList &arguments);
