#include "SauvegardesCarnet.h"

#include "AppelsSysteme.h"
#include "IdentiteCarnet.h"
#include "NomsHorodates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SauvegardesCarnet {

namespace {

constexpr int ChiffresNumero = 6;

// The number in "peche.adr.000123.2026-12-15-083839.adr" (separateur '.',
// after the radical "peche.adr.") or in the older "peche-000123-…" ('-',
// after "peche-"), or -1 for any other name. Read by hand: a save at the
// end of the program, in an exit handler, must not depend on Qt's regular
// expressions.
std::int64_t NumeroDe(QStringView nom, QStringView radical, QChar separateur)
{
    constexpr QStringView FormeDate = u"0000-00-00-000000.adr";
    if (!nom.startsWith(radical))
        return -1;
    nom = nom.sliced(radical.size());
    const qsizetype fin = nom.indexOf(separateur);
    if (fin < ChiffresNumero || fin > 18 || nom.size() != fin + 1 + FormeDate.size())
        return -1;
    for (qsizetype i = 0; i < nom.size(); ++i) {
        const QChar attendu = i < fin ? u'0' : i == fin ? separateur : FormeDate[i - fin - 1];
        if (attendu == u'0' ? !(nom[i] >= u'0' && nom[i] <= u'9') : nom[i] != attendu)
            return -1;
    }
    return nom.first(fin).toLongLong();
}

struct TNumerotee {
    std::int64_t Numero;
    QString Chemin;
    bool CarnetInconnu;
};

// True when no other file in the logbook's folder has its stem: the
// backups named after that stem are then its own.
bool SeulDeSonRadical(const TIdentiteCarnet &carnet, const QString &radical)
{
    DIR *liste = ::opendir(QFile::encodeName(carnet.Dossier()).constData());
    if (!liste)
        return false;
    bool seul = true;
    while (const dirent *entree = ::readdir(liste)) {
        const QString nom = QFile::decodeName(entree->d_name);
        if (nom != carnet.Nom() && QFileInfo(nom).completeBaseName() == radical)
            seul = false;
    }
    ::closedir(liste);
    return seul;
}

// The backups of carnet, highest number first.
std::vector<TNumerotee> Numerotees(const TIdentiteCarnet &carnet)
{
    std::vector<TNumerotee> sauvegardes;
    const QString dossier = carnet.DossierSauvegardes();
    const QString radical = carnet.Radical();
    const QString ancienRadical = QFileInfo(carnet.Nom()).completeBaseName();
    DIR *liste = ::opendir(QFile::encodeName(dossier).constData());
    if (!liste)
        return sauvegardes;
    std::optional<bool> seul;
    while (const dirent *entree = ::readdir(liste)) {
        const QString nom = QFile::decodeName(entree->d_name);
        if (const std::int64_t numero = NumeroDe(nom, radical, u'.'); numero >= 0) {
            sauvegardes.push_back({numero, dossier + u'/' + nom, false});
        } else if (const std::int64_t ancien = NumeroDe(nom, QString(ancienRadical + u'-'), u'-'); ancien >= 0) {
            if (!seul)
                seul = SeulDeSonRadical(carnet, ancienRadical);
            sauvegardes.push_back({ancien, dossier + u'/' + nom, !*seul});
        }
    }
    ::closedir(liste);
    std::sort(sauvegardes.begin(), sauvegardes.end(), [](const TNumerotee &a, const TNumerotee &b) {
        return a.Numero != b.Numero ? a.Numero > b.Numero : a.Chemin > b.Chemin;
    });
    return sauvegardes;
}

QString Nom(const TIdentiteCarnet &carnet, std::int64_t numero, std::time_t quand)
{
    return NomsHorodates::NomHorodate(
        carnet.Radical() + QStringLiteral("%1").arg(numero, ChiffresNumero, 10, QLatin1Char('0')) + u'.', quand, 1);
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
    return TIdentiteCarnet(carnet).DossierSauvegardes();
}

QList<TSauvegarde> Lister(const QString &carnet)
{
    QList<TSauvegarde> sauvegardes;
    for (const TNumerotee &numerotee : Numerotees(TIdentiteCarnet(carnet))) {
        const QFileInfo fichier(numerotee.Chemin);
        if (!fichier.isFile() || fichier.isSymLink())
            continue;
        const QString nom = fichier.fileName();
        TSauvegarde sauvegarde;
        sauvegarde.Chemin = numerotee.Chemin;
        sauvegarde.Numero = numerotee.Numero;
        sauvegarde.CarnetInconnu = numerotee.CarnetInconnu;
        sauvegarde.Quand = QDateTime::fromString(nom.sliced(nom.size() - 21, 17), QStringLiteral("yyyy-MM-dd-HHmmss"));
        sauvegarde.Taille = fichier.size();
        sauvegardes.push_back(sauvegarde);
    }
    return sauvegardes;
}

QString Ajouter(const QString &carnet, std::time_t quand) noexcept
{
    try {
        const TIdentiteCarnet identite(carnet);
        const QString dossier = identite.DossierSauvegardes();
        if (AppelsSysteme::CreerDossiers(dossier) != 0)
            return {};
        const auto existantes = Numerotees(identite);
        // After the highest number ever kept: removed ones are below it.
        std::int64_t numero = existantes.empty() ? 1 : existantes.front().Numero + 1;
        const QByteArray source = QFile::encodeName(identite.Chemin());
        for (;; ++numero) {
            const QString chemin = dossier + QLatin1Char('/') + Nom(identite, numero, quand);
            if (::link(source.constData(), QFile::encodeName(chemin).constData()) == 0)
                return chemin;
            if (errno == EEXIST)
                continue;
            return Copier(identite.Chemin(), chemin) ? chemin : QString();
        }
    } catch (...) {
        return {};
    }
}

bool Elaguer(const QString &carnet) noexcept
{
    try {
        const TIdentiteCarnet identite(carnet);
        const QByteArray dossier = QFile::encodeName(identite.DossierSauvegardes());
        if (::access(dossier.constData(), F_OK) == 0 && ::access(dossier.constData(), R_OK) != 0)
            return false;
        bool tout = true;
        int gardees = 0;
        for (const TNumerotee &sauvegarde : Numerotees(identite)) {
            if (sauvegarde.CarnetInconnu || ++gardees <= NombreGardees)
                continue;
            if (::unlink(QFile::encodeName(sauvegarde.Chemin).constData()) != 0 && errno != ENOENT)
                tout = false;
        }
        return tout;
    } catch (...) {
        return false;
    }
}

}
