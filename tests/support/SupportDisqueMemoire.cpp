/*
 * Mounts a tmpfs of a chosen size over a temporary folder, then lets a test fill it, free it or
 * make it read-only. The constructor records a failure in Erreur_ instead of throwing, so
 * EstMonte() has to be checked first: filling would otherwise act on the file system beneath.
 * Filling and freeing share one hidden file. The destructor's body unmounts before the member
 * QTemporaryDir removes the folder.
 */
#include "SupportDisqueMemoire.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString NomRemplissage = QStringLiteral(".remplissage");

// Reads errno, so it has to be called right after the failing call, before anything else can
// change it.
QString ErreurSysteme(const char *appel)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(appel), QString::fromLocal8Bit(std::strerror(errno)));
}

QByteArray Options(qint64 taille)
{
    return "size=" + QByteArray::number(taille) + ",mode=0777";
}

}

TDisqueMemoire::TDisqueMemoire(qint64 taille)
    : Taille_(taille)
{
    if (!Dossier_.isValid()) {
        Erreur_ = Dossier_.errorString();
        return;
    }
    const QByteArray options = Options(Taille_);
    if (::mount("tmpfs", QFile::encodeName(Dossier_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        Erreur_ = ErreurSysteme("mount tmpfs");
        return;
    }
    Monte_ = true;
}

TDisqueMemoire::~TDisqueMemoire()
{
    if (!Monte_)
        return;
    const QByteArray point = QFile::encodeName(Dossier_.path());
    // A handle left open by a failing test must not leave a mount behind.
    if (::umount2(point.constData(), 0) != 0)
        ::umount2(point.constData(), MNT_DETACH);
}

QString TDisqueMemoire::Chemin(const QString &nom) const
{
    return nom.isEmpty() ? Dossier_.path() : Dossier_.filePath(nom);
}

qint64 TDisqueMemoire::OctetsLibres() const
{
    struct statvfs etat {};
    if (::statvfs(QFile::encodeName(Dossier_.path()).constData(), &etat) != 0)
        throw std::runtime_error(ErreurSysteme("statvfs").toStdString());
    return static_cast<qint64>(etat.f_bavail) * static_cast<qint64>(etat.f_frsize);
}

qint64 TDisqueMemoire::RemplirJusqua(qint64 libres)
{
    // With 1000000 bytes free and libres at 4096, 995904 are taken. When libres or fewer are
    // already free, nothing is written.
    const qint64 aPrendre = OctetsLibres() - libres;
    if (aPrendre <= 0)
        return OctetsLibres();
    const QByteArray chemin = QFile::encodeName(Chemin(NomRemplissage));
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(ErreurSysteme("open filler").toStdString());
    // Starts at the filler's current end, so that a second call adds to it instead of asking again
    // for blocks it already holds.
    const off_t fin = ::lseek(fd, 0, SEEK_END);
    const int resultat = ::posix_fallocate(fd, fin, static_cast<off_t>(aPrendre));
    ::close(fd);
    // posix_fallocate returns its error code and leaves errno alone, hence no ErreurSysteme here.
    if (resultat != 0)
        throw std::runtime_error("posix_fallocate: " + std::string(std::strerror(resultat)));
    return OctetsLibres();
}

void TDisqueMemoire::Liberer()
{
    QFile::remove(Chemin(NomRemplissage));
}

bool TDisqueMemoire::PasserEnLectureSeule()
{
    const QByteArray options = Options(Taille_);
    if (::mount("tmpfs", QFile::encodeName(Dossier_.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                options.constData()) != 0) {
        Erreur_ = ErreurSysteme("remount read-only");
        return false;
    }
    return true;
}
