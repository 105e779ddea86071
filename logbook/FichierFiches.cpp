#include "FichierFiches.h"

#include "AppelsSysteme.h"
#include "CheminReel.h"
#include "ECarnetModifie.h"
#include "EInOutError.h"
#include "SauvegardesCarnet.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FichierFiches {

using AppelsSysteme::TDescripteur;

namespace {

void Verifier(int numeroErreur)
{
    if (numeroErreur != 0)
        throw EInOutError::DepuisErrno(numeroErreur);
}

// Room for nombre entries, not yet written: the read fills every byte, and
// a short read throws, taking the table with it.
TFiches TableDe(std::size_t nombre)
{
    return TFiches(nombre);
}

TEmpreinte EmpreinteDe(const struct stat &etat)
{
    TEmpreinte empreinte;
    empreinte.Absent = false;
    empreinte.Peripherique = static_cast<std::uint64_t>(etat.st_dev);
    empreinte.Inode = static_cast<std::uint64_t>(etat.st_ino);
    empreinte.Taille = static_cast<std::int64_t>(etat.st_size);
    empreinte.ModifieeNs = static_cast<std::int64_t>(etat.st_mtim.tv_sec) * 1'000'000'000 + etat.st_mtim.tv_nsec;
    return empreinte;
}

// The identity of what is at chemin now, following links. Throws when the
// path itself cannot be looked at (a file where a folder should be, a name
// too long, no right to search a folder).
TEmpreinte EmpreinteActuelle(const QByteArray &chemin, struct stat &etat)
{
    if (::stat(chemin.constData(), &etat) == 0)
        return EmpreinteDe(etat);
    Verifier(errno == ENOENT ? 0 : errno);
    return {};
}

void VerifierEmpreinte(const QByteArray &chemin, const TEmpreinte *attendue)
{
    struct stat etat {};
    if (attendue && EmpreinteActuelle(chemin, etat) != *attendue)
        throw ECarnetModifie();
}

// The temporary file of a save, removed unless it became the logbook.
struct TTemporaire {
    QByteArray Chemin;
    ~TTemporaire()
    {
        if (!Chemin.isEmpty())
            ::unlink(Chemin.constData());
    }
};

// Beside the file it will replace, so that the rename stays on one file
// system; named after it, so that a leftover is recognised at a glance.
// Creates the name with link (a descriptor given) or as a new empty file.
QByteArray NommerTemporaire(const QString &reel, int anonyme)
{
    static constexpr char Lettres[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray lien = "/proc/self/fd/" + QByteArray::number(anonyme);
    for (;;) {
        QByteArray nom = QFile::encodeName(reel) + '.';
        for (int i = 0; i < 6; ++i)
            nom += Lettres[QRandomGenerator::global()->bounded(int(sizeof Lettres) - 1)];
        if (anonyme >= 0) {
            if (::linkat(AT_FDCWD, lien.constData(), AT_FDCWD, nom.constData(), AT_SYMLINK_FOLLOW) == 0)
                return nom;
        } else {
            const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                return nom;
            }
        }
        if (errno != EEXIST)
            throw EInOutError::DepuisErrno(errno);
    }
}

// Where it can, the new version is written to a file with no name, which a
// killed save leaves nowhere; it gets its name only once whole and synced.
int OuvrirTemporaire(TTemporaire &temporaire, const QString &reel)
{
    const QString dossier = QFileInfo(reel).absolutePath();
    const int fd = ::open(QFile::encodeName(dossier).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd >= 0 ? fd : -errno;
    temporaire.Chemin = NommerTemporaire(reel, -1);
    const int nomme = ::open(temporaire.Chemin.constData(), O_WRONLY | O_CLOEXEC);
    return nomme >= 0 ? nomme : -errno;
}

TEmpreinte EnregistrerSi(const QString &chemin, std::span<const TFiche> fiches, const TEmpreinte *attendue)
{
    // Through a link to a drive that is not mounted, a new file would land
    // under the empty mount point and later be hidden by the real one.
    if (CheminReel::LienCasse(chemin))
        throw EInOutError(EInOutError::FichierIntrouvable);
    const QByteArray nomChemin = QFile::encodeName(chemin);
    VerifierEmpreinte(nomChemin, attendue);

    const QString reel = CheminReel::Cible(chemin);
    const QString dossier = QFileInfo(reel).absolutePath();
    std::error_code erreurDossier;
    std::filesystem::create_directories(std::filesystem::path(dossier.toStdU16String()), erreurDossier);
    Verifier(erreurDossier.value());

    const QByteArray nomReel = QFile::encodeName(reel);
    struct stat ancien {};
    const bool remplace = !EmpreinteActuelle(nomReel, ancien).Absent;
    if (remplace) {
        // Only a logbook file is replaced; a read-only one is the user's
        // wish to keep it as it is.
        if (!S_ISREG(ancien.st_mode))
            throw EInOutError(EInOutError::AccesRefuse);
        if (::faccessat(AT_FDCWD, nomReel.constData(), W_OK, AT_EACCESS) != 0)
            throw EInOutError::DepuisErrno(errno);
    }

    TTemporaire temporaire;
    const int ouvert = OuvrirTemporaire(temporaire, reel);
    Verifier(ouvert < 0 ? -ouvert : 0);
    TDescripteur descripteur(ouvert);
    const int fd = descripteur.Fd();
    // The new version keeps the permissions the user gave the old one; a
    // refusal leaves the default ones, as a new logbook would have.
    if (remplace)
        static_cast<void>(::fchmod(fd, ancien.st_mode & 07777));
    Verifier(AppelsSysteme::EcrireTout(fd, fiches.data(), fiches.size_bytes()));
    Verifier(::fsync(fd) == 0 ? 0 : errno);
    struct stat ecrit {};
    Verifier(::fstat(fd, &ecrit) == 0 ? 0 : errno);
    if (temporaire.Chemin.isEmpty())
        temporaire.Chemin = NommerTemporaire(reel, fd);
    Verifier(descripteur.Fermer());

    // Checked again at the last moment: the write may have taken a while.
    VerifierEmpreinte(nomChemin, attendue);
    if (remplace)
        SauvegardesCarnet::Ajouter(reel, QDateTime::currentDateTime());
    Verifier(::rename(temporaire.Chemin.constData(), nomReel.constData()) == 0 ? 0 : errno);
    temporaire.Chemin.clear();
    Verifier(AppelsSysteme::SynchroniserDossier(dossier));
    SauvegardesCarnet::Elaguer(reel);
    return EmpreinteDe(ecrit);
}

}

TFiches Lire(QIODevice &source)
{
    const qint64 nombre = source.size() / TailleFiche;
    if (nombre == 0)
        return {};
    TFiches fiches = TableDe(static_cast<std::size_t>(nombre));
    const qint64 attendu = nombre * TailleFiche;
    const qint64 lu = source.read(reinterpret_cast<char *>(fiches.data()), attendu);
    // An in-memory device gives no system error code to report.
    if (lu < 0)
        throw EInOutError::DepuisErrno(EIO);
    if (lu != attendu)
        throw EInOutError(EInOutError::LectureAuDela);
    return fiches;
}

void Ecrire(QIODevice &cible, std::span<const TFiche> fiches)
{
    if (fiches.empty())
        return;
    const qint64 attendu = static_cast<qint64>(fiches.size_bytes());
    const qint64 ecrit = cible.write(reinterpret_cast<const char *>(fiches.data()), attendu);
    if (ecrit < 0)
        throw EInOutError::DepuisErrno(EIO);
    if (ecrit != attendu)
        throw EInOutError(EInOutError::DisquePlein);
}

TCarnetLu Charger(const QString &chemin)
{
    const QByteArray nom = QFile::encodeName(chemin);
    // O_NONBLOCK: opening a FIFO with no writer, or some devices, would
    // otherwise wait for ever.
    TDescripteur fd(::open(nom.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.EstOuvert()) {
        const int numeroErreur = errno;
        if (numeroErreur == ENOENT && !CheminReel::LienCasse(chemin))
            return {};
        // A socket cannot be opened at all: not a logbook either.
        throw EInOutError::DepuisErrno(numeroErreur == ENXIO ? EACCES : numeroErreur);
    }
    struct stat etat {};
    Verifier(::fstat(fd.Fd(), &etat) == 0 ? 0 : errno);
    if (!S_ISREG(etat.st_mode))
        throw EInOutError(EInOutError::AccesRefuse);
    const int drapeaux = ::fcntl(fd.Fd(), F_GETFL);
    Verifier(drapeaux >= 0 && ::fcntl(fd.Fd(), F_SETFL, drapeaux & ~O_NONBLOCK) == 0 ? 0 : errno);

    TCarnetLu carnet;
    carnet.Empreinte = EmpreinteDe(etat);
    const auto nombre = static_cast<std::size_t>(etat.st_size / TailleFiche);
    if (nombre == 0)
        return carnet;
    carnet.Fiches = TableDe(nombre);
    std::size_t lu = 0;
    Verifier(AppelsSysteme::LireTout(fd.Fd(), carnet.Fiches.data(), nombre * sizeof(TFiche), lu));
    // The file shrank while it was read.
    if (lu != nombre * sizeof(TFiche))
        throw EInOutError(EInOutError::LectureAuDela);
    return carnet;
}

TEmpreinte Enregistrer(const QString &chemin, std::span<const TFiche> fiches, const TEmpreinte &empreinteAttendue)
{
    return EnregistrerSi(chemin, fiches, &empreinteAttendue);
}

TEmpreinte Enregistrer(const QString &chemin, std::span<const TFiche> fiches, TForcerRemplacement)
{
    return EnregistrerSi(chemin, fiches, nullptr);
}

}
