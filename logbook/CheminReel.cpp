#include "CheminReel.h"

#include "IdentiteCarnet.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace CheminReel {

bool LienCasse(const QString &chemin)
{
    // The deepest part of the path that exists tells: a link there whose
    // target is missing is what hides the rest.
    QString partie = QFileInfo(chemin).absoluteFilePath();
    struct stat etat {};
    if (PartieExistante(partie, etat, true) != 0)
        return false;
    return S_ISLNK(etat.st_mode) && ::stat(QFile::encodeName(partie).constData(), &etat) != 0 && errno == ENOENT;
}

int PartieExistante(QString &partie, struct stat &etat, bool lienCommeTel)
{
    for (;;) {
        const QByteArray nom = QFile::encodeName(partie);
        if ((lienCommeTel ? ::lstat(nom.constData(), &etat) : ::stat(nom.constData(), &etat)) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
        const QString parent = QFileInfo(partie).path();
        if (parent == partie)
            return ENOENT;
        partie = parent;
    }
}

QString Cible(const QString &chemin)
{
    return TIdentiteCarnet(chemin).Chemin();
}

}
