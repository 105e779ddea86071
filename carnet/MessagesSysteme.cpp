#include "MessagesSysteme.h"

#include "EInOutError.h"

#include <QDir>
#include <QHash>
#include <QLocale>

#include <cerrno>
#include <cstring>

namespace MessagesSysteme {

QString TexteErreur(int numeroErreur)
{
    struct TTexte {
        int Numero;
        QStringView Texte;
    };
    static constexpr TTexte Textes[] = {
        {ENOENT, u"fichier ou dossier introuvable"},
        {EACCES, u"accès refusé"},
        {EPERM, u"accès refusé"},
        {ENOSPC, u"disque plein"},
        {EDQUOT, u"quota de disque dépassé"},
        {EROFS, u"disque en lecture seule"},
        {EISDIR, u"c'est un dossier"},
        {ENOTDIR, u"une partie du chemin n'est pas un dossier"},
        {EPIPE, u"le programme qui lisait la sortie s'est arrêté"},
        {EFBIG, u"fichier trop grand pour la limite de taille fixée à ce programme"},
        {EIO, u"erreur d'entrée-sortie du disque"},
        {EMFILE, u"trop de fichiers ouverts"},
        {ENFILE, u"trop de fichiers ouverts"},
        {ENAMETOOLONG, u"nom trop long"},
        {ENXIO, u"aucun programme ne lit ce tube"},
    };
    for (const TTexte &texte : Textes)
        if (texte.Numero == numeroErreur)
            return texte.Texte.toString();
    return QStringLiteral("erreur système %1 (%2)").arg(numeroErreur).arg(QString::fromLocal8Bit(std::strerror(numeroErreur)));
}

QString TexteErreur(const EInOutError &erreur)
{
    if (erreur.Issue().Genre == TIssue::ProprietaireNonRendu)
        return QStringLiteral("le fichier appartient à un autre utilisateur, à qui ce programme ne peut pas le rendre : "
                              "lancez la commande sous son nom");
    if (erreur.Issue().Genre == TIssue::Systeme)
        return TexteErreur(erreur.Issue().Errno);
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

QString Lisible(QStringView texte)
{
    QString lisible;
    lisible.reserve(texte.size());
    for (const QChar c : texte) {
        if (c.category() == QChar::Other_Control)
            lisible += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            lisible += c;
    }
    return lisible;
}

QString Cite(QStringView texte)
{
    return QStringLiteral("«\u00A0%1\u00A0»").arg(Lisible(texte));
}

QString Nombre(qint64 nombre)
{
    return QLocale(QLocale::French, QLocale::France).toString(nombre);
}

QString Fiches(qsizetype nombre)
{
    return (nombre <= 1 ? QStringLiteral("%1\u00A0fiche") : QStringLiteral("%1\u00A0fiches")).arg(Nombre(nombre));
}

}
