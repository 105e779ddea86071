#include "SauvegardeAvantRemplacement.h"

#include "AppelsSysteme.h"
#include "CarnetPris.h"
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

TGarde::TGarde(const QString &carnet, const QString &gardee)
    : Garde_(Chemin(carnet))
{
    const QString dossier = QFileInfo(Garde_).absolutePath();
    const auto refuser = [&](int erreur) { RefuserSansVersionGardee(dossier, erreur); };
    if (const int erreur = AppelsSysteme::CreerDossiers(dossier))
        refuser(erreur);
    const QString temporaire = dossier + QStringLiteral("/.") + QFileInfo(Garde_).fileName() + QStringLiteral(".tmp-")
        + QString::number(QRandomGenerator::global()->generate(), 36);
    const QByteArray source = QFile::encodeName(gardee);
    const QByteArray cible = QFile::encodeName(temporaire);
    // A second name for the same bytes costs nothing; a copy where the
    // file system has no links.
    if (::link(source.constData(), cible.constData()) != 0) {
        if (!QFile::copy(QFile::decodeName(source), temporaire))
            refuser(errno != 0 ? errno : EIO);
        QFile::setPermissions(temporaire, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    Temporaire_ = temporaire;
}

TGarde::~TGarde()
{
    if (!Temporaire_.isEmpty())
        ::unlink(QFile::encodeName(Temporaire_).constData());
}

QString TGarde::Poser() noexcept
{
    const int resultat = ::rename(QFile::encodeName(Temporaire_).constData(), QFile::encodeName(Garde_).constData());
    const int erreur = errno;
    if (resultat == 0) {
        Temporaire_.clear();
        return {};
    }
    try {
        return QStringLiteral("la version remplacée n'a pas pu prendre le nom %1 (%2)\u00A0; elle reste parmi les "
                              "sauvegardes numérotées")
            .arg(MessagesSysteme::Cite(Garde_), MessagesSysteme::TexteErreur(erreur));
    } catch (...) {
        return {};
    }
}

}
