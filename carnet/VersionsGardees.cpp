/*
 * Lists the backups of a logbook as distinct versions and words each one as a French line. Lister
 * takes the numbered backups first, then the copy kept before a replacement; a file with the same
 * inode or the same bytes as an earlier one joins that version instead of making a new one.
 */
#include "VersionsGardees.h"

#include "FichierFiches.h"
#include "HeureEnFrancais.h"
#include "MessagesSysteme.h"
#include "SauvegardeAvantRemplacement.h"
#include "SauvegardesCarnet.h"
#include "TFiche.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <vector>

namespace VersionsGardees {

namespace {

struct TIdentite {
    dev_t Peripherique = 0;
    ino_t Inode = 0;
    QString Chemin;
    qint64 Taille = 0;
    QByteArray Condensat; // taken only against a version of the same size
};

QByteArray CondensatDe(TIdentite &identite)
{
    // Kept once computed, so a file compared with several others of its size need not be read
    // again.
    if (identite.Condensat.isEmpty())
        identite.Condensat = FichierFiches::CondensatDuFichier(identite.Chemin);
    return identite.Condensat;
}

bool MemeVersion(TIdentite &a, TIdentite &b)
{
    if (a.Peripherique == b.Peripherique && a.Inode == b.Inode)
        return true;
    if (a.Taille != b.Taille)
        return false;
    try {
        return CondensatDe(a) == CondensatDe(b);
    } catch (...) {
        return false; // unreadable: listed, and refused if chosen
    }
}

}

QList<TVersion> Lister(const QString &carnet)
{
    QList<TVersion> versions;
    std::vector<TIdentite> identites;
    const auto ajouter = [&](TVersion version) {
        version.Fichiers = {version.Chemin};
        struct stat etat {};
        // A file that stat cannot reach, such as one removed since it was listed, is left out.
        if (::stat(QFile::encodeName(version.Chemin).constData(), &etat) != 0)
            return;
        TIdentite identite{etat.st_dev, etat.st_ino, version.Chemin, version.Taille, {}};
        for (std::size_t i = 0; i < identites.size(); ++i) {
            if (MemeVersion(identites[i], identite)) {
                // versions and identites grow together, so index i is the same version in both.
                // The first file met keeps its path and date; a later one adds only its name and
                // its mark.
                versions[qsizetype(i)].AvantRemplacement |= version.AvantRemplacement;
                versions[qsizetype(i)].Fichiers << version.Fichiers;
                return;
            }
        }
        versions.push_back(version);
        identites.push_back(std::move(identite));
    };
    for (const SauvegardesCarnet::TSauvegarde &sauvegarde : SauvegardesCarnet::Lister(carnet))
        ajouter({sauvegarde.Chemin, sauvegarde.Quand, sauvegarde.Taille, false, {}});
    // Its numbered twin pruned, it is older than every numbered one; its
    // name was given when it was kept.
    const QFileInfo garde(SauvegardeAvantRemplacement::Chemin(carnet));
    if (garde.isFile() && !garde.isSymLink())
        ajouter({garde.filePath(), garde.metadataChangeTime(), garde.size(), true, {}});
    return versions;
}

QString Decrire(const TVersion &version)
{
    // Entries are 1280 bytes: a file of 3260 bytes reads as 2 entries and 700 bytes after the
    // last.
    const qint64 reste = version.Taille % TailleFiche;
    return QStringLiteral("gardée le %1, %2%3%4")
        .arg(HeureEnFrancais::DateEtSeconde(version.Quand),
             MessagesSysteme::Fiches(version.Taille / TailleFiche),
             reste ? QStringLiteral(" et %1\u00A0octets après la dernière").arg(MessagesSysteme::Nombre(reste)) : QString(),
             version.AvantRemplacement ? QStringLiteral(" (avant le dernier «\u00A0importer --remplacer\u00A0»)")
                                       : QString());
}

}
