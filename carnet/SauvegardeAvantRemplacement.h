#pragma once

#include "EcritureDurable.h"

#include <QString>

#include <memory>

// The version that "importer --remplacer" replaces, kept in sauvegardes/
// under a name of its own ("peche.adr.avant-remplacement.adr") as well as
// among the numbered backups, which it outlives: it stays until the next
// replacement is on disk, or a restore makes it the logbook again. A
// replacement that fails leaves it as it was.
namespace SauvegardeAvantRemplacement {

QString Chemin(const QString &carnet);

class TGarde {
public:
    // Readies gardee, the backup that holds the version about to be
    // replaced, under a hidden name beside the kept one; ERefusCarnet when
    // it cannot, so that nothing is replaced without it.
    TGarde(const QString &carnet, const QString &gardee);
    // Leaves nothing behind unless Poser() put it in place.
    ~TGarde();
    TGarde(const TGarde &) = delete;
    TGarde &operator=(const TGarde &) = delete;

    // Once the new logbook is in place: this version takes the place of
    // the one kept before. What could not be done, in French, or "".
    QString Poser() noexcept;

private:
    QString Garde_;
    std::unique_ptr<TEcritureDurable> Ecriture_;
};

}
