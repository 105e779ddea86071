#pragma once

#include <QString>

// The version that "importer --remplacer" replaces, kept in sauvegardes/
// under a name of its own ("peche.adr.avant-remplacement.adr"), apart from the
// ten that every save rotates: it stays until the next replacement.
namespace SauvegardeAvantRemplacement {

QString Chemin(const QString &carnet);

// Keeps the logbook as it is now; throws ERefusCarnet when it cannot, so
// that nothing is replaced without its copy.
void Ajouter(const QString &carnet);

}
