#pragma once

#include <cstddef>

// Out of memory on demand. Linking this replaces operator new for the
// whole test program: once armed, the next allocation of at least taille
// bytes throws std::bad_alloc, as when the system has no more to give,
// and the next ones succeed again.
void EchouerProchaineAllocation(std::size_t taille);

// True while an armed failure has not happened yet.
bool EchecAllocationEnAttente();

// False when something else (valgrind) took operator new over, so that no
// failure can be made.
bool EchecAllocationPossible();
