#pragma once

#include <array>
#include <cstdint>

// The logbook's Windows-1252 bytes straight to UTF-8, through a table read
// once from the core's conversion: an export of a large logbook makes no
// text object per field. (The way back is TexteAnsi::OctetsParCaractere.)
namespace OctetsUtf8 {

// The UTF-8 sequence of one byte of the logbook (1 to 3 bytes).
struct TSequence {
    std::uint8_t Longueur;
    std::array<char, 3> Octets;
};

const std::array<TSequence, 256> &VersUtf8();

}
