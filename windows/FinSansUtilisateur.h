#pragma once

class TTableFiches;

// The open logbook, kept when the program ends with nobody there to answer
// a box (a signal, the end of the desktop session, a lost display): stores
// the shown entry and saves, as "&Quitter" does. When that fails, the
// recovery copy is written instead, and both are told in French on stderr;
// no box is ever shown. Touches no display: the fields' text is read from
// memory. Returns true when the logbook was saved.
bool EnregistrerSansUtilisateur(TTableFiches &fiches);
