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
// The refusal of a command that would replace the logbook while its
// current version cannot be kept in dossier (errno erreur).
[[noreturn]] void RefuserSansVersionGardee(const QString &dossier, int erreur);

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

    // For a command that replaces the whole logbook: its current version is
    // kept among the backups now, or ERefusCarnet and nothing is replaced.
    // The next save makes no second backup of it; a save that fails
    // removes the one made here, a twin of the logbook left as it was.
    // The backup's path, "" for a logbook that has no file yet.
    QString GarderVersionActuelle();
    // Once such a save is done: the backups beyond the newest ten go. What
    // could not be done, in French.
    QStringList Elaguer() const;

    QString Chemin;
    TVerrouCarnet Verrou;
    FichierFiches::TCarnetLu Lu;

private:
    QStringList Enregistrer(const FichierFiches::TProduireFiches &produire, QByteArrayView reste);
    // The version replaced, as GarderVersionActuelle() kept it.
    QString Gardee_;
    bool GardeeNouvelle_ = false;
};
