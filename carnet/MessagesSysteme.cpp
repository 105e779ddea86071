#include "MessagesSysteme.h"

#include "EInOutError.h"

#include <QDir>
#include <QHash>

#include <cerrno>
#include <cstring>

namespace MessagesSysteme {

QString TexteErreur(int numeroErreur)
{
    switch (numeroErreur) {
    case ENOENT:
        return QStringLiteral("fichier ou dossier introuvable");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case ENOSPC:
        return QStringLiteral("disque plein");
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
    case EROFS:
        return QStringLiteral("disque en lecture seule");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case ENOTDIR:
        return QStringLiteral("une partie du chemin n'est pas un dossier");
    case EPIPE:
        return QStringLiteral("le programme qui lisait la sortie s'est arrêté");
    case EFBIG:
        return QStringLiteral("fichier trop grand pour la limite de taille fixée à ce programme");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie du disque");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENAMETOOLONG:
        return QStringLiteral("nom trop long");
    case ENXIO:
        return QStringLiteral("aucun programme ne lit ce tube");
    default:
        return QStringLiteral("erreur système %1 (%2)").arg(numeroErreur).arg(QString::fromLocal8Bit(std::strerror(numeroErreur)));
    }
}

QString TexteErreur(const EInOutError &erreur)
{
    // The core's errors carry the classic messages of the window's box.
    static const QHash<QString, QString> Traductions{
        {QStringLiteral("File not found"), QStringLiteral("fichier introuvable")},
        {QStringLiteral("Invalid filename"), QStringLiteral("chemin invalide")},
        {QStringLiteral("Too many open files"), QStringLiteral("trop de fichiers ouverts")},
        {QStringLiteral("File access denied"), QStringLiteral("accès refusé, ou ce n'est pas un fichier ordinaire")},
        {QStringLiteral("Read beyond end of file"), QStringLiteral("lecture au-delà de la fin du fichier")},
        {QStringLiteral("Disk full"), QStringLiteral("disque plein")},
    };
    const QString message = erreur.Message();
    return Traductions.value(message, QStringLiteral("erreur d'entrée-sortie (%1)").arg(message));
}

QString Cite(const QString &chemin)
{
    return QStringLiteral("«\u00A0%1\u00A0»").arg(QDir::toNativeSeparators(chemin));
}

}
