#include "CopieSecours.h"

#include "AppelsSysteme.h"
#include "EcritureDurable.h"
#include "IdentiteCarnet.h"
#include "NomsHorodates.h"
#include "TraceCarnets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CopieSecours {

namespace {

const QString SuffixeOrigine = QStringLiteral(".origine");
const QByteArray CleCarnet = "carnet=";
const QByteArray CleCondensat = "xxh3-128=";
// A copy taken back from an earlier Gravolin's keeps not knowing, and the
// size it knew.
const QByteArray CleBaseInconnue = "base-inconnue=";
// The key of earlier Gravolins: a digest of Qt's, seeded anew in each run,
// then the byte count on 8 bytes.
const QByteArray CleAncienCondensat = "condensat=";
constexpr qsizetype TailleAncienCondensat = 24;

// In a folder of its own, a copy is named after its logbook; in the
// temporary folder, after the program too. Earlier copies were all named
// "peche-…" whatever the logbook: their companion tells whose they are.
struct TLieu {
    QString Dossier;
    QString Prefixe;
};

QList<TLieu> Lieux()
{
    return {{TraceCarnets::DossierEtat() + QStringLiteral("/secours"), QString()},
            {QDir::tempPath(), QStringLiteral("gravolin-secours-")}};
}

QByteArray Origine(const QString &carnet, const TCopie &base)
{
    return CleCarnet + QFile::encodeName(carnet).toPercentEncoding("/") + '\n'
        + (base.BaseInconnue ? CleBaseInconnue + QByteArray::number(base.TailleBase)
                             : CleCondensat + base.Condensat.toHex())
        + '\n';
}

// A file of this user's own, opened without following a link nor waiting
// on a FIFO: the temporary folder is shared, and a file there may be
// anybody's, or a trap.
AppelsSysteme::TDescripteur OuvrirLesSiens(const QString &chemin, struct stat &etat)
{
    AppelsSysteme::TDescripteur fd = AppelsSysteme::OuvrirFichierOrdinaire(QFile::encodeName(chemin), etat, O_NOFOLLOW);
    if (fd.EstOuvert() && etat.st_uid != ::geteuid())
        fd.Fermer();
    return fd;
}

std::optional<TCopie> LireOrigine(const QString &companion)
{
    // A few lines: anything larger is not a companion.
    constexpr std::size_t TailleMax = 64 * 1024;
    struct stat etat {};
    const AppelsSysteme::TDescripteur fd = OuvrirLesSiens(companion, etat);
    if (!fd.EstOuvert() || etat.st_size > off_t(TailleMax))
        return std::nullopt;
    QByteArray contenu(qsizetype(etat.st_size), Qt::Uninitialized);
    std::size_t lu = 0;
    if (AppelsSysteme::LireTout(fd.Fd(), contenu.data(), std::size_t(contenu.size()), lu) != 0)
        return std::nullopt;
    contenu.truncate(qsizetype(lu));
    TCopie copie;
    copie.Chemin = companion.chopped(SuffixeOrigine.size());
    bool carnetLu = false;
    for (const QByteArray &ligne : contenu.split('\n')) {
        if (ligne.startsWith(CleCarnet)) {
            copie.Carnet = QFile::decodeName(QByteArray::fromPercentEncoding(ligne.mid(CleCarnet.size())));
            carnetLu = true;
        } else if (ligne.startsWith(CleCondensat)) {
            copie.Condensat = QByteArray::fromHex(ligne.mid(CleCondensat.size()));
        } else if (ligne.startsWith(CleBaseInconnue)) {
            copie.BaseInconnue = true;
            bool tailleLue = false;
            copie.TailleBase = ligne.mid(CleBaseInconnue.size()).toLongLong(&tailleLue);
            if (!tailleLue)
                copie.TailleBase = -1;
        } else if (ligne.startsWith(CleAncienCondensat)) {
            // Empty still means that the logbook had no file.
            const QByteArray ancien = QByteArray::fromHex(ligne.mid(CleAncienCondensat.size()));
            copie.BaseInconnue = !ancien.isEmpty();
            if (ancien.size() == TailleAncienCondensat)
                copie.TailleBase = qint64(qFromLittleEndian<quint64>(ancien.constData() + TailleAncienCondensat - 8));
        }
    }
    // The copy itself: a regular file of the user's.
    struct stat etatCopie {};
    const AppelsSysteme::TDescripteur copieOuverte = OuvrirLesSiens(copie.Chemin, etatCopie);
    if (!carnetLu || !copieOuverte.EstOuvert())
        return std::nullopt;
    copie.Quand = QDateTime::fromMSecsSinceEpoch(qint64(etatCopie.st_mtim.tv_sec) * 1000
                                                 + etatCopie.st_mtim.tv_nsec / 1'000'000);
    copie.Taille = etatCopie.st_size;
    return copie;
}

QList<TCopie> CopiesDe(const TIdentiteCarnet &carnet)
{
    QList<TCopie> copies;
    for (const TLieu &lieu : Lieux()) {
        const QDir dossier(lieu.Dossier);
        const QStringList noms =
            dossier.entryList({lieu.Prefixe + QStringLiteral("*.adr") + SuffixeOrigine}, QDir::Files | QDir::Hidden);
        for (const QString &nom : noms) {
            if (std::optional<TCopie> copie = LireOrigine(dossier.filePath(nom));
                copie && TIdentiteCarnet(copie->Carnet) == carnet)
                copies << *copie;
        }
    }
    return copies;
}

QString EcrireDans(const TLieu &lieu, const TIdentiteCarnet &carnet, std::span<const TFiche> fiches,
                   QByteArrayView reste, const TCopie &base)
{
    if (AppelsSysteme::CreerDossiers(lieu.Dossier) != 0)
        return {};
    // Dated by the C library alone: this also runs from exit()'s handlers.
    const std::time_t quand = std::time(nullptr);
    const auto nom = [&](int rang) {
        return lieu.Dossier + QLatin1Char('/') + NomsHorodates::NomHorodate(lieu.Prefixe + carnet.Radical(), quand, rang);
    };
    constexpr auto Garder = TEcritureDurable::TSiPresent::Garder;
    TEcritureDurable copie(nom(1), 0600, Garder);
    const QByteArrayView octets(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size_bytes()));
    if (!copie.PreparerAvec({octets, reste}).Reussie())
        return {};
    // Without its companion, a copy is still the user's to find, but it
    // would not be offered back: both are ready before either takes its name.
    TEcritureDurable origine(nom(1) + SuffixeOrigine, 0600, Garder);
    const bool origineEcrite = origine.PreparerAvec({Origine(carnet.Chemin(), base)}).Reussie();
    // The first free name: never over another file.
    for (int rang = 1;; ++rang) {
        const QString chemin = nom(rang);
        copie.Recibler(chemin);
        if (const TIssue issue = copie.Poser(); !issue.Reussie()) {
            if (issue.Errno == EEXIST)
                continue;
            return {};
        }
        if (origineEcrite) {
            origine.Recibler(chemin + SuffixeOrigine);
            static_cast<void>(origine.Poser());
        }
        return chemin;
    }
}

}

