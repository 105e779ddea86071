#pragma once

class QCoreApplication;

// SIGTERM and SIGHUP (a session that ends without asking the program, a
// closed terminal, a service manager) ask the program to end as a desktop
// would: the windows are closed, so the open logbook is saved first.
void TerminerSurSignal(QCoreApplication &application);
