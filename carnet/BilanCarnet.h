#pragma once

#include "FichierFiches.h"

#include <QString>

namespace BilanCarnet {

struct TBilan {
    qint64 Fiches = 0;
    qint64 FichesVides = 0;
    qint64 OctetsApresDerniere = 0; // what a save would drop
};

// The entries of the logbook at chemin. Throws ERefusCarnet when there is
// no such file, EInOutError when it cannot be read.
FichierFiches::TFiches ChargerCarnet(const QString &chemin);

TBilan Verifier(const QString &chemin);

}