QString Ecrire(const QString &carnet, std::span<const TFiche> fiches, QByteArrayView reste, const TCopie &base,
               const QString &remplacee) noexcept
{
    try {
        const TIdentiteCarnet identite(carnet);
        QString chemin;
        for (const TLieu &lieu : Lieux()) {
            chemin = EcrireDans(lieu, identite, fiches, reste, base);
            if (!chemin.isEmpty())
                break;
        }
        // Only once the new copy is safe: a retry leaves one copy, the latest.
        if (!chemin.isEmpty() && !remplacee.isEmpty() && remplacee != chemin)
            Supprimer(TCopie{.Chemin = remplacee});
        return chemin;
    } catch (...) {
        return {};
    }
}

QList<TCopie> Lister(const QString &carnet)
{
    QList<TCopie> copies = CopiesDe(TIdentiteCarnet(carnet));
    std::sort(copies.begin(), copies.end(), [](const TCopie &a, const TCopie &b) {
        return a.Quand != b.Quand ? a.Quand > b.Quand : a.Chemin > b.Chemin;
    });
    return copies;
}

bool Supprimer(const TCopie &copie)
{
    // The copy first: a companion left alone names nothing and is ignored.
    const bool supprimee = QFile::remove(copie.Chemin) || !QFileInfo::exists(copie.Chemin);
    if (supprimee)
        QFile::remove(copie.Chemin + SuffixeOrigine);
    return supprimee;
}

}
