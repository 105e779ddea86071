#pragma once

#include "FluxSortie.h"
#include "TFiche.h"

#include <QByteArray>

#include <span>

namespace JsonCarnet {

// An array with one object per entry, its keys the column names in the
// record's order (Date, Taux d'alcool, Résultats, Lieu, Météo), UTF-8.
void Ecrire(std::span<const TFiche> fiches, TFlux &flux);
QByteArray Ecrire(std::span<const TFiche> fiches);

}
