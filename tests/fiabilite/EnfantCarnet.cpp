#include "EnfantCarnet.h"

#include "SupportCommande.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

bool HorlogeDecalee(const TOptionsEnfant &options)
{
    return std::any_of(options.Environnement.begin(), options.Environnement.end(), [](const QByteArray &variable) {
        return variable.startsWith("LD_PRELOAD=") && variable.contains("libfaketime");
    });
}

// libfaketime keeps its clock in shared memory named after the process and
// removes it as the process ends; a child killed by a signal leaves it in
// /dev/shm, and the tests must leave the machine as they found it.
void RetirerHorloge(pid_t pid)
{
    for (const char *modele : {"/dev/shm/faketime_shm_%ld", "/dev/shm/sem.faketime_sem_%ld"}) {
        char nom[64];
        std::snprintf(nom, sizeof nom, modele, static_cast<long>(pid));
        ::unlink(nom);
    }
}

}

TFinEnfant LancerEnfant(const QStringList &arguments, const TOptionsEnfant &options)
{
    TArgumentsExec argv(arguments);
    QList<QByteArray> variables = options.Environnement;
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    for (char **v = environ; *v; ++v)
        envp.push_back(*v);
    envp.push_back(nullptr);

    // posix_spawn, not fork: a forked copy of this process would run its
    // signal handlers (Qt Test's) and its lazy symbol lookups, under locks
    // another thread may hold, until exec. The size limit is passed down
    // by setting it here around the spawn.
    posix_spawn_file_actions_t fichiers;
    ::posix_spawn_file_actions_init(&fichiers);
    // GRAVOLIN_BAVARD=1 lets what the commands say through, to follow a replay.
    const bool bavard = qEnvironmentVariableIsSet("GRAVOLIN_BAVARD");
    const QByteArray erreurs = QFile::encodeName(options.Erreurs);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fd == STDERR_FILENO && !erreurs.isEmpty())
            ::posix_spawn_file_actions_addopen(&fichiers, fd, erreurs.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else if (!bavard || fd == STDIN_FILENO)
            ::posix_spawn_file_actions_addopen(&fichiers, fd, "/dev/null", O_RDWR, 0);
    }
    posix_spawnattr_t attributs;
    ::posix_spawnattr_init(&attributs);
    sigset_t tous;
    sigfillset(&tous);
    sigdelset(&tous, SIGKILL);
    sigdelset(&tous, SIGSTOP);
    sigset_t aucun;
    sigemptyset(&aucun);
    ::posix_spawnattr_setsigdefault(&attributs, &tous);
    ::posix_spawnattr_setsigmask(&attributs, &aucun);
    ::posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    rlimit avant{};
    ::getrlimit(RLIMIT_FSIZE, &avant);
    if (options.LimiteFichiers >= 0) {
        const rlimit limite{static_cast<rlim_t>(options.LimiteFichiers), avant.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    pid_t pid = 0;
    const int lance = ::posix_spawnp(&pid, argv.Argv()[0], &fichiers, &attributs, argv.Argv(), envp.data());
    ::setrlimit(RLIMIT_FSIZE, &avant);
    ::posix_spawnattr_destroy(&attributs);
    ::posix_spawn_file_actions_destroy(&fichiers);
    if (lance != 0)
        return {};
    if (options.Signal != 0) {
        timespec delai{options.DelaiMicrosecondes / 1000000, (options.DelaiMicrosecondes % 1000000) * 1000};
        while (::nanosleep(&delai, &delai) != 0) {
        }
        ::kill(pid, options.Signal);
    }
    int statut = 0;
    while (::waitpid(pid, &statut, 0) != pid) {
        if (errno != EINTR)
            return {};
    }
    TFinEnfant fin;
    if (WIFEXITED(statut))
        fin.Statut = WEXITSTATUS(statut);
    else if (WIFSIGNALED(statut))
        fin.Signal = WTERMSIG(statut);
    if (fin.Signal != 0 && HorlogeDecalee(options))
        RetirerHorloge(pid);
    return fin;
}
