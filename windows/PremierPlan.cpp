#include "PremierPlan.h"

#include "IdentiteCarnet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

QByteArray TPremierPlan::CheminSocket(const QString &carnet)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(TIdentiteCarnet(carnet).Cle(), QCryptographicHash::Sha256).toHex().left(24);
    const QString execution = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    const QString nom = !execution.isEmpty() && QDir::isAbsolutePath(execution)
        ? execution + QStringLiteral("/gravolin-") + QLatin1String(empreinte)
        // The temporary folder is shared by all users: the name says whose.
        : QDir::tempPath() + QStringLiteral("/gravolin-%1-%2").arg(::getuid()).arg(QLatin1String(empreinte));
    return QFile::encodeName(nom);
}

namespace {

// Nothing when the path does not fit an address (a very deep runtime
// folder): the copies then simply do not call each other.
std::optional<sockaddr_un> Adresse(const QByteArray &chemin)
{
    sockaddr_un adresse {};
    adresse.sun_family = AF_UNIX;
    if (chemin.isEmpty() || std::size_t(chemin.size()) >= sizeof adresse.sun_path)
        return std::nullopt;
    std::memcpy(adresse.sun_path, chemin.constData(), std::size_t(chemin.size()));
    return adresse;
}

int Relier(int fd, const sockaddr_un &adresse)
{
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse);
}

}

TPremierPlan::TPremierPlan(QWidget &fenetre)
    : QObject(&fenetre), Fenetre_(fenetre)
{
}

TPremierPlan::~TPremierPlan()
{
    Arreter();
}

void TPremierPlan::Ecouter(const QString &carnet)
{
    Arreter();
    const QByteArray chemin = CheminSocket(carnet);
    const std::optional<sockaddr_un> adresse = Adresse(chemin);
    if (!adresse)
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // This copy holds the logbook: a socket left there is a crashed copy's.
    if (Relier(fd, *adresse) != 0 && (errno != EADDRINUSE || ::unlink(chemin.constData()) != 0
                                      || Relier(fd, *adresse) != 0)) {
        ::close(fd);
        return;
    }
    // Only this user calls (the runtime folder is private already).
    static_cast<void>(::chmod(chemin.constData(), S_IRUSR | S_IWUSR));
    if (::listen(fd, 4) != 0) {
        ::close(fd);
        ::unlink(chemin.constData());
        return;
    }
    Fd_ = fd;
    Chemin_ = chemin;
    Appels_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(Appels_, &QSocketNotifier::activated, this, [this] { Repondre(); });
}

void TPremierPlan::Repondre()
{
    int appel = -1;
    while ((appel = ::accept4(Fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
        ::close(appel);
    if (!Fenetre_.isVisible())
        return;
    Fenetre_.setWindowState(Fenetre_.windowState() & ~Qt::WindowMinimized);
    Fenetre_.raise();
    Fenetre_.activateWindow();
}

void TPremierPlan::Arreter()
{
    if (Fd_ < 0)
        return;
    delete Appels_;
    Appels_ = nullptr;
    ::close(Fd_);
    Fd_ = -1;
    ::unlink(Chemin_.constData());
    Chemin_.clear();
}

bool TPremierPlan::Demander(const QString &carnet)
{
    const std::optional<sockaddr_un> adresse = Adresse(CheminSocket(carnet));
    if (!adresse)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A copy that does not take the call within a second is not waited for.
    const timeval attente{1, 0};
    static_cast<void>(::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &attente, sizeof attente));
    const bool repondu = ::connect(fd, reinterpret_cast<const sockaddr *>(&*adresse), sizeof *adresse) == 0;
    ::close(fd);
    return repondu;
}
