#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <memory>

class TIdentiteCarnet;

// One copy of the program at a time on a logbook: a lock file beside it,
// ".peche.adr.lock" (hidden, named after the logbook). A copy that crashed
// on this machine leaves it behind; it is recognised as stale at once, by
// its process id, and taken over; so is one left empty by a power cut. A
// lock made on another machine cannot be checked from here, nor can one
// that is empty or dated in the future (the clock corrected since): the
// user may take it over, knowing why.
class TVerrouCarnet {
public:
    enum TResultat {
        Pris,
        DejaOuvert,   // a live copy on this machine holds it
        AutreMachine, // held from another machine, or by a holder that cannot be checked
        PasUnFichier, // the lock's path is a FIFO, a folder, a link...: refused, never waited on
        Impossible,   // no lock can be made here (read-only folder, full disk): go on without one
    };

    // Who holds the lock, after a refusal.
    struct TDetenteur {
        QString Programme; // "gravolin", "gravolin-carnet"; "" when the lock does not say
        QString Hote;     // "" when the lock does not say
        QDateTime Depuis; // the lock file's date
    };

    explicit TVerrouCarnet(const QString &carnet);
    explicit TVerrouCarnet(const TIdentiteCarnet &carnet);
    ~TVerrouCarnet();
    TVerrouCarnet(const TVerrouCarnet &) = delete;
    TVerrouCarnet &operator=(const TVerrouCarnet &) = delete;

    static QString CheminVerrou(const QString &carnet);

    TResultat Prendre();
    // After AutreMachine only: removes the other machine's lock and takes
    // it. The check of the file on disk still guards each save.
    TResultat PrendreQuandMeme();
    void Rendre();
    bool EstPris() const { return Verrou_ && Verrou_->isLocked(); }

    const TDetenteur &Detenteur() const { return Detenteur_; }
    // The holder is the command gravolin-carnet, which has no window to
    // show: it may be waiting for an answer in a terminal.
    bool TenuParLaCommande() const { return Detenteur_.Programme == QLatin1String("gravolin-carnet"); }
    // « sur «\u00A0vieux-pc\u00A0» depuis le 12/12/2026 à 18:04 », or what of it is known.
    QString DescriptionDetenteur() const;

private:
    static constexpr int DelaiEcriture = 10; // seconds
    bool SansProprietaire() const;
    // One try, past a lock left by no live holder, or past any lock when forcer.
    TResultat Essayer(bool forcer);
    TResultat Refus();

    QString Chemin_;
    std::unique_ptr<QLockFile> Verrou_;
    TDetenteur Detenteur_;
    bool RepriseProposee_ = false;
};
