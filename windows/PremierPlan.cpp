#include "PremierPlan.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <unistd.h>

namespace {

QString NomServeur(const QString &carnet)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(QFile::encodeName(carnet), QCryptographicHash::Sha256).toHex().left(24);
    const QString execution = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!execution.isEmpty() && QDir::isAbsolutePath(execution))
        return execution + QStringLiteral("/gravolin-") + QLatin1String(empreinte);
    // Qt puts a bare name in the temporary folder, shared by all users.
    return QStringLiteral("gravolin-%1-%2").arg(::getuid()).arg(QLatin1String(empreinte));
}

}

TPremierPlan::TPremierPlan(QWidget &fenetre)
    : QObject(&fenetre), Fenetre_(fenetre)
{
}

void TPremierPlan::Ecouter(const QString &carnet)
{
    Arreter();
    Serveur_ = new QLocalServer(this);
    Serveur_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString nom = NomServeur(carnet);
    // This copy holds the logbook: a socket left there is a crashed copy's.
    if (!Serveur_->listen(nom) && QLocalServer::removeServer(nom) && !Serveur_->listen(nom)) {
        Arreter();
        return;
    }
    connect(Serveur_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *appel = Serveur_->nextPendingConnection()) {
            appel->disconnectFromServer();
            appel->deleteLater();
        }
        if (!Fenetre_.isVisible())
            return;
        Fenetre_.setWindowState(Fenetre_.windowState() & ~Qt::WindowMinimized);
        Fenetre_.raise();
        Fenetre_.activateWindow();
    });
}

void TPremierPlan::Arreter()
{
    delete Serveur_;
    Serveur_ = nullptr;
}

bool TPremierPlan::Demander(const QString &carnet)
{
    QLocalSocket appel;
    appel.connectToServer(NomServeur(carnet));
    const bool repondu = appel.waitForConnected(1000);
    appel.abort();
    return repondu;
}
