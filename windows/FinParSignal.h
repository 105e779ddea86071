#pragma once

class QCoreApplication;

// SIGTERM, SIGHUP and SIGINT (a session or service manager that ends the
// program without asking, a closed terminal, Ctrl+C) end the event loop
// once, as QCoreApplication::exit(0) does: what the program does at
// aboutToQuit then runs, with nobody there to answer a box. More signals
// meanwhile change nothing, and the handler never blocks, whatever their
// number. A signal that comes more than a few seconds after the first,
// while the program still has not ended (a save that hangs), ends the
// process at once with a French line on stderr: nothing may keep the
// program from ending.
// SIGHUP and SIGINT stay ignored when the program was started with them
// ignored (nohup, a background job of a script).
// Called again after such an end (a test that runs the event loop again),
// it arms the signals anew.
void TerminerSurSignal(QCoreApplication &application);

// Once the program has kept what it had to on its way out: from then on
// these signals end the process at once, even if what is left of its
// ending hangs.
void SignauxFinImmediate();
