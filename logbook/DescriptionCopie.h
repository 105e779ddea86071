#pragma once

#include "ComparaisonFiches.h"

#include <QString>

#include <optional>

// A recovery copy told by what it changes in the logbook, as a replacement
// is: « 1 fiche modifiée (fiche 3 : Lieu), 1 fiche ajoutée ».
namespace DescriptionCopie {

// Beyond, a copy is told by its size alone: reading it would keep the user
// waiting, and its digests take about a thirteenth of it.
inline constexpr qint64 TailleLueAuPlus = qint64(256) << 20;

// What turning the logbook's entries (carnet, their digests, taken once
// for all the copies offered) into those of the copy at chemin changes, in
// one short sentence ("" when nothing). Nothing when
// the copy is not read: not a regular file of the user's own (never
// waiting on a FIFO), larger than TailleLueAuPlus, or unreadable.
std::optional<QString> Decrire(const QString &chemin, const ComparaisonFiches::TEmpreintesFiches &carnet);

}
