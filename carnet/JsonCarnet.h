#pragma once

#include "TFiche.h"

#include <QByteArray>

#include <span>

namespace JsonCarnet {

// An array with one object per entry, keyed by the column names.
QByteArray Ecrire(std::span<const TFiche> fiches);

}
