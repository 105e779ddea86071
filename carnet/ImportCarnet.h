#pragma once

#include "FichierFiches.h"
#include "LignesImport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace ImportCarnet {

// One new entry per row of a CSV file, columns found by their names (a
// « Fiche » column, the entry's number in an export, is not a field), each
// field checked to be stored as the window would store it. Throws
// ERefusCarnet naming the first row and field that the logbook cannot hold,
// or the column of the header it cannot place.
FichierFiches::TFiches FichesDepuisCsv(const QByteArray &csv);
// The same from any file's rows (JSON, a spreadsheet).
FichierFiches::TFiches FichesDepuis(TLignesImport &lecteur);

struct TOptions {
    // The logbook's entries become exactly the file's rows.
    bool Remplacer = false;
    // Appends even a file that looks like an edited export.
    bool ForcerAjout = false;
    // Goes past a lock held by a copy on another computer.
    bool MalgreVerrou = false;
    // Starts a new logbook where one was remembered and is now missing.
    bool NouveauCarnet = false;
    // Told what a replacement changes; returns whether to go on.
    std::function<bool(const QString &changements)> Confirmer;
};

struct TBilan {
    qsizetype Avant = 0;
    qsizetype Apres = 0;
    bool Ecrit = false;
    // The version replaced is kept apart (SauvegardeAvantRemplacement).
    bool AvantGardee = false;
    // What could not be done after the new logbook was in place.
    QStringList Avertissements;
};

// Adds the rows to the logbook at chemin, or replaces its entries with
// them, after checking everything; writes nothing when there is nothing to
// change, when the user says no, or when anything is refused. A file half
// of whose rows or more are already entries (an edited export, see
// TFichesConnues) is refused without Remplacer or ForcerAjout: adding it
// would double the logbook.
TBilan Importer(const QString &chemin, FichierFiches::TFiches nouvelles, const TOptions &options);
// The same with the rows of a file (CSV, a spreadsheet), read as they are
// written: its header is checked before the logbook is taken.
TBilan Importer(const QString &chemin, TLignesImport &lecteur, const TOptions &options);

// What Importer with Remplacer would change, every change said, or that
// nothing would: the logbook is read without its lock and nothing is
// written. A logbook seen before and now missing is refused unless
// nouveauCarnet, as Importer refuses it.
QString Essai(const QString &chemin, TLignesImport &lecteur, bool nouveauCarnet);

// Appends the rows of csv; returns how many.
qsizetype ImporterCsv(const QString &chemin, const QByteArray &csv);

}
