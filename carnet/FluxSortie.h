#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <vector>

// Where an export goes, one block at a time: the whole text of a large
// logbook is never held at once.
class TFlux {
public:
    virtual ~TFlux() = default;
    virtual void Ecrire(QByteArrayView octets) = 0;
};

// Everything in memory, for the tests and for small uses.
class TFluxMemoire : public TFlux {
public:
    void Ecrire(QByteArrayView octets) override { Octets.append(octets); }
    QByteArray Octets;
};

// Gathers the small pieces of an export and hands them to the flux in
// blocks of about a megabyte. Place() gives room for at most n bytes,
// written through the pointer, then Avancer() says how many were used.
class TTampon {
public:
    explicit TTampon(TFlux &flux) : Flux_(flux), Octets_(TailleBloc + Marge) {}

    char *Place(std::size_t n)
    {
        if (Taille_ + n > Octets_.size()) {
            Vider();
            if (n > Octets_.size())
                Octets_.resize(n);
        }
        return Octets_.data() + Taille_;
    }
    void Avancer(char *fin)
    {
        Taille_ = static_cast<std::size_t>(fin - Octets_.data());
        if (Taille_ >= TailleBloc)
            Vider();
    }
    void Ajouter(QByteArrayView octets)
    {
        char *place = Place(static_cast<std::size_t>(octets.size()));
        std::copy(octets.begin(), octets.end(), place);
        Avancer(place + octets.size());
    }
    void Vider()
    {
        if (Taille_ > 0)
            Flux_.Ecrire(QByteArrayView(Octets_.data(), static_cast<qsizetype>(Taille_)));
        Taille_ = 0;
    }

private:
    static constexpr std::size_t TailleBloc = std::size_t(1) << 20;
    static constexpr std::size_t Marge = 8192;
    TFlux &Flux_;
    std::vector<char> Octets_;
    std::size_t Taille_ = 0;
};
