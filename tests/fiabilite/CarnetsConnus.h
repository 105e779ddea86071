#pragma once

#include "TFiche.h"

#include <QByteArray>

#include <span>
#include <vector>

// Two logbooks that differ in every byte that matters: their lengths (3 and
// 7 entries) and their texts. A file that is neither of them, byte for byte,
// is a lost or damaged logbook.
namespace CarnetsConnus {

std::vector<TFiche> Court(); // 3 entries
std::vector<TFiche> Long();  // 7 entries

QByteArray Octets(std::span<const TFiche> fiches);

}
