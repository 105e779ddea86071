#pragma once

#include "FichierFiches.h"
#include "VerrouCarnet.h"

#include <QString>
#include <QStringList>

#include <span>

// The logbook held against the window and other commands, then loaded,
// until the command is done with it. Throws ERefusCarnet when it is open
// elsewhere, when its lock path is not a file, or when a logbook that was
// there is now missing.
struct TCarnetPris {
    struct TOptions {
        bool MalgreVerrou = false;
        bool NouveauCarnet = false;
    };

    TCarnetPris(const QString &chemin, const TOptions &options);

    // Saves fiches in place of the logbook, the bytes after its last whole
    // record kept. Throws before the new logbook is in place; after, only
    // returns what could not be done, in French.
    QStringList Enregistrer(std::span<const TFiche> fiches);
    // The same with other bytes after the records (a backup's own).
    QStringList Enregistrer(std::span<const TFiche> fiches, QByteArrayView reste);
    // The same with entries that come a slice at a time (an import that
    // writes its rows as it reads them); what produire throws leaves the
    // logbook as it was.
    QStringList Enregistrer(const FichierFiches::TProduireFiches &produire);

    QString Chemin;
    TVerrouCarnet Verrou;
    FichierFiches::TCarnetLu Lu;

private:
    QStringList Enregistrer(const FichierFiches::TProduireFiches &produire, QByteArrayView reste);
};
