#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Another program run beside the logbook, in a child process: a file size
// limit (ulimit -f) or a signal sent while it works are real conditions
// there, and the test itself needs no root for them.
struct TOptionsEnfant {
    // RLIMIT_FSIZE in bytes, or -1 for none.
    long long LimiteFichiers = -1;
    // The signal to send after DelaiMicrosecondes, or 0 for none.
    int Signal = 0;
    long DelaiMicrosecondes = 0;
    // Added to the environment, "NOM=valeur".
    QList<QByteArray> Environnement;
    // Where standard error goes instead of /dev/null, when not empty.
    QString Erreurs;
};

struct TFinEnfant {
    int Statut = -1; // exit status, or -1 when killed or not started
    int Signal = 0;  // the signal that ended it, or 0
};

// Runs arguments (the first one found in PATH); standard input, output and
// error on /dev/null.
TFinEnfant LancerEnfant(const QStringList &arguments, const TOptionsEnfant &options = {});
