#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The logbook stores 8-bit Windows-1252 text; the window works in Unicode.
namespace TexteAnsi {

QByteArray VersOctets(QStringView texte);
QString VersTexte(QByteArrayView octets);

// True when every character of texte has a Windows-1252 byte.
bool Representable(QStringView texte);

// True when this Qt can convert the logbook's text (Windows-1252). A Qt
// built without ICU has no such codec and would turn every text into
// nothing.
bool CodageDisponible();
// The same for any codec, by name.
bool CodageDisponible(const char *nom);

}
