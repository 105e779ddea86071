#include "SauvegardesCarnet.h"

#include "AppelsSysteme.h"
#include "EcritureDurable.h"
#include "FichierFiches.h"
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

constexpr qsizetype ChiffresCondensat = 32;

// The number in "peche.adr.000123.2026-12-15-083839.adr" (separateur '.',
// after the radical "peche.adr.") or in the older "peche-000123-…" ('-',
// after "peche-"): its digits without the leading zeros, or "" for any
// other name. Of any length: a number too long for an integer is still a
// backup, to list, restore and prune. A name of the first form may carry
// the digest of its bytes before ".adr", given in condensat. Read by hand:
// a save at the end of the program, in an exit handler, must not depend
// on Qt's regular expressions.
QString NumeroDe(QStringView nom, QStringView radical, QChar separateur, QByteArray *condensat = nullptr)
{
    constexpr QStringView FormeDate = u"0000-00-00-000000";
    if (!nom.startsWith(radical) || !nom.endsWith(u".adr"))
        return {};
    nom = nom.sliced(radical.size()).chopped(4);
    const qsizetype fin = nom.indexOf(separateur);
    if (fin < ChiffresNumero)
        return {};
    QStringView date = nom.sliced(fin + 1);
    QStringView hexadecimal;
    if (separateur == u'.' && date.size() == FormeDate.size() + 1 + ChiffresCondensat && date[FormeDate.size()] == u'.') {
        hexadecimal = date.sliced(FormeDate.size() + 1);
        date = date.first(FormeDate.size());
    }
    if (date.size() != FormeDate.size())
        return {};
    const auto chiffre = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (qsizetype i = 0; i < fin; ++i)
        if (!chiffre(nom[i]))
            return {};
    for (qsizetype i = 0; i < date.size(); ++i)
        if (FormeDate[i] == u'0' ? !chiffre(date[i]) : date[i] != FormeDate[i])
            return {};
    for (const QChar c : hexadecimal)
        if (!chiffre(c) && !(c >= u'a' && c <= u'f'))
            return {};
    if (condensat)
        *condensat = QByteArray::fromHex(hexadecimal.toLatin1());
    qsizetype zeros = 0;
    while (zeros < fin - 1 && nom[zeros] == u'0')
        ++zeros;
    return nom.sliced(zeros, fin - zeros).toString();
}

bool PlusGrand(const QString &a, const QString &b)
{
    return a.size() != b.size() ? a.size() > b.size() : a > b;
}

QString Suivant(QString numero)
{
    qsizetype i = numero.size() - 1;
    for (; i >= 0 && numero[i] == u'9'; --i)
        numero[i] = u'0';
    if (i < 0)
        numero.prepend(u'1');
    else
        numero[i] = QChar(numero[i].unicode() + 1);
    return numero;
}

