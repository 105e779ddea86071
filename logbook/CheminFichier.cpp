/*
 * Builds the logbook's path: fixed on Windows, elsewhere under the folder that DossierXdg works
 * out from the environment.
 */
#include "CheminFichier.h"

#include <QDir>
#include <QFile>

QString CheminFichier()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\peche.adr");
#else
    return DossierXdg("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/gravolin/peche.adr");
#endif
}

QString DossierXdg(const char *variable, const QString &sousMaison)
{
    const QString valeur = QFile::decodeName(qgetenv(variable));
    // An unset variable also reads as empty, so it takes the fallback too.
    if (valeur.isEmpty() || QDir::isRelativePath(valeur))
        return QDir::homePath() + QLatin1Char('/') + sousMaison;
    return valeur;
}
