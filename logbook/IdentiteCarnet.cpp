/*
 * Turns a path into the folder and name of the real file behind it, then builds the other paths
 * from those two strings. Only the constructor reads the file system, through Resoudre and Lien;
 * the methods just join text, so an identity doesn't follow a link changed later.
 */
#include "IdentiteCarnet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows before it gives ELOOP.
constexpr int LiensSuivis = 40;

QString Lien(const QString &chemin)
{
    char cible[PATH_MAX];
    const ssize_t taille = ::readlink(QFile::encodeName(chemin).constData(), cible, sizeof cible);
    // readlink adds no final null, so its count sets the length. A failure gives an empty string,
    // and Resoudre then keeps the link as an ordinary part.
    return taille > 0 ? QFile::decodeName(QByteArray(cible, taille)) : QString();
}

// The path with its links followed part by part, as the kernel would,
// until a part does not exist or cannot be looked at: from there on it is
// only cleaned of "." and "..". "" stands for the root.
QString Resoudre(const QString &chemin)
{
    QStringList aVoir = QFileInfo(chemin).absoluteFilePath().split(u'/', Qt::SkipEmptyParts);
    const QString parent(2, u'.');
    QString fait;
    bool existe = true;
    int liens = 0;
    while (!aVoir.isEmpty()) {
        const QString partie = aVoir.takeFirst();
        if (partie == u".")
            continue;
        if (partie == parent) {
            // The links in fait are already followed, so this is the real parent. At the root,
            // lastIndexOf gives -1 and max keeps fait empty.
            fait.truncate(std::max<qsizetype>(fait.lastIndexOf(u'/'), 0));
            continue;
        }
        const QString suivant = fait + u'/' + partie;
        struct stat etat {};
        // Once false, existe stays false: later parts are no longer looked up.
        existe = existe && ::lstat(QFile::encodeName(suivant).constData(), &etat) == 0;
        if (existe && S_ISLNK(etat.st_mode) && ++liens <= LiensSuivis) {
            const QString cible = Lien(suivant);
            if (!cible.isEmpty()) {
                // With /a/l/x and l a link to ../b, the parts left become "..", "b", "x" and fait
                // is still "/a": the result is /b/x.
                aVoir = cible.split(u'/', Qt::SkipEmptyParts) + aVoir;
                if (cible.startsWith(u'/'))
                    fait.clear();
                continue;
            }
        }
        fait = suivant;
    }
    return fait;
}

}

TIdentiteCarnet::TIdentiteCarnet(const QString &chemin)
{
    const QString reel = Resoudre(chemin);
    const qsizetype barre = reel.lastIndexOf(u'/');
    // "/peche.adr" has its slash at 0, which would leave an empty folder, hence "/".
    Dossier_ = barre <= 0 ? QStringLiteral("/") : reel.first(barre);
    Nom_ = reel.sliced(barre + 1);
}

QString TIdentiteCarnet::Chemin() const
{
    return Dossier_.endsWith(u'/') ? Dossier_ + Nom_ : Dossier_ + u'/' + Nom_;
}

QByteArray TIdentiteCarnet::Cle() const
{
    return QFile::encodeName(Chemin()).toPercentEncoding("/");
}

QString TIdentiteCarnet::CheminVerrou() const
{
    return QDir(Dossier_).filePath(u'.' + Nom_ + QStringLiteral(".lock"));
}

QString TIdentiteCarnet::DossierSauvegardes() const
{
    return QDir(Dossier_).filePath(QStringLiteral("sauvegardes"));
}

QString TIdentiteCarnet::Radical() const
{
    return Nom_ + u'.';
}

QString TIdentiteCarnet::CheminAvantRemplacement() const
{
    return DossierSauvegardes() + u'/' + Radical() + QStringLiteral("avant-remplacement.adr");
}
