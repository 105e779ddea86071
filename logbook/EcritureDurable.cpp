#include "EcritureDurable.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char Lettres[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int LongueurAleatoire = 6;
constexpr char Marque[] = ".gravolin-";

// ".X.gravolin-XXXXXX", for any X: what a writer names its file.
bool EstTemporaire(const char *nom)
{
    const std::size_t longueur = std::strlen(nom);
    const std::size_t suffixe = sizeof Marque - 1 + LongueurAleatoire;
    if (nom[0] != '.' || longueur < suffixe + 2 || std::strncmp(nom + longueur - suffixe, Marque, sizeof Marque - 1) != 0)
        return false;
    for (const char *c = nom + longueur - LongueurAleatoire; *c; ++c)
        if (!std::strchr(Lettres, *c))
            return false;
    return true;
}

QByteArray NomAuHasard(const QByteArray &radical)
{
    QByteArray nom = radical;
    for (int i = 0; i < LongueurAleatoire; ++i)
        nom += Lettres[QRandomGenerator::global()->bounded(int(sizeof Lettres) - 1)];
    return nom;
}

}

TEcritureDurable::TEcritureDurable(const QString &cible, mode_t modeNeuf, TSiPresent siPresent)
    : Cible_(QFile::encodeName(cible)), Dossier_(QFile::encodeName(QFileInfo(cible).absolutePath())),
      Radical_(Dossier_ + "/." + QFile::encodeName(QFileInfo(cible).fileName()) + Marque), ModeNeuf_(modeNeuf),
      SiPresent_(siPresent)
{
}

TEcritureDurable::~TEcritureDurable()
{
    if (!Temporaire_.isEmpty())
        ::unlink(Temporaire_.constData());
}

void TEcritureDurable::DonnerA(uid_t proprietaire, gid_t groupe)
{
    ProprietaireNeuf_ = {proprietaire, groupe};
}

TIssue TEcritureDurable::Ouvrir()
{
    EcritureDurable::RetirerAbandonnes(Dossier_);
    struct stat etat {};
    if (SiPresent_ == TSiPresent::Garder) {
        // Nothing there is taken over, not even its owner or mode.
    } else if (::stat(Cible_.constData(), &etat) == 0) {
        if (S_ISREG(etat.st_mode))
            Remplace_ = etat;
    } else if (errno != ENOENT) {
        return TIssue::DepuisErrno(errno);
    }

    // Unnamed where the file system allows it: a killed writer then
    // leaves nothing at all.
    Fichier_ = AppelsSysteme::TDescripteur(::open(Dossier_.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!Fichier_.EstOuvert()) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return TIssue::DepuisErrno(errno);
        for (;;) {
            QByteArray nom = NomAuHasard(Radical_);
            Fichier_ = AppelsSysteme::TDescripteur(::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (Fichier_.EstOuvert()) {
                Temporaire_ = std::move(nom);
                break;
            }
            if (errno != EEXIST)
                return TIssue::DepuisErrno(errno);
        }
    }
    // Where locks are not kept (some network file systems), the file is
    // only never taken for a leftover: no one else can lock it either.
    static_cast<void>(::flock(Fichier_.Fd(), LOCK_EX));
    // The file stays its owner's: another user (root through sudo) writing
    // it must not take it from them. What cannot be given back is refused
    // before a byte is written.
    const auto [proprietaire, groupe] = Remplace_ ? std::pair{Remplace_->st_uid, Remplace_->st_gid}
                                                  : ProprietaireNeuf_.value_or(std::pair{::geteuid(), ::getegid()});
    if ((proprietaire != ::geteuid() || groupe != ::getegid()) && ::fchown(Fichier_.Fd(), proprietaire, groupe) != 0)
        return errno == EPERM ? TIssue{TIssue::ProprietaireNonRendu, EPERM} : TIssue::DepuisErrno(errno);
    if (::fchmod(Fichier_.Fd(), Remplace_ ? Remplace_->st_mode & 07777 : ModeNeuf_) != 0)
        return TIssue::DepuisErrno(errno);
    Ecriture_ = AppelsSysteme::TEcritureVersDisque(Fichier_.Fd());
    return {};
}

bool TEcritureDurable::Lier(int fd)
{
    EcritureDurable::RetirerAbandonnes(Dossier_);
    // The same open file as fd: its lock is the file's from the start.
    AppelsSysteme::TDescripteur lie(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!lie.EstOuvert() || ::flock(lie.Fd(), LOCK_EX | LOCK_NB) != 0)
        return false;
    const QByteArray source = "/proc/self/fd/" + QByteArray::number(fd);
    for (;;) {
        QByteArray nom = NomAuHasard(Radical_);
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, nom.constData(), AT_SYMLINK_FOLLOW) == 0) {
            Temporaire_ = std::move(nom);
            Fichier_ = std::move(lie);
            return true;
        }
        if (errno != EEXIST) {
            // fd shares the lock, and stays open after this one.
            ::flock(lie.Fd(), LOCK_UN);
            return false;
        }
    }
}

