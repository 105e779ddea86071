#pragma once

#include "ComparaisonFiches.h"

#include <QString>

#include <map>
#include <span>

// The comparison of a logbook with the rows of an import, the logbook
// read a slice at a time so that only the rows are held whole.
namespace ComparaisonImport {

// An entry of the logbook, each field also as the import of its export
// gives it back: such a field did not change on the way.
ComparaisonFiches::TEmpreintes EmpreintesAvantExport(const TFiche &fiche);
void AjouterAvantExport(std::span<const TFiche> fiches, ComparaisonFiches::TEmpreintesFiches &empreintes);

// The old entries a summary quotes, by index from 0.
using TCitees = std::map<qsizetype, TFiche>;

// Reads the logbook at chemin again: each field of nouvelles that did not
// change on the way (TexteImporte::Inchange) gets its old bytes back, and
// the entries the first auPlus changes quote are returned (-1: all).
// Throws ERefusCarnet when the logbook cannot be read, or no longer holds
// as many entries.
TCitees Relire(const QString &chemin, const ComparaisonFiches::TComparaison &comparaison, std::span<TFiche> nouvelles,
               qsizetype auPlus);

}
