#include "SortieCarnet.h"

#include "Affichage.h"
#include "AppelsSysteme.h"
#include "CheminReel.h"
#include "EInOutError.h"
#include "ERefusCarnet.h"
#include "MessagesSysteme.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool EstSortieStandard(const QString &chemin)
{
    return chemin.isEmpty() || chemin == u"-" || chemin == u"/dev/stdout";
}

}

TSortieCarnet::TSortieCarnet(const QString &chemin)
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
    // It holds what the logbook holds: as private as a new logbook.
    Fichier_ = std::make_unique<TEcritureDurable>(CheminReel::Cible(chemin), 0600);
    if (const TIssue issue = Fichier_->Ouvrir(); !issue.Reussie())
        Echouer(issue);
    Fd_ = Fichier_->Fd();
}

TSortieCarnet::~TSortieCarnet()
{
    if (Propre_ && Fd_ >= 0)
        ::close(Fd_);
}

void TSortieCarnet::Ecrire(QByteArrayView octets)
{
    const int erreur = AppelsSysteme::EcrireTout(Fd_, octets.data(), static_cast<std::size_t>(octets.size()));
    if (erreur != 0)
        Echouer(erreur);
}

void TSortieCarnet::Terminer()
{
    if (!Fichier_) {
        // A device may take the data only now; a terminal or a pipe has
        // nothing to flush (EINVAL).
        if (::fsync(Fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
            Echouer(errno);
        return;
    }
    if (const TIssue issue = Fichier_->Preparer(); !issue.Reussie())
        Echouer(issue);
    // The rename is the export's one step: once it is done, the export is
    // there, whatever the folder's flush says.
    if (const TIssue issue = Fichier_->Remplacer(); !issue.Reussie())
        Echouer(issue);
}

void TSortieCarnet::Echouer(const TIssue &issue) const
{
    if (issue.Genre == TIssue::Systeme)
        Echouer(issue.Errno);
    throw ERefusCarnet(QStringLiteral("écriture de %1 impossible\u00A0: %2")
                           .arg(MessagesSysteme::Cite(Nom_), TexteErreurSysteme(EInOutError::Depuis(issue))));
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
                               .arg(TexteErreurSysteme(erreur)));
    throw ERefusCarnet(QStringLiteral("écriture de %1 impossible\u00A0: %2")
                           .arg(MessagesSysteme::Cite(Nom_), TexteErreurSysteme(erreur)));
}