TIssue TEcritureDurable::Ecrire(const void *donnees, std::size_t taille)
{
    return TIssue::DepuisErrno(Ecriture_.Ecrire(donnees, taille));
}

TIssue TEcritureDurable::Copier(int fd)
{
    std::vector<char> tampon(std::size_t(1) << 20);
    for (;;) {
        std::size_t lu = 0;
        if (const int erreur = AppelsSysteme::LireTout(fd, tampon.data(), tampon.size(), lu))
            return TIssue::DepuisErrno(erreur);
        if (lu == 0)
            return {};
        if (const TIssue issue = Ecrire(tampon.data(), lu); !issue.Reussie())
            return issue;
    }
}

TIssue TEcritureDurable::Preparer()
{
    const int fd = Fichier_.Fd();
    if (::fsync(fd) != 0 || ::fstat(fd, &Etat_) != 0)
        return TIssue::DepuisErrno(errno);
    const QByteArray lien = "/proc/self/fd/" + QByteArray::number(fd);
    while (Temporaire_.isEmpty()) {
        QByteArray nom = NomAuHasard(Radical_);
        if (::linkat(AT_FDCWD, lien.constData(), AT_FDCWD, nom.constData(), AT_SYMLINK_FOLLOW) == 0)
            Temporaire_ = std::move(nom);
        else if (errno != EEXIST)
            return TIssue::DepuisErrno(errno);
    }
    // A folder that cannot be read (0300) cannot be flushed either: the
    // file is put in place all the same, and the warning says so.
    FdDossier_ = AppelsSysteme::TDescripteur(::open(Dossier_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return {};
}

TIssue TEcritureDurable::PreparerAvec(std::initializer_list<QByteArrayView> morceaux)
{
    TIssue issue = Ouvrir();
    for (const QByteArrayView morceau : morceaux)
        if (issue.Reussie())
            issue = Ecrire(morceau.data(), std::size_t(morceau.size()));
    return issue.Reussie() ? Preparer() : issue;
}

TIssue TEcritureDurable::Remplacer() noexcept
{
    if (::rename(Temporaire_.constData(), Cible_.constData()) != 0)
        return TIssue::DepuisErrno(errno);
    // Over a second name of the same file (a kept version linked where it
    // already was), rename does nothing and succeeds: the hidden name would
    // stay for ever.
    struct stat reste {};
    if (::lstat(Temporaire_.constData(), &reste) == 0 && reste.st_dev == Etat_.st_dev && reste.st_ino == Etat_.st_ino)
        ::unlink(Temporaire_.constData());
    Terminer();
    return {};
}

TIssue TEcritureDurable::Poser() noexcept
{
    // Where it takes a link then the removal, a writer killed in between
    // leaves a second name, which the next write in the folder removes as
    // any leftover.
    if (const int erreur = AppelsSysteme::RenommerSansRemplacer(Temporaire_.constData(), Cible_.constData()))
        return TIssue::DepuisErrno(erreur);
    Terminer();
    return {};
}

void TEcritureDurable::Recibler(const QString &cible)
{
    Cible_ = QFile::encodeName(cible);
}

void TEcritureDurable::Terminer() noexcept
{
    Temporaire_.clear();
    DossierSynchronise_ = FdDossier_.EstOuvert() && (::fsync(FdDossier_.Fd()) == 0 || errno == EINVAL);
    // The lock goes with the descriptor, once the name it guarded is gone.
    static_cast<void>(Fichier_.Fermer());
}

namespace EcritureDurable {

void RetirerAbandonnes(const QByteArray &dossier) noexcept
{
    const int fdDossier = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDossier < 0)
        return;
    DIR *liste = ::fdopendir(fdDossier);
    if (!liste) {
        ::close(fdDossier);
        return;
    }
    while (const dirent *entree = ::readdir(liste)) {
        struct stat etat {};
        if (!EstTemporaire(entree->d_name) || ::fstatat(fdDossier, entree->d_name, &etat, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(etat.st_mode) || etat.st_uid != ::geteuid())
            continue;
        const AppelsSysteme::TDescripteur fichier(
            ::openat(fdDossier, entree->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fichier.EstOuvert() && ::flock(fichier.Fd(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(fdDossier, entree->d_name, 0);
    }
    ::closedir(liste);
}

}