struct TNumerotee {
    QString Numero;
    QString Chemin;
    bool CarnetInconnu;
    QByteArray Condensat; // of its bytes when it was kept, from its name; may be none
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

// The backups of carnet, highest number first. A folder that cannot be
// read to its end sets erreur (none yet is no error): a number taken from
// part of the list could land below the ten kept, to be pruned at once.
std::vector<TNumerotee> Numerotees(const TIdentiteCarnet &carnet, int *erreur = nullptr)
{
    std::vector<TNumerotee> sauvegardes;
    const QString dossier = carnet.DossierSauvegardes();
    const QString radical = carnet.Radical();
    const QString ancienRadical = QFileInfo(carnet.Nom()).completeBaseName();
    DIR *liste = ::opendir(QFile::encodeName(dossier).constData());
    if (!liste) {
        if (erreur && errno != ENOENT)
            *erreur = errno;
        return sauvegardes;
    }
    std::optional<bool> seul;
    for (;;) {
        errno = 0;
        const dirent *entree = ::readdir(liste);
        if (!entree) {
            if (erreur && errno != 0)
                *erreur = errno;
            break;
        }
        const QString nom = QFile::decodeName(entree->d_name);
        QByteArray condensat;
        if (QString numero = NumeroDe(nom, radical, u'.', &condensat); !numero.isEmpty()) {
            sauvegardes.push_back({std::move(numero), dossier + u'/' + nom, false, std::move(condensat)});
        } else if (QString ancien = NumeroDe(nom, QString(ancienRadical + u'-'), u'-'); !ancien.isEmpty()) {
            if (!seul)
                seul = SeulDeSonRadical(carnet, ancienRadical);
            sauvegardes.push_back({std::move(ancien), dossier + u'/' + nom, !*seul, {}});
        }
    }
    ::closedir(liste);
    std::sort(sauvegardes.begin(), sauvegardes.end(), [](const TNumerotee &a, const TNumerotee &b) {
        return PlusGrand(a.Numero, b.Numero) || (a.Numero == b.Numero && a.Chemin > b.Chemin);
    });
    return sauvegardes;
}

// The digest in the name lets the next save tell, without reading every
// backup, whether the bytes it replaces are already kept.
QString Nom(const TIdentiteCarnet &carnet, const QString &numero, std::time_t quand, const QByteArray &condensat)
{
    QString nom = carnet.Radical() + numero.rightJustified(ChiffresNumero, u'0') + u'.' + NomsHorodates::Horodatage(quand);
    if (condensat.size() * 2 == ChiffresCondensat)
        nom += u'.' + QString::fromLatin1(condensat.toHex());
    return nom + QStringLiteral(".adr");
}

// For file systems without hard links, or a folder on another one: a
// private copy, never over an existing file. 0 or errno.
int Copier(const QString &carnet, const QString &chemin)
{
    struct stat etat {};
    const AppelsSysteme::TDescripteur source = AppelsSysteme::OuvrirFichierOrdinaire(QFile::encodeName(carnet), etat);
    if (!source.EstOuvert())
        return errno != 0 ? errno : EIO;
    TEcritureDurable copie(chemin, 0600, TEcritureDurable::TSiPresent::Garder);
    // The logbook's owner's, whoever saves it.
    copie.DonnerA(etat.st_uid, etat.st_gid);
    TIssue issue = copie.Ouvrir();
    if (issue.Reussie())
        issue = copie.Copier(source.Fd());
    if (issue.Reussie())
        issue = copie.Preparer();
    if (issue.Reussie())
        issue = copie.Poser();
    return issue.Errno;
}

// The backup that already holds the logbook: the same file (a save that
// failed after keeping it left the logbook as it was), or one of the same
// bytes (condensat, the logbook's digest, when known): one whose name says
// so, read to be sure, or, when comparer, any of the same size whose name
// says nothing. Never one that may be another logbook's.
const TNumerotee *DejaGardee(const TIdentiteCarnet &carnet, const std::vector<TNumerotee> &existantes,
                             const struct stat &etat, QByteArray &condensat, bool comparer)
{
    for (const TNumerotee &existante : existantes) {
        struct stat sienne {};
        if (existante.CarnetInconnu || ::lstat(QFile::encodeName(existante.Chemin).constData(), &sienne) != 0
            || !S_ISREG(sienne.st_mode))
            continue;
        if (sienne.st_dev == etat.st_dev && sienne.st_ino == etat.st_ino)
            return &existante;
        if (sienne.st_size != etat.st_size)
            continue;
        if (existante.Condensat.isEmpty() ? !comparer : condensat.isEmpty() || existante.Condensat != condensat)
            continue;
        try {
            if (condensat.isEmpty())
                condensat = FichierFiches::CondensatDuFichier(carnet.Chemin());
            if (FichierFiches::CondensatDuFichier(existante.Chemin) == condensat)
                return &existante;
        } catch (...) {
            // unreadable: not known to hold these bytes
        }
    }
    return nullptr;
}

// Gives the backup the number suivant, never over a file and in one step
// (else the version would be kept twice). Its path after, whether it moved
// or not.
QString LaPlusRecente(const TIdentiteCarnet &carnet, const TNumerotee &gardee, const QString &suivant, std::time_t quand,
                      const QByteArray &condensat)
{
    const QString plusRecent = carnet.DossierSauvegardes() + QLatin1Char('/') + Nom(carnet, suivant, quand, condensat);
    const QByteArray ancien = QFile::encodeName(gardee.Chemin);
    const QByteArray nouveau = QFile::encodeName(plusRecent);
    return AppelsSysteme::RenommerSansRemplacer(ancien.constData(), nouveau.constData()) == 0 ? plusRecent
                                                                                               : gardee.Chemin;
}

// The logbook at carnet kept under the number after the highest ever kept
// (removed ones are below it): its path, or "" with errno in erreur. A
// backup that already holds it becomes that newest one (it was the logbook
// until now) instead of a second copy, which would push a distinct version
// out of the ten.
QString Garder(const TIdentiteCarnet &carnet, std::time_t quand, QByteArray condensat, bool comparer, bool &nouvelle,
               int &erreur)
{
    nouvelle = false;
    const QString dossier = carnet.DossierSauvegardes();
    // Created for the logbook's owner, whoever saves it.
    struct stat etat {};
    if (::stat(QFile::encodeName(carnet.Chemin()).constData(), &etat) != 0) {
        erreur = errno;
        return {};
    }
    if ((erreur = AppelsSysteme::CreerDossiersDe(dossier, etat)) != 0)
        return {};
    const auto existantes = Numerotees(carnet, &erreur);
    if (erreur != 0)
        return {};
    const QString suivant = existantes.empty() ? QStringLiteral("1") : Suivant(existantes.front().Numero);
    if (const TNumerotee *gardee = DejaGardee(carnet, existantes, etat, condensat, comparer)) {
        if (gardee == &existantes.front())
            return gardee->Chemin;
        return LaPlusRecente(carnet, *gardee, suivant, quand, condensat.isEmpty() ? gardee->Condensat : condensat);
    }
    const QByteArray source = QFile::encodeName(carnet.Chemin());
    for (QString numero = suivant;; numero = Suivant(numero)) {
        const QString chemin = dossier + QLatin1Char('/') + Nom(carnet, numero, quand, condensat);
        if (::link(source.constData(), QFile::encodeName(chemin).constData()) == 0) {
            nouvelle = true;
            return chemin;
        }
        if (errno == EEXIST)
            continue;
        erreur = Copier(carnet.Chemin(), chemin);
        nouvelle = erreur == 0;
        return nouvelle ? chemin : QString();
    }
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
        const qsizetype finDate = nom.size() - 4 - (numerotee.Condensat.isEmpty() ? 0 : 1 + ChiffresCondensat);
        sauvegarde.Quand = QDateTime::fromString(nom.sliced(finDate - 17, 17), QStringLiteral("yyyy-MM-dd-HHmmss"));
        sauvegarde.Taille = fichier.size();
        sauvegardes.push_back(sauvegarde);
    }
    return sauvegardes;
}

