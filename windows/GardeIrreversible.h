#pragma once

#include <QList>

class QAbstractButton;
class QMessageBox;

// An answer that cannot be undone (deleting a recovery copy, starting an
// empty logbook, opening past a lock, dropping what was typed) kept out of
// reach of an angler who was typing as the box appeared: its letter alone
// presses nothing (it beeps), and for a moment after the box shows the
// button takes neither a key nor a click. Then Alt+letter, a click, or Tab
// and Space press it.
void GarderIrreversibles(QMessageBox &boite, const QList<QAbstractButton *> &irreversibles);

// How long after the box shows such a button waits: the time to see the
// box and stop typing, as browsers wait before a download's « OK ».
inline constexpr int DelaiIrreversibleMs = 1000;
