#include "SauvegardeAvantRemplacement.h"

#include "AppelsSysteme.h"
#include "EInOutError.h"
#include "EcritureDurable.h"
#include "ERefusCarnet.h"
#include "IdentiteCarnet.h"
#include "MessagesSysteme.h"
#include "RefusCarnetOuvert.h"
#include "SauvegardesCarnet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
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
    const auto refuserSi = [&](const TIssue &issue) {
        if (!issue.Reussie())
            RefusCarnetOuvert::RefuserSansVersionGardee(dossier, issue.Genre == TIssue::Systeme ? issue.Errno : EPERM);
    };
    struct stat etat {};
    const AppelsSysteme::TDescripteur source = AppelsSysteme::OuvrirFichierOrdinaire(QFile::encodeName(gardee), etat);
    if (!source.EstOuvert())
        refuserSi(TIssue::DepuisErrno(errno != 0 ? errno : EIO));
    // Made for the logbook's owner, whoever replaces it.
    refuserSi(TIssue::DepuisErrno(AppelsSysteme::CreerDossiersDe(dossier, etat)));
    // Ready now, put in place only by Poser(): the writer's hidden name is
    // one the next write in the folder clears if this one is killed. A
    // second name of the backup where the file system allows it, else a
    // copy written whole and flushed.
    Ecriture_ = std::make_unique<TEcritureDurable>(Garde_);
    if (!Ecriture_->Lier(source.Fd())) {
        Ecriture_->DonnerA(etat.st_uid, etat.st_gid);
        refuserSi(Ecriture_->Ouvrir());
        refuserSi(Ecriture_->Copier(source.Fd()));
    }
    refuserSi(Ecriture_->Preparer());
}

TGarde::~TGarde() = default;

// The message is built inside the try because an exception leaving a noexcept function would end
// the program.
QString TGarde::Poser() noexcept
{
    const TIssue issue = Ecriture_->Remplacer();
    if (issue.Reussie())
        return {};
    try {
        return QStringLiteral("la version remplacée n'a pas pu prendre le nom %1 (%2)\u00A0; elle reste parmi les "
                              "sauvegardes numérotées")
            .arg(MessagesSysteme::Cite(Garde_), TexteErreurSysteme(EInOutError::Depuis(issue)));
    } catch (...) {
        return {};
    }
}

}
