#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// The logbook was seen here before and is missing now: a drive not
// mounted, a sync not finished, a file moved. Not an empty logbook: the
// user decides whether to start one.
class ECarnetIntrouvable : public std::runtime_error {
public:
    // When the list of logbooks seen cannot be trusted: it may have been.
    static constexpr std::int64_t FichesInconnues = -1;

    ECarnetIntrouvable(const QString &chemin, std::int64_t fiches);

    const QString &Chemin() const { return Chemin_; }
    std::int64_t Fiches() const { return Fiches_; }
    // « Le carnet … est introuvable ; il contenait 42 fiches (…) »
    QString Message() const;

private:
    QString Chemin_;
    std::int64_t Fiches_;
};
