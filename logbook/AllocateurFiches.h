#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

// The allocator of the table of entries. Two things make a large logbook
// load as fast as a plain read of its file:
// - from 32 MB on, the block is 2 MB-aligned and huge pages are advised:
//   filling it costs one page fault per 2 MB instead of one per 4 KB (below,
//   the block may share the heap, where the hint would reach other data);
// - an allocator made with SansRemplissage leaves a new element made with
//   no value as it is, so that resize() does not write zeros the read is
//   about to overwrite. Only the load uses it, and hands its table over to
//   an ordinary allocator at once: everywhere else a new element is blank.
// Elements are of a plain type (an aggregate of bytes), whose storage the
// allocation already holds.
struct TSansRemplissage {
    explicit TSansRemplissage() = default;
};
inline constexpr TSansRemplissage SansRemplissage{};

template<class T>
class TAllocateurFiches {
public:
    using value_type = T;

    TAllocateurFiches() = default;
    explicit TAllocateurFiches(TSansRemplissage) noexcept : SansRemplissage_(true) {}
    template<class U>
    TAllocateurFiches(const TAllocateurFiches<U> &autre) noexcept : SansRemplissage_(autre.SansRemplissage_)
    {
    }

    T *allocate(std::size_t nombre)
    {
        const std::size_t octets = nombre * sizeof(T);
        if (octets < Seuil)
            return std::allocator<T>().allocate(nombre);
        void *bloc = ::operator new(Arrondi(octets), std::align_val_t{GrandePage});
#ifdef Q_OS_LINUX
        ::madvise(bloc, Arrondi(octets), MADV_HUGEPAGE); // only a hint; a refusal does no harm
#endif
        return static_cast<T *>(bloc);
    }

    void deallocate(T *bloc, std::size_t nombre) noexcept
    {
        const std::size_t octets = nombre * sizeof(T);
        if (octets < Seuil)
            std::allocator<T>().deallocate(bloc, nombre);
        else
            ::operator delete(bloc, Arrondi(octets), std::align_val_t{GrandePage});
    }

    template<class U>
    void construct(U *place)
    {
        if (!SansRemplissage_)
            ::new (static_cast<void *>(place)) U();
    }
    template<class U, class... Valeurs>
    void construct(U *place, Valeurs &&...valeurs)
    {
        ::new (static_cast<void *>(place)) U(std::forward<Valeurs>(valeurs)...);
    }

    template<class U>
    bool operator==(const TAllocateurFiches<U> &) const noexcept
    {
        return true;
    }

private:
    template<class U>
    friend class TAllocateurFiches;

    bool SansRemplissage_ = false;
    static constexpr std::size_t GrandePage = std::size_t(2) << 20;
    static constexpr std::size_t Seuil = std::size_t(32) << 20;

    static constexpr std::size_t Arrondi(std::size_t octets)
    {
        return (octets + GrandePage - 1) / GrandePage * GrandePage;
    }
};
