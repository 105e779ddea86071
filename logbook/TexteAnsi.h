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

}
