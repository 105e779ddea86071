/*
 * Turns an executable's path into a title: "/x/GRAVOLIN.V1.EXE" loses only its last extension and
 * gives "Gravolin.v1".
 */
#include "TitreApplication.h"

#include <QCoreApplication>
#include <QFileInfo>

QString TitreApplication(const QString &cheminExecutable)
{
    const QString nom = QFileInfo(cheminExecutable).completeBaseName();
    if (nom.isEmpty())
        return nom;
    return nom.left(1) + nom.mid(1).toLower();
}

QString TitreApplication()
{
    return TitreApplication(QCoreApplication::applicationFilePath());
}
