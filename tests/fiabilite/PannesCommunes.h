#pragma once

// What every fault test checks: the message the user reads, the old file
// untouched, no handle left open, and a save that works once the fault is
// gone.

#include "SupportVueFiche.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The logbook that each fault test starts from, already on disk.
QByteArray CarnetDeDepart();

// Writes CarnetDeDepart() at chemin when its folder exists, and says
// whether it did: a folder still to make is left for the save to create.
bool PoserCarnetDeDepart(const QString &chemin);

// Writes CarnetDeDepart() at chemin and gives the file to the unprivileged
// user, who runs the logbook in the permission tests.
void PoserCarnetSansPrivileges(const QString &chemin);

// The texts typed into the new entries of a test: different for each.
QStringList TextesNouvelleFiche(int numero);

// Adds nombre entries after the last one and types their texts, as ">"
// on the last entry and typing would. The last one stays in the fields,
// not yet stored.
void AjouterFiches(TCarnetFactice &carnet, int nombre);

// The table's entries 1 to NbFiches as a save writes them.
QByteArray OctetsTable(const TTableFiches &table);

// What is wrong with the file at chemin, or "" when it holds exactly
// octets and no handle of this process is open on it or its temporary
// files.
QString Ecart(const QString &chemin, const QByteArray &octets);

// What is wrong with a load of the file at chemin, or "" when it shows
// nombre entries and the last one holds the texts of
// TextesNouvelleFiche(derniere).
QString EcartAuChargement(const QString &chemin, int nombre, int derniere);

// Files beside the logbook that a failed save must not leave behind.
QStringList Temporaires(const QString &dossier);

// Remounts the file system at point with other options; false when refused.
bool Remonter(const QString &point, unsigned long drapeaux, const QByteArray &options);
