/*
 * Wraps POSIX calls so that a failure comes back as an errno value instead of an exception. The
 * read and write loops carry on after short transfers and EINTR, and the slicing writer is built
 * on the plain write loop. Opening yields a descriptor object that closes itself, and making
 * folders works up through missing parents before it retries.
 */
#include "AppelsSysteme.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppelsSysteme {

TDescripteur::~TDescripteur()
{
    Fermer();
}

int TDescripteur::Fermer()
{
    // A second call returns 0 without closing again, so an explicit Fermer() followed by the
    // destructor closes once.
    if (Fd_ < 0)
        return 0;
    const int resultat = ::close(Fd_);
    const int erreur = errno;
    Fd_ = -1;
    // After an interrupted close the descriptor is gone on Linux: no retry.
    return resultat == 0 || erreur == EINTR ? 0 : erreur;
}

int EcrireTout(int fd, const void *donnees, std::size_t taille)
{
    const auto *octets = static_cast<const char *>(donnees);
    while (taille > 0) {
        const ssize_t n = ::write(fd, octets, taille);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Counting zero progress as a full disk keeps the loop from spinning for ever.
        if (n == 0)
            return ENOSPC;
        octets += n;
        taille -= static_cast<std::size_t>(n);
    }
    return 0;
}

int TEcritureVersDisque::Ecrire(const void *donnees, std::size_t taille)
{
    constexpr std::size_t Tranche = std::size_t(4) << 20;
    const auto *octets = static_cast<const char *>(donnees);
    while (taille > 0) {
        // Up to the next hint, so that a large table is handed over in slices.
        const std::size_t morceau = std::min(taille, Tranche - std::size_t(Ecrit_ - Signale_));
        if (const int erreur = EcrireTout(Fd_, octets, morceau))
            return erreur;
        octets += morceau;
        taille -= morceau;
        Ecrit_ += static_cast<long long>(morceau);
        if (Ecrit_ - Signale_ == static_cast<long long>(Tranche)) {
            // Only a hint: where it is refused, the fsync does it all.
            static_cast<void>(::sync_file_range(Fd_, Signale_, Ecrit_ - Signale_, SYNC_FILE_RANGE_WRITE));
            Signale_ = Ecrit_;
        }
    }
    return 0;
}

TDescripteur OuvrirFichierOrdinaire(const QByteArray &nom, struct stat &etat, int drapeaux)
{
    TDescripteur fd(::open(nom.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | drapeaux));
    // Checking the open descriptor, not the name, ensures that the file examined is the one read.
    if (fd.EstOuvert() && (::fstat(fd.Fd(), &etat) != 0 || !S_ISREG(etat.st_mode)))
        fd.Fermer();
    return fd;
}

int LireTout(int fd, void *donnees, std::size_t taille, std::size_t &lu)
{
    auto *octets = static_cast<char *>(donnees);
    lu = 0;
    while (lu < taille) {
        const ssize_t n = ::read(fd, octets + lu, taille - lu);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        lu += static_cast<std::size_t>(n);
    }
    return 0;
}

int RenommerSansRemplacer(const char *de, const char *vers) noexcept
{
    if (::renameat2(AT_FDCWD, de, AT_FDCWD, vers, RENAME_NOREPLACE) == 0)
        return 0;
    // Only a refusal of the flag or of the call itself leads to the fallback; EEXIST goes back to
    // the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // link() also fails when vers exists, which keeps the rule of never replacing.
    if (::link(de, vers) != 0)
        return errno;
    ::unlink(de);
    return 0;
}

int CreerDossiers(const QString &dossier)
{
    const QByteArray chemin = QFile::encodeName(dossier);
    if (chemin.isEmpty())
        return ENOENT;
    if (::mkdir(chemin.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const qsizetype barre = dossier.lastIndexOf(QLatin1Char('/'));
    if (barre <= 0)
        return ENOENT;
    // With only /a present, /a/b/c fails with ENOENT, the recursion makes /a/b, then the last
    // mkdir makes c.
    if (const int erreur = CreerDossiers(dossier.left(barre)); erreur != 0)
        return erreur;
    return ::mkdir(chemin.constData(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

int CreerDossiersDe(const QString &dossier, const struct stat &carnet)
{
    const QByteArray chemin = QFile::encodeName(dossier);
    struct stat etat {};
    // A folder already there keeps its owner.
    if (::stat(chemin.constData(), &etat) == 0)
        return 0;
    if (const int erreur = CreerDossiers(dossier))
        return erreur;
    if ((carnet.st_uid != ::geteuid() || carnet.st_gid != ::getegid())
        && ::chown(chemin.constData(), carnet.st_uid, carnet.st_gid) != 0) {
        // Saved before rmdir can change it. Were the folder left behind, the next call would find
        // it and return 0 with the wrong owner.
        const int erreur = errno;
        ::rmdir(chemin.constData());
        return erreur;
    }
    return 0;
}

}
