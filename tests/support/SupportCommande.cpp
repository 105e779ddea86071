#include "SupportCommande.h"

#include <QFile>

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char **environ;

int ExecuterCommande(const QStringList &arguments)
{
    std::vector<QByteArray> octets;
    for (const QString &argument : arguments)
        octets.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : octets)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (argv.size() < 2 || ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int statut = 0;
    if (::waitpid(pid, &statut, 0) != pid || !WIFEXITED(statut))
        return -1;
    return WEXITSTATUS(statut);
}
