#include "CheminFichier.h"

#include <QDir>
#include <QFile>

QString CheminFichier()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\peche.adr");
#else
    // Qt 6.4 takes a relative XDG_DATA_HOME as it is, so the logbook would
    // move with the current folder; the XDG rules say to ignore it.
    QString donnees = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (donnees.isEmpty() || QDir::isRelativePath(donnees))
        donnees = QDir::homePath() + QStringLiteral("/.local/share");
    return donnees + QStringLiteral("/gravolin/peche.adr");
#endif
}
