#include "FinEcranPerdu.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<void (*)()> Conserver{nullptr};

extern "C" void AuxFinDuProcessus()
{
    // Once: exit() may be called again from what it runs.
    if (void (*const conserver)() = Conserver.exchange(nullptr))
        conserver();
}

}

void ConserverSiEcranPerdu(void (*conserver)())
{
    // Registered late, once Qt's own start-up is done: exit() runs its
    // handlers in reverse order, so this one runs while what Qt set up
    // before it still stands.
    static const bool inscrit = std::atexit(AuxFinDuProcessus) == 0;
    static_cast<void>(inscrit);
    Conserver = conserver;
}
