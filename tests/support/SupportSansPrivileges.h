#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <sys/types.h>

// The user that permission tests run as when the tests run as root ("nobody").
inline constexpr uid_t IdSansPrivileges = 65534;

// True when the process runs as root, so that permission bits do not apply to it.
bool EstRoot();

// Throws with message when condition is false: the check to use inside
// ExecuterSansPrivileges, where Qt Test's macros cannot report.
void Exiger(bool condition, const QString &message);

// Runs code as user 65534 in a forked child when running as root, directly
// otherwise. Returns "" when code ran to its end, else why it failed (the
// message of what it threw, or how the child died).
QString ExecuterSansPrivileges(const std::function<void()> &code);

// Gives a file or folder to the unprivileged user (does nothing unless root).
void DonnerAuSansPrivileges(const QString &chemin);

// A temporary folder that the unprivileged user owns, so that code run by
// ExecuterSansPrivileges can create, rename and change files in it.
class TDossierSansPrivileges {
public:
    TDossierSansPrivileges();
    bool EstValide() const { return Dossier_.isValid(); }
    // The folder, or the path of nom inside it.
    QString Chemin(const QString &nom = {}) const;

private:
    QTemporaryDir Dossier_;
};
