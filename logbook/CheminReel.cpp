#include "CheminReel.h"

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
    for (;;) {
        const QByteArray nom = QFile::encodeName(partie);
        struct stat etat {};
        if (::lstat(nom.constData(), &etat) == 0)
            return S_ISLNK(etat.st_mode) && ::stat(nom.constData(), &etat) != 0 && errno == ENOENT;
        if (errno != ENOENT)
            return false;
        const QString parent = QFileInfo(partie).path();
        if (parent == partie)
            return false;
        partie = parent;
    }
}

QString Cible(const QString &chemin)
{
    const QFileInfo info(chemin);
    const QString canonique = info.canonicalFilePath();
    return canonique.isEmpty() ? info.absoluteFilePath() : canonique;
}

}
