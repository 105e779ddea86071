#include "SauvegardesCarnet.h"

#include "AppelsSysteme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace SauvegardesCarnet {

namespace {

QString Radical(const QString &carnet)
{
    return QFileInfo(carnet).completeBaseName();
}

QRegularExpression Modele(const QString &carnet)
{
    return QRegularExpression(QStringLiteral("^%1-(\\d{4}-\\d\\d-\\d\\d-\\d{6})(?:-(\\d+))?\\.adr$")
                                  .arg(QRegularExpression::escape(Radical(carnet))));
}

// Backups in that folder, oldest first: by time, then by rank within one second.
std::vector<std::pair<std::pair<QString, int>, QString>> Lister(const QString &carnet)
{
    const QRegularExpression modele = Modele(carnet);
    std::vector<std::pair<std::pair<QString, int>, QString>> sauvegardes;
    for (const QString &nom : QDir(Dossier(carnet)).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch trouve = modele.match(nom);
        if (trouve.hasMatch()) {
            const int rang = trouve.captured(2).isEmpty() ? 1 : trouve.captured(2).toInt();
            sauvegardes.push_back({{trouve.captured(1), rang}, nom});
        }
    }
    std::sort(sauvegardes.begin(), sauvegardes.end());
    return sauvegardes;
}

// After every backup of the same second, even removed ones' ranks stay
// below: a freed rank reused would sort the newest backup as the oldest.
int RangSuivant(const QString &carnet, const QDateTime &quand)
{
    const QString seconde = quand.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    int rang = 0;
    for (const auto &sauvegarde : Lister(carnet))
        if (sauvegarde.first.first == seconde)
            rang = std::max(rang, sauvegarde.first.second);
    return rang + 1;
}

// For file systems without hard links, or a folder on another one.
QString Copier(const QString &carnet, const QString &dossier, const QDateTime &quand, int premierRang)
{
    AppelsSysteme::TDescripteur source(
        ::open(QFile::encodeName(carnet).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat etat {};
    if (!source.EstOuvert() || ::fstat(source.Fd(), &etat) != 0 || !S_ISREG(etat.st_mode))
        return {};
    QString chemin;
    AppelsSysteme::TDescripteur copie(AppelsSysteme::CreerHorodate(dossier, Radical(carnet), quand, premierRang, chemin));
    if (!copie.EstOuvert())
        return {};
    std::vector<char> tampon(std::size_t(1) << 20);
    for (;;) {
        std::size_t lu = 0;
        if (AppelsSysteme::LireTout(source.Fd(), tampon.data(), tampon.size(), lu) != 0)
            break;
        if (lu == 0) {
            if (copie.Fermer() == 0)
                return chemin;
            break;
        }
        if (AppelsSysteme::EcrireTout(copie.Fd(), tampon.data(), lu) != 0)
            break;
    }
    // Half a backup would be taken for a whole one.
    ::unlink(QFile::encodeName(chemin).constData());
    return {};
}

}

QString Dossier(const QString &carnet)
{
    return QFileInfo(carnet).absolutePath() + QStringLiteral("/sauvegardes");
}

QString Ajouter(const QString &carnet, const QDateTime &quand) noexcept
{
    try {
        const QString dossier = Dossier(carnet);
        if (::mkdir(QFile::encodeName(dossier).constData(), 0777) != 0 && errno != EEXIST)
            return {};
        const QByteArray source = QFile::encodeName(carnet);
        const int premierRang = RangSuivant(carnet, quand);
        for (int rang = premierRang;; ++rang) {
            const QString chemin = dossier + QLatin1Char('/') + AppelsSysteme::NomHorodate(Radical(carnet), quand, rang);
            if (::link(source.constData(), QFile::encodeName(chemin).constData()) == 0)
                return chemin;
            if (errno != EEXIST)
                break;
        }
        return Copier(carnet, dossier, quand, premierRang);
    } catch (...) {
        return {};
    }
}

void Elaguer(const QString &carnet) noexcept
{
    try {
        const auto sauvegardes = Lister(carnet);
        if (sauvegardes.size() <= std::size_t(NombreGardees))
            return;
        const QDir dossier(Dossier(carnet));
        const auto anciennes = sauvegardes.size() - std::size_t(NombreGardees);
        for (std::size_t i = 0; i < anciennes; ++i)
            ::unlink(QFile::encodeName(dossier.filePath(sauvegardes[i].second)).constData());
    } catch (...) {
    }
}

}
