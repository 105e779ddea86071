#pragma once

#include "ComparaisonFiches.h"

#include <QStringList>

#include <functional>
#include <span>

// The changes of a comparison as gravolin-carnet prints them, one a line,
// the texts of a changed field quoted.
namespace LignesComparaison {

// The old entry of index i (from 0), one of those AnciennesCitees() names.
using TAncienne = std::function<const TFiche &(qsizetype i)>;

// One line a change, control characters shown as \x..: at most auPlus of
// them, then a line that counts the others (-1: all).
QStringList Lignes(const ComparaisonFiches::TComparaison &comparaison, const TAncienne &ancienne,
                   std::span<const TFiche> nouvelles, qsizetype auPlus = -1);

}
