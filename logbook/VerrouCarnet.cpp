#include "VerrouCarnet.h"

#include "AppelsSysteme.h"
#include "HeureEnFrancais.h"
#include "IdentiteCarnet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a lock file says of its holder: the lines Qt writes, process id,
// program, host name, machine id, boot id. Read without ever waiting, and
// only from a regular file.
struct TContenuVerrou {
    qint64 Pid = 0;
    QString Programme;
    QString Hote;
    QByteArray Machine;
    bool Lisible = false;
    bool Vide = false;
};

TContenuVerrou LireVerrou(const QString &chemin)
{
    TContenuVerrou contenu;
    struct stat etat {};
    const AppelsSysteme::TDescripteur fd =
        AppelsSysteme::OuvrirFichierOrdinaire(QFile::encodeName(chemin), etat, O_NOFOLLOW);
    if (!fd.EstOuvert())
        return contenu;
    char octets[4096];
    std::size_t lu = 0;
    if (AppelsSysteme::LireTout(fd.Fd(), octets, sizeof octets, lu) != 0)
        return contenu;
    contenu.Vide = lu == 0;
    const QList<QByteArray> lignes = QByteArray(octets, qsizetype(lu)).split('\n');
    bool pidLu = false;
    contenu.Pid = lignes.value(0).toLongLong(&pidLu);
    contenu.Programme = QString::fromUtf8(lignes.value(1));
    contenu.Hote = QString::fromUtf8(lignes.value(2));
    contenu.Machine = lignes.value(3);
    contenu.Lisible = pidLu && contenu.Pid > 0;
    return contenu;
}

// What is at the lock's path, without following a link: 0 when nothing,
// else its type.
mode_t TypeDuChemin(const QString &chemin)
{
    struct stat etat {};
    if (::lstat(QFile::encodeName(chemin).constData(), &etat) != 0)
        return 0;
    return etat.st_mode & S_IFMT;
}

}

TVerrouCarnet::TVerrouCarnet(const QString &carnet)
    : Chemin_(CheminVerrou(carnet))
{
}

TVerrouCarnet::TVerrouCarnet(const TIdentiteCarnet &carnet)
    : Chemin_(carnet.CheminVerrou())
{
}

TVerrouCarnet::~TVerrouCarnet()
{
    Rendre();
}

QString TVerrouCarnet::CheminVerrou(const QString &carnet)
{
    return TIdentiteCarnet(carnet).CheminVerrou();
}

TVerrouCarnet::TResultat TVerrouCarnet::Prendre()
{
    if (EstPris())
        return Pris;
    Detenteur_ = {};
    RepriseProposee_ = false;
    // The first save would make the folder anyway; without it there is
    // nowhere to put the lock.
    AppelsSysteme::CreerDossiers(QFileInfo(Chemin_).absolutePath());
    return Essayer(false);
}

TVerrouCarnet::TResultat TVerrouCarnet::Essayer(bool forcer)
{
    // Qt would open whatever is there and wait on a FIFO for ever; a folder
    // or a dangling link would pass for a live lock.
    if (const mode_t type = TypeDuChemin(Chemin_); type != 0 && type != S_IFREG)
        return PasUnFichier;
    Verrou_ = std::make_unique<QLockFile>(Chemin_);
    // Never stale by age: a logbook stays open for hours. A dead holder on
    // this machine is still recognised at once, by its process id.
    Verrou_->setStaleLockTime(0);
    // removeStaleLockFile() still respects the system lock of a live holder
    // on this machine.
    if (Verrou_->tryLock(0)
        || ((forcer || SansProprietaire()) && Verrou_->removeStaleLockFile() && Verrou_->tryLock(0)))
        return Pris;
    return Refus();
}

TVerrouCarnet::TResultat TVerrouCarnet::Refus()
{
    const bool tenu = Verrou_->error() == QLockFile::LockFailedError;
    Verrou_.reset();
    if (!tenu)
        return Impossible;
    if (const mode_t type = TypeDuChemin(Chemin_); type != 0 && type != S_IFREG)
        return PasUnFichier;
    const TContenuVerrou contenu = LireVerrou(Chemin_);
    Detenteur_.Programme = contenu.Programme;
    Detenteur_.Hote = contenu.Hote;
    Detenteur_.Depuis = QFileInfo(Chemin_).lastModified();
    // Qt has already checked a holder on this machine: it is alive. The
    // machine id tells better than the host name, which two computers may
    // share.
    const QByteArray machine = QSysInfo::machineUniqueId();
    const bool ici = !contenu.Machine.isEmpty() && !machine.isEmpty()
        ? contenu.Machine == machine
        : !contenu.Hote.isEmpty() && contenu.Hote == QSysInfo::machineHostName();
    // This very copy's lock, which it could not remove (its folder became
    // read-only): no other copy holds the logbook, and no lock can be made.
    if (ici && contenu.Pid == QCoreApplication::applicationPid())
        return Impossible;
    // An empty lock that was not taken over above is dated in the future
    // (a power cut while it was written, then the clock corrected) or was
    // made a moment ago: nothing in it can be checked, nor can a lock dated
    // in the future, whose age says nothing. The user decides, for
    // otherwise it would trap them for as long as the clock lags.
    const bool futur = Detenteur_.Depuis.isValid()
        && QDateTime::currentDateTime().secsTo(Detenteur_.Depuis) > DelaiEcriture;
    RepriseProposee_ = contenu.Vide || futur || !contenu.Lisible || !ici;
    return RepriseProposee_ ? AutreMachine : DejaOuvert;
}

TVerrouCarnet::TResultat TVerrouCarnet::PrendreQuandMeme()
{
    if (EstPris())
        return Pris;
    if (!RepriseProposee_)
        return Prendre();
    const TResultat resultat = Essayer(true);
    if (resultat == Pris)
        RepriseProposee_ = false;
    return resultat;
}

bool TVerrouCarnet::SansProprietaire() const
{
    // A lock file with no owner in it is what a power cut leaves (its
    // content was never flushed) or a copy killed while making it. Qt
    // would take it for a live lock for ever. Left a few seconds to a copy
    // that is writing it right now; a live Qt holder also keeps a system
    // lock on it, which removeStaleLockFile() respects.
    qint64 pid = 0;
    QString hote;
    QString programme;
    if (Verrou_->error() != QLockFile::LockFailedError || Verrou_->getLockInfo(&pid, &hote, &programme))
        return false;
    const QDateTime modifie = QFileInfo(Chemin_).lastModified();
    return modifie.isValid() && modifie.secsTo(QDateTime::currentDateTime()) > DelaiEcriture;
}

QString TVerrouCarnet::DescriptionDetenteur() const
{
    QStringList parties;
    if (!Detenteur_.Hote.isEmpty())
        parties << QStringLiteral("sur «\u00A0%1\u00A0»").arg(Detenteur_.Hote);
    if (Detenteur_.Depuis.isValid())
        parties << QStringLiteral("depuis le %1 à %2")
                       .arg(Detenteur_.Depuis.toString(QStringLiteral("dd/MM/yyyy")),
                            HeureEnFrancais::Minute(Detenteur_.Depuis.time()));
    return parties.join(QLatin1Char(' '));
}

void TVerrouCarnet::Rendre()
{
    if (Verrou_)
        Verrou_->unlock();
    Verrou_.reset();
}
