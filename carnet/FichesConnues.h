#pragma once

#include "TFiche.h"

#include <QSet>

#include <span>

// The entries of a logbook, to tell which rows of a file are among them
// once what a spreadsheet changes on the way is set aside: case, spaces and
// line breaks, a date's year on two or four digits (15/06/26, 15/06/2026).
// An edited export is then known for what it is, even when every row was
// touched.
class TFichesConnues {
public:
    explicit TFichesConnues(std::span<const TFiche> fiches);

    bool Vide() const { return Cles_.isEmpty(); }
    bool Contient(const TFiche &fiche) const;

private:
    // A hash per entry: a large logbook does not take its size again.
    QSet<size_t> Cles_;
};
