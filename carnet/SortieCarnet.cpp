#include "SortieCarnet.h"

#include "Affichage.h"
#include "AppelsSysteme.h"
#include "CheminReel.h"
#include "ERefusCarnet.h"
#include "MessagesSysteme.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool EstSortieStandard(const QString &chemin)
{
    return chemin.isEmpty() || chemin == u"-" || chemin == u"/dev/stdout";
}

// A name no user file would have, beside the target, so that the rename
// stays on one file system.
int CreerTemporaire(const QString &cible, QString &chemin, unsigned droits)
{
    const QFileInfo info(cible);
    for (int essai = 0; essai < 100; ++essai) {
        chemin = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-")
            + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(QFile::encodeName(chemin).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, droits);
        if (fd >= 0 || errno != EEXIST)
            return fd >= 0 ? fd : -errno;
    }
    return -EEXIST;
}

}

TSortieCarnet::TSortieCarnet(const QString &chemin, unsigned droits)
    : Nom_(chemin)
{
    if (EstSortieStandard(chemin)) {
        Fd_ = STDOUT_FILENO;
        return;
    }
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat etat {};
    if (::stat(nom.constData(), &etat) == 0 && !S_ISREG(etat.st_mode)) {
        if (S_ISDIR(etat.st_mode))
            Echouer(EISDIR);
        // A device, a FIFO or a terminal: written as it is, as the shell's
        // ">" would. Opening a FIFO waits for its reader.
        Fd_ = ::open(nom.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (Fd_ < 0)
            Echouer(errno);
        Propre_ = true;
        return;
    }
    Cible_ = CheminReel::Cible(chemin);
    Remplace_ = QFileInfo::exists(Cible_);
    const int fd = CreerTemporaire(Cible_, Temporaire_, droits);
    if (fd < 0) {
        Temporaire_.clear();
        Echouer(-fd);
    }
    Fd_ = fd;
    Propre_ = true;
}

TSortieCarnet::~TSortieCarnet()
{
    if (Propre_ && Fd_ >= 0)
        ::close(Fd_);
    if (!Temporaire_.isEmpty())
        ::unlink(QFile::encodeName(Temporaire_).constData());
}

void TSortieCarnet::Ecrire(QByteArrayView octets)
{
    const int erreur = AppelsSysteme::EcrireTout(Fd_, octets.data(), static_cast<std::size_t>(octets.size()));
    if (erreur != 0)
        Echouer(erreur);
}

void TSortieCarnet::Terminer()
{
    if (Temporaire_.isEmpty()) {
        // A device may take the data only now; a terminal or a pipe has
        // nothing to flush (EINVAL).
        if (::fsync(Fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
            Echouer(errno);
        return;
    }
    // Flushed before it replaces a file: after a power cut the old file or
    // the whole new one is there, never an empty one. A new file has no
    // older version to lose.
    if (Remplace_ && ::fsync(Fd_) != 0)
        Echouer(errno);
    const int fd = Fd_;
    Fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        Echouer(errno);
    if (::rename(QFile::encodeName(Temporaire_).constData(), QFile::encodeName(Cible_).constData()) != 0)
        Echouer(errno);
    Temporaire_.clear();
    // The rename is done: the export is there, whatever the folder's sync says.
    (void)AppelsSysteme::SynchroniserDossier(QFileInfo(Cible_).absolutePath());
}

QString TSortieCarnet::Nom() const
{
    return EstSortieStandard(Nom_) ? QStringLiteral("la sortie standard") : MessagesSysteme::Cite(Nom_);
}

void TSortieCarnet::Echouer(int erreur) const
{
    if (erreur == EPIPE)
        throw ELecteurParti{};
    if (EstSortieStandard(Nom_))
        throw ERefusCarnet(QStringLiteral("écriture sur la sortie standard impossible\u00A0: %1")
                               .arg(MessagesSysteme::TexteErreur(erreur)));
    throw ERefusCarnet(QStringLiteral("écriture de %1 impossible\u00A0: %2")
                           .arg(MessagesSysteme::Cite(Nom_), MessagesSysteme::TexteErreur(erreur)));
}
