#pragma once

#include <QByteArray>
#include <QString>

// The file a save writes before it takes the logbook's place. It lies
// beside the logbook, so that the rename stays on one file system, and is
// named ".peche.adr.tmp-XXXXXX": hidden, and a name no user file has, so
// that what a killed save left behind can be recognised and removed.
namespace TemporairesCarnet {

class TTemporaire {
public:
    explicit TTemporaire(const QString &carnet);
    ~TTemporaire(); // removes the named file unless it became the logbook
    TTemporaire(const TTemporaire &) = delete;
    TTemporaire &operator=(const TTemporaire &) = delete;

    // A new private file (0600) to write to: where it can, one with no
    // name, which a killed save leaves nowhere. A descriptor, or -1 with
    // errno.
    int Ouvrir();
    // Gives the written file its name, if it has none yet: errno or 0.
    int Nommer(int fd);
    const QByteArray &Chemin() const { return Chemin_; }
    // The file became the logbook: not to be removed.
    void Abandonner() noexcept { Chemin_.clear(); }

private:
    QByteArray Dossier_;
    QByteArray Radical_;
    QByteArray Chemin_;
};

// Removes the temporary files of earlier saves of carnet that were killed
// before their rename; nothing else.
void RetirerAbandonnes(const QString &carnet) noexcept;

}
