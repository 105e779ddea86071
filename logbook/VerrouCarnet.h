#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One copy of the program at a time on a logbook: a lock file beside it,
// ".peche.adr.lock" (hidden, named after the logbook). A copy that crashed
// leaves it behind; it is recognised as stale at once, by its process id on
// this machine, and taken over; so is one left empty by a power cut.
class TVerrouCarnet {
public:
    enum TResultat {
        Pris,
        DejaOuvert, // a live process holds it
        Impossible, // no lock can be made here (read-only folder, full disk): go on without one
    };

    explicit TVerrouCarnet(const QString &carnet);
    ~TVerrouCarnet();
    TVerrouCarnet(const TVerrouCarnet &) = delete;
    TVerrouCarnet &operator=(const TVerrouCarnet &) = delete;

    static QString CheminVerrou(const QString &carnet);

    TResultat Prendre();
    void Rendre();
    bool EstPris() const { return Verrou_ && Verrou_->isLocked(); }

private:
    static constexpr int DelaiEcriture = 10; // seconds
    bool SansProprietaire() const;

    QString Chemin_;
    std::unique_ptr<QLockFile> Verrou_;
};
