/*
 * Takes a file's state as one comparable value, and sets its modification time back so that a
 * later write stands out.
 */
#include "SupportTrace.h"

#include "SupportOctets.h"

#include <QDateTime>
#include <QFile>

#include <stdexcept>
#include <sys/stat.h>

TTrace Trace(const QString &chemin)
{
    struct stat etat {};
    if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0)
        return {};
    // Seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
    return {LireOctets(chemin), etat.st_ino, qint64(etat.st_mtim.tv_sec) * 1'000'000'000 + etat.st_mtim.tv_nsec};
}

void Vieillir(const QString &chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadWrite)
        || !fichier.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime))
        throw std::runtime_error("cannot date the file back");
}
