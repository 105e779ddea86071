/*
 * Gives the logbook's folder a temporary file to write to, and clears out those left behind.
 * Ouvrir returns a descriptor, on a nameless file where the file system can make one, and Nommer
 * then gives that file a random name. Chemin_ holds the name once there is one, and the destructor
 * unlinks it if it is still set. RetirerAbandonnes finds leftovers by the same prefix and letters
 * that Nommer uses.
 */
#include "TemporairesCarnet.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TemporairesCarnet {

namespace {

constexpr char Lettres[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int LongueurAleatoire = 6;

QByteArray Radical(const QString &carnet)
{
    return '.' + QFile::encodeName(QFileInfo(carnet).fileName()) + ".tmp-";
}

// For "peche.adr", ".peche.adr.tmp-a1B2c3" matches; with five or seven characters at the end it
// does not.
bool EstTemporaire(const char *nom, const QByteArray &radical)
{
    if (std::strncmp(nom, radical.constData(), std::size_t(radical.size())) != 0)
        return false;
    const char *fin = nom + radical.size();
    if (std::strlen(fin) != LongueurAleatoire)
        return false;
    for (const char *c = fin; *c; ++c)
        if (!std::strchr(Lettres, *c))
            return false;
    return true;
}

}

TTemporaire::TTemporaire(const QString &carnet)
    : Dossier_(QFile::encodeName(QFileInfo(carnet).absolutePath())), Radical_(Radical(carnet))
{
}

TTemporaire::~TTemporaire()
{
    if (!Chemin_.isEmpty())
        ::unlink(Chemin_.constData());
}

int TTemporaire::Ouvrir()
{
    const int fd = ::open(Dossier_.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // These errors mean that nameless files are not supported here; any other failure goes back to
    // the caller.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    return Nommer(-1) == 0 ? ::open(Chemin_.constData(), O_WRONLY | O_CLOEXEC) : -1;
}

int TTemporaire::Nommer(int fd)
{
    // Ouvrir's fallback has already named the file, so a later call changes nothing.
    if (!Chemin_.isEmpty())
        return 0;
    const QByteArray lien = "/proc/self/fd/" + QByteArray::number(fd);
    for (;;) {
        QByteArray nom = Dossier_ + '/' + Radical_;
        // sizeof counts the final NUL: 63 - 1 gives indexes 0 to 61.
        for (int i = 0; i < LongueurAleatoire; ++i)
            nom += Lettres[QRandomGenerator::global()->bounded(int(sizeof Lettres) - 1)];
        if (fd >= 0) {
            if (::linkat(AT_FDCWD, lien.constData(), AT_FDCWD, nom.constData(), AT_SYMLINK_FOLLOW) == 0) {
                Chemin_ = nom;
                return 0;
            }
        } else {
            const int cree = ::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (cree >= 0) {
                ::close(cree);
                Chemin_ = nom;
                return 0;
            }
        }
        // Neither call replaces an existing file, so a taken name only means another draw.
        if (errno != EEXIST)
            return errno;
    }
}

void RetirerAbandonnes(const QString &carnet) noexcept
{
    try {
        const QByteArray dossier = QFile::encodeName(QFileInfo(carnet).absolutePath());
        const QByteArray radical = Radical(carnet);
        const int fdDossier = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDossier < 0)
            return;
        // From here the descriptor belongs to liste, and closedir closes it.
        DIR *liste = ::fdopendir(fdDossier);
        if (!liste) {
            ::close(fdDossier);
            return;
        }
        while (const dirent *entree = ::readdir(liste)) {
            // Links are not followed: a symbolic link or folder with a matching name stays.
            struct stat etat {};
            if (EstTemporaire(entree->d_name, radical)
                && ::fstatat(fdDossier, entree->d_name, &etat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(etat.st_mode))
                ::unlinkat(fdDossier, entree->d_name, 0);
        }
        ::closedir(liste);
    } catch (...) {
    }
}

}