QString Ajouter(const QString &carnet, std::time_t quand, const QByteArray &condensat) noexcept
{
    try {
        bool nouvelle = false;
        int erreur = 0;
        // By name and file only: reading every backup of the same size
        // would make each save read the logbook ten times over.
        return Garder(TIdentiteCarnet(carnet), quand, condensat, false, nouvelle, erreur);
    } catch (...) {
        return {};
    }
}

TGardee Garder(const QString &carnet, std::time_t quand, const QByteArray &condensat) noexcept
{
    TGardee gardee;
    try {
        gardee.Chemin = Garder(TIdentiteCarnet(carnet), quand, condensat, true, gardee.Nouvelle, gardee.Erreur);
    } catch (...) {
        gardee = {};
        gardee.Erreur = ENOMEM;
    }
    return gardee;
}

bool Elaguer(const QString &carnet, const QByteArray &condensat) noexcept
{
    try {
        const TIdentiteCarnet identite(carnet);
        const QByteArray dossier = QFile::encodeName(identite.DossierSauvegardes());
        if (::access(dossier.constData(), F_OK) == 0 && ::access(dossier.constData(), R_OK) != 0)
            return false;
        const auto duCarnet = [&](const TNumerotee &sauvegarde) {
            try {
                return !condensat.isEmpty() && sauvegarde.Condensat == condensat
                    && FichierFiches::CondensatDuFichier(sauvegarde.Chemin) == condensat;
            } catch (...) {
                return false;
            }
        };
        std::vector<TNumerotee> sauvegardes = Numerotees(identite);
        // A backup of the logbook's own bytes (a version that came back) is
        // not one of the ten before it. It was the logbook last, so it
        // becomes the newest: so it stays in its place if another program
        // then writes over the logbook, and the next save finds it there.
        const auto revenue = std::find_if(sauvegardes.begin(), sauvegardes.end(), duCarnet);
        if (revenue != sauvegardes.end()) {
            if (revenue != sauvegardes.begin())
                LaPlusRecente(identite, *revenue, Suivant(sauvegardes.front().Numero), std::time(nullptr), condensat);
            sauvegardes.erase(revenue);
        }
        bool tout = true;
        int gardees = 0;
        for (const TNumerotee &sauvegarde : sauvegardes) {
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
