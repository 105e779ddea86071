#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The versions of a logbook kept in sauvegardes/, as "sauvegardes" lists
// them and "restaurer N" finds them: one per distinct version, newest
// first. Two names of one file (the version kept before the last
// replacement by import is also a numbered backup) or two files of the
// same bytes are one version.
namespace VersionsGardees {

struct TVersion {
    QString Chemin;
    QDateTime Quand; // when it was kept
    qint64 Taille = 0;
    bool AvantRemplacement = false;
    // Every file that holds it: all go when it is restored (it is the
    // logbook then), or the store would keep the logbook twice among its
    // ten, or keep apart what another program may then rewrite in place.
    QStringList Fichiers;
};

QList<TVersion> Lister(const QString &carnet);

// « gardée le 15/12/2026 à 08:38:39, 3 fiches (avant le dernier … ) »
QString Decrire(const TVersion &version);

}
