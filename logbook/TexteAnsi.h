#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

// The logbook stores 8-bit Windows-1252 text; the window works in Unicode.
namespace TexteAnsi {

QByteArray VersOctets(QStringView texte);
QString VersTexte(QByteArrayView octets);

// True when every character of texte has a Windows-1252 byte.
bool Representable(QStringView texte);
// Each UTF-16 unit's Windows-1252 byte, or -1: the table behind
// VersOctets, for code that converts a whole logbook a character at a time.
// All -1 where this Qt cannot convert the logbook's text.
const std::array<std::int16_t, 0x10000> &OctetsParCaractere();

// The first character of texte that has none (a surrogate pair is one
// character), or nothing.
std::optional<char32_t> PremierAbsent(QStringView texte);

// True when this Qt can convert the logbook's text (Windows-1252). A Qt
// built without ICU has no such codec and would turn every text into
// nothing.
bool CodageDisponible();
// The same for any codec, by name.
bool CodageDisponible(const char *nom);

}
