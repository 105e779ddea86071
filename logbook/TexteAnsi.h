#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The logbook stores 8-bit Windows-1252 text; the window works in Unicode.
namespace TexteAnsi {

QByteArray VersOctets(QStringView texte);
QString VersTexte(QByteArrayView octets);

// True when every character of texte has a Windows-1252 byte.
bool Representable(QStringView texte);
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
