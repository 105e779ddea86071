#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// Arguments as exec wants them, valid while this object lives.
class TArgumentsExec {
public:
    explicit TArgumentsExec(const QStringList &arguments);
    char **Argv() { return Argv_.data(); }
    std::size_t Nombre() const { return Octets_.size(); }

private:
    std::vector<QByteArray> Octets_;
    std::vector<char *> Argv_;
};

// Runs a command of the system (cp, touch...) and returns its exit status,
// or -1. Without QProcess, whose wait Valgrind reports as an error.
int ExecuterCommande(const QStringList &arguments);
