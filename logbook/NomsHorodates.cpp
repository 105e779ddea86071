/*
 * Builds file names from a local time and creates the first one that is free, adding a rank when
 * several fall in the same second.
 */
#include "NomsHorodates.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace NomsHorodates {

QString Horodatage(std::time_t quand)
{
    struct tm local {};
    char texte[32] = "0000-00-00-000000";
    // If the conversion fails, the zeros stay, so there is still a usable name.
    if (::localtime_r(&quand, &local))
        std::strftime(texte, sizeof texte, "%Y-%m-%d-%H%M%S", &local);
    return QString::fromLatin1(texte);
}

QString NomHorodate(const QString &radical, std::time_t quand, int rang)
{
    QString nom = radical + Horodatage(quand);
    if (rang > 1)
        nom += QLatin1Char('-') + QString::number(rang);
    return nom + QLatin1String(".adr");
}

int CreerHorodate(const QString &dossier, const QString &radical, std::time_t quand, QString &chemin)
{
    for (int rang = 1;; ++rang) {
        chemin = dossier + QLatin1Char('/') + NomHorodate(radical, quand, rang);
        // O_EXCL makes the test and the creation one step, so two processes can't get the same
        // name. A name already taken moves on to "-2", then "-3".
        const int fd = ::open(QFile::encodeName(chemin).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -errno;
    }
}

}
