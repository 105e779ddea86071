#pragma once

#include <functional>

// Runs travail once the program's first window has been painted, back in
// the event loop: start-up work that the first window does not need waits
// until the user sees it.
void ApresPremierAffichage(std::function<void()> travail);
