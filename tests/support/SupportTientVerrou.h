#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// Another copy of the program on carnet, through tient_verrou (its path in
// TIENT_VERROU, which the test defines): it tries the lock, says how in its
// first line ("pris", "deja", "impossible" or "pas un fichier") and holds
// what it took until ArreterTientVerrou.
inline QByteArray LancerTientVerrou(QProcess &autre, const QString &carnet)
{
    autre.start(QStringLiteral(TIENT_VERROU), {carnet});
    if (!autre.waitForStarted(10'000))
        return "not started";
    while (!autre.canReadLine())
        if (!autre.waitForReadyRead(10'000))
            return "no answer";
    return autre.readLine().trimmed();
}

inline void ArreterTientVerrou(QProcess &autre)
{
    autre.closeWriteChannel();
    autre.waitForFinished(10'000);
}
