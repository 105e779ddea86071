#pragma once

#include <QString>

#include <stdexcept>

// The logbook on disk is no longer the one that was loaded: another program
// (another copy, a sync client, a restore) replaced, changed, created or
// deleted it. Not an I/O error: the file is fine, and replacing it would
// silently drop what the other program put there. The user decides.
class ECarnetModifie : public std::runtime_error {
public:
    ECarnetModifie();
    QString Message() const;
};
