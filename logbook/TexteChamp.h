#pragma once

#include "TFiche.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// Conversion between one field of a record and the text of its control.
namespace TexteChamp {

QString Lire(const TChaine255 &champ);

// Stores texte cut to 255 bytes, and zeros after it: what the user erased
// leaves no trace in the file.
void Ecrire(TChaine255 &champ, const QString &texte);

// The first 255 bytes of octets, one less when the 255th is the CR of a
// CR LF: a line break is kept whole or not at all.
QByteArray Couper(QByteArray octets);

// True for a character that ends a line: CR, LF, and Qt's line and
// paragraph separators.
bool EstSautDeLigne(QChar c);

// texte with each of its line breaks (CR LF, or one character above alone)
// written CR LF: what the multi-line field stores.
QString AvecSautsCRLF(QStringView texte);

// True when texte is stored exactly: Windows-1252 has every one of its
// characters and it takes at most 255 bytes.
bool Tient(QStringView texte);

// texte for a one-line field: each line break (CR LF, or one character
// above alone) becomes one space.
QString SurUneLigne(QStringView texte);

// The text to store for texte, as its control gives it (the memo writes
// every break CR LF), where lu is the field's text as it was read: texte
// itself when it fits in 255 bytes, else each of its breaks written as the
// breaks of lu were (a memo read with lone LF keeps them), so that an edit
// that fitted as read is never cut.
QString SautsQuiTiennent(QStringView texte, QStringView lu);

}
