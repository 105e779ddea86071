/*
 * Runs test code without root rights and reports its failure as a string, empty for success. Under
 * root, ExecuterSansPrivileges forks: the child gives up its identity, runs the code through
 * Executer and sends the reason into a pipe, which the parent reads to the end before it collects
 * the child's status. For an ordinary user the code runs in the calling process and reports the
 * same way.
 */
#include "SupportSansPrivileges.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <exception>
#include <grp.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string RaisonDe(std::exception_ptr erreur)
{
    try {
        std::rethrow_exception(erreur);
    } catch (const std::exception &e) {
        // An empty what() would read as success, so it is given a text of its own.
        return e.what()[0] != '\0' ? e.what() : "exception with no message";
    } catch (...) {
        return "unknown exception";
    }
}

std::string Executer(const std::function<void()> &code)
{
    try {
        code();
        return {};
    } catch (...) {
        return RaisonDe(std::current_exception());
    }
}

void EcrireTout(int fd, const std::string &texte)
{
    std::size_t ecrit = 0;
    while (ecrit < texte.size()) {
        const ssize_t n = ::write(fd, texte.data() + ecrit, texte.size() - ecrit);
        // An interrupted write is tried again. After another error the rest of the text is lost,
        // but the exit status of 1 still tells the parent of the failure.
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            ecrit += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void FinirEnfant(int fd, const std::string &raison)
{
    EcrireTout(fd, raison);
    ::close(fd);
    // _exit: the child must not run the parent's exit handlers or destructors.
    ::_exit(raison.empty() ? 0 : 1);
}

}

bool EstRoot()
{
    return ::geteuid() == 0;
}

void Exiger(bool condition, const QString &message)
{
    if (!condition)
        throw std::runtime_error(message.toStdString());
}

QString ExecuterSansPrivileges(const std::function<void()> &code)
{
    if (!EstRoot())
        return QString::fromStdString(Executer(code));

    int tube[2];
    if (::pipe(tube) != 0)
        return QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    const pid_t enfant = ::fork();
    if (enfant < 0) {
        ::close(tube[0]);
        ::close(tube[1]);
        return QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The child works on a copy of the parent's memory: variables that code sets are not seen by
    // the caller, only the returned reason is.
    if (enfant == 0) {
        ::close(tube[0]);
        const gid_t groupe = IdSansPrivileges;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(groupe) != 0 || ::setuid(IdSansPrivileges) != 0)
            FinirEnfant(tube[1], std::string("cannot drop privileges: ") + std::strerror(errno));
        FinirEnfant(tube[1], Executer(code));
    }

    ::close(tube[1]);
    std::string raison;
    char morceau[512];
    // The end of the data comes only when no write end is left, hence the close above. Reading
    // before waitpid also keeps a long reason from filling the pipe and blocking both processes.
    for (;;) {
        const ssize_t n = ::read(tube[0], morceau, sizeof morceau);
        if (n > 0)
            raison.append(morceau, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(tube[0]);

    int etat = 0;
    while (::waitpid(enfant, &etat, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal is reported first, in place of any text received.
    if (WIFSIGNALED(etat))
        return QStringLiteral("child killed by signal %1").arg(WTERMSIG(etat));
    // Reached when code ends the process itself: exit(3) gives "child exited with status 3".
    if (WIFEXITED(etat) && WEXITSTATUS(etat) != 0 && raison.empty())
        return QStringLiteral("child exited with status %1").arg(WEXITSTATUS(etat));
    return QString::fromStdString(raison);
}

void DonnerAuSansPrivileges(const QString &chemin)
{
    if (!EstRoot())
        return;
    if (::chown(QFile::encodeName(chemin).constData(), IdSansPrivileges, IdSansPrivileges) != 0)
        throw std::runtime_error("chown " + chemin.toStdString() + ": " + std::strerror(errno));
}

TDossierSansPrivileges::TDossierSansPrivileges()
{
    // An invalid folder is left for EstValide() to report, but a failed chown throws from here.
    if (Dossier_.isValid())
        DonnerAuSansPrivileges(Dossier_.path());
}

QString TDossierSansPrivileges::Chemin(const QString &nom) const
{
    return nom.isEmpty() ? Dossier_.path() : Dossier_.filePath(nom);
}
