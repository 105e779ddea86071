#pragma once

#include <array>
#include <cstdint>

// The logbook's Windows-1252 bytes straight to and from UTF-8, through
// tables read once from the core's conversion: an export or an import of a
// large logbook makes no text object per field.
namespace OctetsUtf8 {

// The UTF-8 sequence of one byte of the logbook (1 to 3 bytes).
struct TSequence {
    std::uint8_t Longueur;
    std::array<char, 3> Octets;
};

const std::array<TSequence, 256> &VersUtf8();

// The logbook's byte for each UTF-16 unit, or -1 when Windows-1252 has none.
const std::array<std::int16_t, 0x10000> &VersOctets();

}
