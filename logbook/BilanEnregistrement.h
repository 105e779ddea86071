#pragma once

#include "EmpreinteFichier.h"

#include <QFlags>
#include <QList>
#include <QString>

// What a save could not do after the new logbook took the old one's place.
// None of it makes the save a failure: the logbook is written, the user is
// told once, and nothing is to be retried.
namespace FichierFiches {

enum class TAvertissement : unsigned {
    VersionPrecedenteNonGardee = 1, // no backup: sauvegardes/ unusable, full disk...
    DossierNonSynchronise = 2,      // the rename may not survive a power cut
    SauvegardesNonElaguees = 4,     // older backups could not be removed
};
Q_DECLARE_FLAGS(TAvertissements, TAvertissement)

// The outcome of a save that reached its commit point.
struct TBilanEnregistrement {
    TEmpreinte Empreinte; // the saved file, for the next save
    TAvertissements Avertissements;
};

// One French sentence per warning, for a box or standard error.
QString TexteAvertissement(TAvertissement avertissement);

// Every warning of the set, in the order of the enum.
QList<TAvertissement> ListeAvertissements(TAvertissements avertissements);

}

Q_DECLARE_OPERATORS_FOR_FLAGS(FichierFiches::TAvertissements)
