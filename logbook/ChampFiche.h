#pragma once

#include "TFiche.h"

#include <QByteArray>
#include <QString>

// Conversion between one field of a record and the text of its control.
namespace ChampFiche {

QString Lire(const TChaine255 &champ);

// Stores texte cut to 255 bytes. Only the length byte and the bytes of the
// text change; the rest of the field keeps whatever it held.
void Ecrire(TChaine255 &champ, const QString &texte);

// The first 255 bytes of octets, one less when the 255th is the CR of a
// CR LF: a line break is kept whole or not at all.
QByteArray Couper(QByteArray octets);

}
