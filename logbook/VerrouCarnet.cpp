#include "VerrouCarnet.h"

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
    if (Verrou_->tryLock(0))
        return Pris;
    const bool tenu = Verrou_->error() == QLockFile::LockFailedError;
    Verrou_.reset();
    return tenu ? DejaOuvert : Impossible;
}

void TVerrouCarnet::Rendre()
{
    if (Verrou_)
        Verrou_->unlock();
    Verrou_.reset();
}
