#pragma once

class TForm1;
class TForm2;

// How the logbook window opens, when the welcome window asks for it: the
// lock first, then the load, then what the user must know before typing.

// Takes the logbook for this copy of the program. When another copy has it
// open, says by whom and since when, and what to do; over the welcome
// window. False when the user stays there.
bool ReserverLeCarnet(TForm1 &accueil, TForm2 &carnet);

// Loads the logbook into its window, on screen. Then, in this order: a
// logbook that existed and is missing is not taken for an empty one (the
// user chooses); bytes after the last whole record are kept, and said; a
// logbook that cannot be saved is said, its fields read-only; a recovery
// copy of this logbook is offered back. A load that fails shows the error
// box and read-only fields. False when the user chose not to open it.
bool ChargerLeCarnet(TForm2 &carnet);
