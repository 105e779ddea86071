/*
 * Turns a list of Qt strings into a null-terminated argument array, runs it as a child process and
 * waits for its end.
 */
#include "SupportCommande.h"

#include <QFile>

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char **environ;

TArgumentsExec::TArgumentsExec(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        Octets_.push_back(QFile::encodeName(argument));
    // These pointers lead into Octets_, so it must not change after this pass.
    for (QByteArray &argument : Octets_)
        Argv_.push_back(argument.data());
    Argv_.push_back(nullptr);
}

int ExecuterCommande(const QStringList &arguments)
{
    TArgumentsExec argv(arguments);
    pid_t pid = 0;
    // An empty list is refused first, since Argv()[0] would then be the null terminator.
    if (argv.Nombre() == 0 || ::posix_spawnp(&pid, argv.Argv()[0], nullptr, nullptr, argv.Argv(), environ) != 0)
        return -1;
    int statut = 0;
    if (::waitpid(pid, &statut, 0) != pid || !WIFEXITED(statut))
        return -1;
    return WEXITSTATUS(statut);
}
