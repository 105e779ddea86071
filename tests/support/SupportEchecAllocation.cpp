#include "SupportEchecAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> Seuil{0};
}

void EchouerProchaineAllocation(std::size_t taille)
{
    Seuil = taille;
}

bool EchecAllocationEnAttente()
{
    return Seuil != 0;
}

bool EchecAllocationPossible()
{
    constexpr std::size_t Essai = 1 << 20;
    EchouerProchaineAllocation(Essai);
    try {
        // Through a pointer the compiler cannot see through: it may leave
        // out an allocation that nothing uses.
        void *(*volatile allouer)(std::size_t) = static_cast<void *(*)(std::size_t)>(&::operator new);
        ::operator delete(allouer(Essai));
    } catch (const std::bad_alloc &) {
        return true;
    }
    EchouerProchaineAllocation(0);
    return false;
}

// Never inlined: valgrind, when it runs the tests, takes all three over,
// and must see every call.
[[gnu::noinline]] void *operator new(std::size_t taille)
{
    std::size_t seuil = Seuil;
    if (seuil != 0 && taille >= seuil && Seuil.compare_exchange_strong(seuil, 0))
        throw std::bad_alloc();
    if (void *bloc = std::malloc(taille == 0 ? 1 : taille))
        return bloc;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void *bloc) noexcept
{
    std::free(bloc);
}

[[gnu::noinline]] void operator delete(void *bloc, std::size_t) noexcept
{
    std::free(bloc);
}
