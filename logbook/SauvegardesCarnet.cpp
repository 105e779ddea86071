#include "SauvegardesCarnet.h"

#include "AppelsSysteme.h"
#include "NomsHorodates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SauvegardesCarnet {

namespace {

constexpr int ChiffresNumero = 6;

QString Radical(const QString &carnet)
{
    return QFileInfo(carnet).completeBaseName();
}

// "peche-000123-2026-12-15-083839.adr" and nothing else.
QRegularExpression Modele(const QString &carnet)
{
    return QRegularExpression(QStringLiteral("^%1-(\\d{%2,18})-(\\d{4}-\\d\\d-\\d\\d-\\d{6})\\.adr$")
                                  .arg(QRegularExpression::escape(Radical(carnet)))
                                  .arg(ChiffresNumero));
}

QString Nom(const QString &carnet, std::int64_t numero, std::time_t quand)
{
    return Radical(carnet) + QLatin1Char('-') + QStringLiteral("%1").arg(numero, ChiffresNumero, 10, QLatin1Char('0'))
        + QLatin1Char('-') + NomsHorodates::Horodatage(quand) + QStringLiteral(".adr");
}

// For file systems without hard links, or a folder on another one: a
// private copy, never over an existing file.
bool Copier(const QString &carnet, const QString &chemin)
{
    AppelsSysteme::TDescripteur source(
        ::open(QFile::encodeName(carnet).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat etat {};
    if (!source.EstOuvert() || ::fstat(source.Fd(), &etat) != 0 || !S_ISREG(etat.st_mode))
        return false;
    const QByteArray nom = QFile::encodeName(chemin);
    AppelsSysteme::TDescripteur copie(::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copie.EstOuvert())
        return false;
    std::vector<char> tampon(std::size_t(1) << 20);
    for (;;) {
        std::size_t lu = 0;
        if (AppelsSysteme::LireTout(source.Fd(), tampon.data(), tampon.size(), lu) != 0)
            break;
        if (lu == 0) {
            if (copie.Fermer() == 0)
                return true;
            break;
        }
        if (AppelsSysteme::EcrireTout(copie.Fd(), tampon.data(), lu) != 0)
            break;
    }
    // Half a backup would be taken for a whole one.
    ::unlink(nom.constData());
    return false;
}

}

QString Dossier(const QString &carnet)
{
    return QFileInfo(carnet).absolutePath() + QStringLiteral("/sauvegardes");
}

QList<TSauvegarde> Lister(const QString &carnet)
{
    const QRegularExpression modele = Modele(carnet);
    const QDir dossier(Dossier(carnet));
    QList<TSauvegarde> sauvegardes;
    for (const QFileInfo &fichier : dossier.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch trouve = modele.match(fichier.fileName());
        if (!trouve.hasMatch() || fichier.isSymLink())
            continue;
        TSauvegarde sauvegarde;
        sauvegarde.Chemin = fichier.filePath();
        sauvegarde.Numero = trouve.captured(1).toLongLong();
        sauvegarde.Quand = QDateTime::fromString(trouve.captured(2), QStringLiteral("yyyy-MM-dd-HHmmss"));
        sauvegarde.Taille = fichier.size();
        sauvegardes.push_back(sauvegarde);
    }
    std::sort(sauvegardes.begin(), sauvegardes.end(),
              [](const TSauvegarde &a, const TSauvegarde &b) { return a.Numero > b.Numero; });
    return sauvegardes;
}

QString Ajouter(const QString &carnet, std::time_t quand) noexcept
{
    try {
        const QString dossier = Dossier(carnet);
        if (AppelsSysteme::CreerDossiers(dossier) != 0)
            return {};
        const QList<TSauvegarde> existantes = Lister(carnet);
        // After the highest number ever kept: removed ones are below it.
        std::int64_t numero = existantes.isEmpty() ? 1 : existantes.front().Numero + 1;
        const QByteArray source = QFile::encodeName(carnet);
        for (;; ++numero) {
            const QString chemin = dossier + QLatin1Char('/') + Nom(carnet, numero, quand);
            if (::link(source.constData(), QFile::encodeName(chemin).constData()) == 0)
                return chemin;
            if (errno == EEXIST)
                continue;
            return Copier(carnet, chemin) ? chemin : QString();
        }
    } catch (...) {
        return {};
    }
}

bool Elaguer(const QString &carnet) noexcept
{
    try {
        const QFileInfo dossier(Dossier(carnet));
        if (dossier.isDir() && !dossier.isReadable())
            return false;
        const QList<TSauvegarde> sauvegardes = Lister(carnet);
        bool tout = true;
        for (qsizetype i = NombreGardees; i < sauvegardes.size(); ++i)
            if (::unlink(QFile::encodeName(sauvegardes[i].Chemin).constData()) != 0 && errno != ENOENT)
                tout = false;
        return tout;
    } catch (...) {
        return false;
    }
}

}
