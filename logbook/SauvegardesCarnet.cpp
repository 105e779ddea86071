#include "SauvegardesCarnet.h"

#include "AppelsSysteme.h"
#include "NomsHorodates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <functional>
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

// The number in "peche-000123-2026-12-15-083839.adr", or -1 for any other
// name. Read by hand: a save at the end of the program, in an exit
// handler, must not depend on Qt's regular expressions.
std::int64_t NumeroDe(QStringView nom, QStringView radical)
{
    constexpr QStringView FormeDate = u"0000-00-00-000000.adr";
    if (!nom.startsWith(radical) || !nom.sliced(radical.size()).startsWith(u'-'))
        return -1;
    nom = nom.sliced(radical.size() + 1);
    const qsizetype tiret = nom.indexOf(u'-');
    if (tiret < ChiffresNumero || tiret > 18 || nom.size() != tiret + 1 + FormeDate.size())
        return -1;
    for (qsizetype i = 0; i < nom.size(); ++i) {
        const QChar attendu = i < tiret ? u'0' : i == tiret ? u'-' : FormeDate[i - tiret - 1];
        if (attendu == u'0' ? !(nom[i] >= u'0' && nom[i] <= u'9') : nom[i] != attendu)
            return -1;
    }
    return nom.first(tiret).toLongLong();
}

// The backups of carnet, highest number first.
std::vector<std::pair<std::int64_t, QString>> Numerotees(const QString &carnet)
{
    std::vector<std::pair<std::int64_t, QString>> sauvegardes;
    const QString dossier = Dossier(carnet);
    const QString radical = Radical(carnet);
    DIR *liste = ::opendir(QFile::encodeName(dossier).constData());
    if (!liste)
        return sauvegardes;
    while (const dirent *entree = ::readdir(liste)) {
        const QString nom = QFile::decodeName(entree->d_name);
        if (const std::int64_t numero = NumeroDe(nom, radical); numero >= 0)
            sauvegardes.push_back({numero, dossier + QLatin1Char('/') + nom});
    }
    ::closedir(liste);
    std::sort(sauvegardes.begin(), sauvegardes.end(), std::greater<>());
    return sauvegardes;
}

QString Nom(const QString &carnet, std::int64_t numero, std::time_t quand)
{
    return NomsHorodates::NomHorodate(
        Radical(carnet) + QLatin1Char('-') + QStringLiteral("%1").arg(numero, ChiffresNumero, 10, QLatin1Char('0')),
        quand, 1);
}

// For file systems without hard links, or a folder on another one: a
// private copy, never over an existing file.
bool Copier(const QString &carnet, const QString &chemin)
{
    struct stat etat {};
    const AppelsSysteme::TDescripteur source = AppelsSysteme::OuvrirFichierOrdinaire(QFile::encodeName(carnet), etat);
    if (!source.EstOuvert())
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
    QList<TSauvegarde> sauvegardes;
    for (const auto &[numero, chemin] : Numerotees(carnet)) {
        const QFileInfo fichier(chemin);
        if (!fichier.isFile() || fichier.isSymLink())
            continue;
        const QString nom = fichier.fileName();
        TSauvegarde sauvegarde;
        sauvegarde.Chemin = chemin;
        sauvegarde.Numero = numero;
        sauvegarde.Quand = QDateTime::fromString(nom.sliced(nom.size() - 21, 17), QStringLiteral("yyyy-MM-dd-HHmmss"));
        sauvegarde.Taille = fichier.size();
        sauvegardes.push_back(sauvegarde);
    }
    return sauvegardes;
}

QString Ajouter(const QString &carnet, std::time_t quand) noexcept
{
    try {
        const QString dossier = Dossier(carnet);
        if (AppelsSysteme::CreerDossiers(dossier) != 0)
            return {};
        const auto existantes = Numerotees(carnet);
        // After the highest number ever kept: removed ones are below it.
        std::int64_t numero = existantes.empty() ? 1 : existantes.front().first + 1;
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
        if (::access(QFile::encodeName(Dossier(carnet)).constData(), F_OK) == 0
            && ::access(QFile::encodeName(Dossier(carnet)).constData(), R_OK) != 0)
            return false;
        const auto sauvegardes = Numerotees(carnet);
        bool tout = true;
        for (std::size_t i = NombreGardees; i < sauvegardes.size(); ++i)
            if (::unlink(QFile::encodeName(sauvegardes[i].second).constData()) != 0 && errno != ENOENT)
                tout = false;
        return tout;
    } catch (...) {
        return false;
    }
}

}
