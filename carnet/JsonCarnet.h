#pragma once

#include "FluxSortie.h"
#include "TFiche.h"

#include <QByteArray>

#include <array>
#include <span>

namespace JsonCarnet {

// An array with one object per entry, its keys the column names in the
// record's order (Date, Taux d'alcool, Résultats, Lieu, Météo), UTF-8.
void Ecrire(std::span<const TFiche> fiches, TFlux &flux);
QByteArray Ecrire(std::span<const TFiche> fiches);

// The same with the entries a slice at a time: a large logbook is never
// held whole. Terminer() closes the array.
class TEcrivain {
public:
    explicit TEcrivain(TFlux &flux);
    void Ecrire(std::span<const TFiche> fiches);
    void Terminer();

private:
    std::array<QByteArray, 5> Cles_; // each key with what comes before it
    TTampon Tampon_;
    bool Premiere_ = true;
};

}
