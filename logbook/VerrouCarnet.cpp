#include "VerrouCarnet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

TVerrouCarnet::TVerrouCarnet(const QString &carnet)
    : Chemin_(CheminVerrou(carnet))
{
}

TVerrouCarnet::~TVerrouCarnet()
{
    Rendre();
}

QString TVerrouCarnet::CheminVerrou(const QString &carnet)
{
    const QFileInfo info(carnet);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

TVerrouCarnet::TResultat TVerrouCarnet::Prendre()
{
    if (EstPris())
        return Pris;
    // The first save would make the folder anyway; without it there is
    // nowhere to put the lock.
    QDir().mkpath(QFileInfo(Chemin_).absolutePath());
    Verrou_ = std::make_unique<QLockFile>(Chemin_);
    // Never stale by age: a logbook stays open for hours. A dead holder is
    // still recognised at once, by its process id.
    Verrou_->setStaleLockTime(0);
    if (Verrou_->tryLock(0) || (SansProprietaire() && Verrou_->removeStaleLockFile() && Verrou_->tryLock(0)))
        return Pris;
    const bool tenu = Verrou_->error() == QLockFile::LockFailedError;
    Verrou_.reset();
    return tenu ? DejaOuvert : Impossible;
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

void TVerrouCarnet::Rendre()
{
    if (Verrou_)
        Verrou_->unlock();
    Verrou_.reset();
}
