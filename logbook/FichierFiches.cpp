#include "FichierFiches.h"

#include "EInOutError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace FichierFiches {

namespace {

// errno as the failing call left it. Qt refuses a few things before any
// system call (a folder opened as a file, a read-only target of a QSaveFile);
// errno is then 0 and what it refused is an access to a file it cannot use.
EInOutError ErreurSysteme(int numeroErreur)
{
    if (numeroErreur == 0)
        return EInOutError(EInOutError::AccesRefuse);
    return EInOutError::DepuisErrno(numeroErreur);
}

// Makes the rename of the saved file survive a power cut.
void SynchroniserDossier([[maybe_unused]] const QString &dossier)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError::DepuisErrno(errno);
    const int resultat = ::fsync(fd);
    const int numeroErreur = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; they keep renames anyway.
    if (resultat != 0 && numeroErreur != EINVAL)
        throw EInOutError::DepuisErrno(numeroErreur);
#endif
}

// A large table fills far faster in huge pages: one page fault per 2 MB
// instead of one per 4 KB. Only a hint; a refusal does no harm.
void PreferGrandesPages([[maybe_unused]] const std::vector<TFiche> &fiches)
{
#ifdef Q_OS_LINUX
    constexpr std::size_t Seuil = std::size_t(32) << 20; // below, the block may share the heap
    constexpr std::uintptr_t GrandePage = std::uintptr_t(2) << 20;
    const std::size_t octets = fiches.capacity() * sizeof(TFiche);
    if (octets < Seuil)
        return;
    const auto debut = reinterpret_cast<std::uintptr_t>(fiches.data());
    const std::uintptr_t premiere = (debut + GrandePage - 1) & ~(GrandePage - 1);
    const std::uintptr_t fin = (debut + octets) & ~(GrandePage - 1);
    if (fin > premiere)
        ::madvise(reinterpret_cast<void *>(premiere), fin - premiere, MADV_HUGEPAGE);
#endif
}

}

std::vector<TFiche> Lire(QIODevice &source)
{
    const qint64 nombre = source.size() / TailleFiche;
    if (nombre == 0)
        return {};
    std::vector<TFiche> fiches;
    fiches.reserve(static_cast<std::size_t>(nombre));
    PreferGrandesPages(fiches);
    fiches.resize(static_cast<std::size_t>(nombre));
    const qint64 attendu = nombre * TailleFiche;
    errno = 0;
    const qint64 lu = source.read(reinterpret_cast<char *>(fiches.data()), attendu);
    if (lu < 0)
        throw ErreurSysteme(errno);
    if (lu != attendu)
        throw EInOutError(EInOutError::LectureAuDela);
    return fiches;
}

void Ecrire(QIODevice &cible, std::span<const TFiche> fiches)
{
    if (fiches.empty())
        return;
    const qint64 attendu = static_cast<qint64>(fiches.size_bytes());
    errno = 0;
    const qint64 ecrit = cible.write(reinterpret_cast<const char *>(fiches.data()), attendu);
    if (ecrit < 0)
        throw ErreurSysteme(errno);
    if (ecrit != attendu)
        throw EInOutError(EInOutError::DisquePlein);
}

std::optional<std::vector<TFiche>> Charger(const QString &chemin)
{
    QFile fichier(chemin);
    errno = 0;
    if (!fichier.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const int numeroErreur = errno;
        if (numeroErreur == ENOENT)
            return std::nullopt;
        throw ErreurSysteme(numeroErreur);
    }
    return Lire(fichier);
}

void Enregistrer(const QString &chemin, std::span<const TFiche> fiches)
{
    const QString dossier = QFileInfo(chemin).absolutePath();
    std::error_code erreurDossier;
    std::filesystem::create_directories(std::filesystem::path(dossier.toStdU16String()), erreurDossier);
    if (erreurDossier)
        throw EInOutError::DepuisErrno(erreurDossier.value());

    QSaveFile fichier(chemin);
    fichier.setDirectWriteFallback(false);
    errno = 0;
    if (!fichier.open(QIODevice::WriteOnly))
        throw ErreurSysteme(errno);
    Ecrire(fichier, fiches);
    // Qt's commit() can report success after its own final flush failed,
    // leaving an empty file: flush first and give up while the old file
    // is still in place.
    errno = 0;
    if (!fichier.flush()) {
        const int numeroErreur = errno;
        fichier.cancelWriting();
        throw ErreurSysteme(numeroErreur);
    }
#ifndef Q_OS_WIN
    // commit() syncs too but ignores a failure, then renames anyway.
    if (::fsync(fichier.handle()) != 0) {
        const int numeroErreur = errno;
        fichier.cancelWriting();
        throw ErreurSysteme(numeroErreur);
    }
#endif
    errno = 0;
    if (!fichier.commit())
        throw ErreurSysteme(errno);
    // Through a symbolic link, the rename happened in the target's folder.
    SynchroniserDossier(QFileInfo(QFileInfo(chemin).canonicalFilePath()).absolutePath());
}

}
