#include "SauvegardeAvantRemplacement.h"

#include "AppelsSysteme.h"
#include "CheminReel.h"
#include "ERefusCarnet.h"
#include "IdentiteCarnet.h"
#include "MessagesSysteme.h"
#include "SauvegardesCarnet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <unistd.h>

namespace SauvegardeAvantRemplacement {

QString Chemin(const QString &carnet)
{
    return TIdentiteCarnet(carnet).CheminAvantRemplacement();
}

void Ajouter(const QString &carnet)
{
    const QString garde = Chemin(carnet);
    const QString dossier = QFileInfo(garde).absolutePath();
    const auto refuser = [&](int erreur) {
        throw ERefusCarnet(QStringLiteral("la version actuelle du carnet ne peut pas être gardée dans %1 (%2)\u00A0: "
                                          "rien n'est remplacé sans elle")
                               .arg(MessagesSysteme::Cite(dossier), MessagesSysteme::TexteErreur(erreur)));
    };
    if (const int erreur = AppelsSysteme::CreerDossiers(dossier))
        refuser(erreur);
    const QString temporaire = dossier + QStringLiteral("/.") + QFileInfo(garde).fileName() + QStringLiteral(".tmp-")
        + QString::number(QRandomGenerator::global()->generate(), 36);
    const QByteArray source = QFile::encodeName(CheminReel::Cible(carnet));
    const QByteArray cible = QFile::encodeName(temporaire);
    // A second name for the same bytes costs nothing; a copy where the
    // file system has no links.
    if (::link(source.constData(), cible.constData()) != 0) {
        if (!QFile::copy(QFile::decodeName(source), temporaire))
            refuser(errno != 0 ? errno : EIO);
        QFile::setPermissions(temporaire, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (::rename(cible.constData(), QFile::encodeName(garde).constData()) != 0) {
        const int erreur = errno;
        ::unlink(cible.constData());
        refuser(erreur);
    }
}

}
