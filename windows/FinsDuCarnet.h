#pragma once

// How the logbook is left, and how the program ends: every way, in one place.
//
// Trigger                          Path                                   Saved                        Errors go to
// -------------------------------  -------------------------------------  ---------------------------  ------------------------------
// "&Quitter" of the logbook        QuitterLeCarnet(AvecUtilisateur)       the logbook; when that       the run-time library's English
// window, Alt+Q, its frame's close                                        fails, a recovery copy       box, then a French question:
//                                                                                                      « Réessayer » or leave
// the logbook changed by another   the same, through the changed-         mine (theirs kept in         the question: « Enregistrer ma
// program since it was loaded      elsewhere question                     sauvegardes/), or mine as a  version », « Quitter sans
//                                                                         recovery copy, or nothing    enregistrer », « Annuler »
//                                                                         (stays in the window)
// end of the desktop session,      commitDataRequest →                    as "&Quitter"; staying       boxes, as "&Quitter"
// the user there to answer         QuitterLeCarnet(AvecUtilisateur)       refuses the session's end,
//                                                                         once
// end of the session without       commitDataRequest →                    the logbook, else a          standard error, in French
// interaction                      QuitterLeCarnet(SansUtilisateur)       recovery copy; never over
//                                                                         another program's version
// SIGTERM, SIGHUP, SIGINT          FinParSignal: the loop ends (exit 0)   as above                     standard error
//                                  → aboutToQuit → SansUtilisateur
// QCoreApplication::quit(), the    the loop ends at once, no window is    as above                     standard error
// session manager's "die"          asked to close → aboutToQuit →
//                                  SansUtilisateur
// the display is lost (X server    Qt calls exit(1) from its loop:        as above, drawing nothing;   standard error; when it is
// gone, ssh -X cut)                FinEcranPerdu runs SansUtilisateur     the copy's name has its      closed, a dead pipe or full,
//                                  from exit()'s handlers                 date all the same            the write fails and is ignored
// the welcome window's "&Quitter"  exit(0) at once                        nothing: no logbook is open  —
// or its frame's close
// a signal more than 3 s after     FinParSignal ends the process at once  nothing more                 one line on standard error
// the first (a save that hangs)
// SIGPIPE, SIGXFSZ (a closed       ignored: the write fails (EPIPE,       by the path of what was      that path's own
// reader, a file-size limit)       EFBIG) and goes through the paths      being done
//                                  above, never kills the program
// SIGKILL, a power cut             nothing runs                           the last save, whole: a      —
//                                                                         save is one rename
//
// So, when the display is lost: the shown entry is stored and the logbook
// saved as "&Quitter" would, with no box; if that cannot be done (or
// another program changed the file), everything typed is written as a
// recovery copy, offered back at the next opening, and standard error says
// where.

class QApplication;
class TForm1;
class TForm2;

enum class TModeDepart {
    // Someone can answer a box: a failed save asks what to do.
    AvecUtilisateur,
    // Nobody will answer: keep what can be kept, say it on standard error.
    SansUtilisateur,
};

// The one decision to leave the logbook window: stores the shown entry and
// saves it, as described above. Returns true when the logbook has been left
// (the lock given back, CarnetQuitte emitted); false when the user stays
// in it, or at once when called again from one of its own boxes (a
// session's end): the box is answered first. Does nothing but return true
// when the window is not open.
bool QuitterLeCarnet(TForm2 &carnet, TModeDepart mode);

// Before anything else in main: standard input, output and error opened on
// /dev/null where they are closed (a file the program opens must never
// become "standard error"), and SIGPIPE and SIGXFSZ ignored.
void ProtegerLesEntreesSorties();

// Ties every trigger of the table to its path, for the windows given; for
// the life of the windows (TFenetresProgramme calls it once).
void BrancherLesFins(QApplication &application, TForm1 &accueil, TForm2 &carnet);

// Undoes the lost-display path, as the windows go.
void DebrancherLesFins();
