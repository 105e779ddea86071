#pragma once

#include "EInOutError.h"
#include "FichierFiches.h"

#include <QString>
#include <QStringList>

namespace BilanCarnet {

struct TBilan {
    qint64 Fiches = 0;
    qint64 FichesVides = 0;
    qint64 OctetsApresDerniere = 0; // kept by every save, never read as an entry
    QByteArray Reste;               // those bytes
    QStringList Attentions;         // who else can read the logbook
};

// The logbook at chemin, read without taking its lock (nothing is written).
// Throws ERefusCarnet, in French with the path, when there is no such file
// or it cannot be read.
FichierFiches::TCarnetLu LireCarnet(const QString &chemin);
// The logbook at chemin for a command that may write it: a missing one
// starts empty, unless it was seen before and nouveauCarnet is false, which
// is refused with the way past it.
FichierFiches::TCarnetLu ChargerPourEcrire(const QString &chemin, bool nouveauCarnet);
// The same a slice at a time (FichierFiches::Parcourir).
void ParcourirCarnet(const QString &chemin, const FichierFiches::TLireFiches &lire);

// Turns a failed load of the logbook into the user's words.
[[noreturn]] void RefuserLecture(const QString &chemin, const EInOutError &erreur);

TBilan Verifier(const QString &chemin);

// octets as hexdump -C shows them, sixteen a line, each line led by its
// offset in the file (debut that of the first byte) and ended by the bytes
// that are printable ASCII: "  00000a00  7f 41 … |.A…|".
QStringList LignesHexa(const QByteArray &octets, qint64 debut);

}
