#include "CheminFichier.h"

#include <QStandardPaths>

QString CheminFichier()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\peche.adr");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/gravolin/peche.adr");
#endif
}
