#include "TraceCarnets.h"

#include "AppelsSysteme.h"
#include "CheminFichier.h"
#include "ECarnetIntrouvable.h"
#include "IdentiteCarnet.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TraceCarnets {

namespace {

constexpr int NombreRetenus = 100;

// One line per logbook: "entries size path", the path percent-encoded so
// that no name can break a line.
QString Fichier()
{
    return DossierEtat() + QStringLiteral("/carnets");
}

QByteArray Cle(const QString &carnet)
{
    return TIdentiteCarnet(carnet).Cle();
}

// Earlier versions keyed a logbook by its path as given, links and all.
QByteArray AncienneCle(const QString &carnet)
{
    return QFile::encodeName(QFileInfo(carnet).absoluteFilePath()).toPercentEncoding("/");
}

QList<QByteArray> Lignes()
{
    // Never waits on what is not a regular file; a hundred lines at most,
    // so anything far larger is not ours.
    struct stat etat {};
    AppelsSysteme::TDescripteur fd = AppelsSysteme::OuvrirFichierOrdinaire(QFile::encodeName(Fichier()), etat);
    if (!fd.EstOuvert() || etat.st_size > (1 << 20))
        return {};
    QByteArray contenu(qsizetype(etat.st_size), Qt::Uninitialized);
    std::size_t lu = 0;
    if (AppelsSysteme::LireTout(fd.Fd(), contenu.data(), std::size_t(contenu.size()), lu) != 0)
        return {};
    contenu.truncate(qsizetype(lu));
    return contenu.split('\n');
}

std::optional<TTrace> TraceDe(const QByteArray &ligne, const QByteArray &cle)
{
    const QList<QByteArray> champs = ligne.split(' ');
    if (champs.size() != 3 || champs[2] != cle)
        return std::nullopt;
    bool fichesLues = false;
    bool tailleLue = false;
    TTrace trace{champs[0].toLongLong(&fichesLues), champs[1].toLongLong(&tailleLue)};
    if (!fichesLues || !tailleLue)
        return std::nullopt;
    return trace;
}

std::optional<TTrace> TraceParmi(const QList<QByteArray> &lignes, const QByteArray &cle)
{
    for (const QByteArray &ligne : lignes)
        if (const auto trace = TraceDe(ligne, cle))
            return trace;
    return std::nullopt;
}

std::optional<TTrace> Lire(const QString &carnet) noexcept
{
    try {
        const QList<QByteArray> lignes = Lignes();
        if (const auto trace = TraceParmi(lignes, Cle(carnet)))
            return trace;
        return TraceParmi(lignes, AncienneCle(carnet));
    } catch (...) {
    }
    return std::nullopt;
}

// Never fails the caller: a state folder that cannot be written only
// loses the memory.

void Noter(const QString &carnet, std::int64_t fiches, std::int64_t taille) noexcept
{
    try {
        const QByteArray cle = Cle(carnet);
        const QList<QByteArray> lignes = Lignes();
        if (TraceParmi(lignes, cle) == TTrace{fiches, taille})
            return;
        QByteArray contenu = QByteArray::number(fiches) + ' ' + QByteArray::number(taille) + ' ' + cle + '\n';
        // The logbooks seen last first; the oldest are forgotten.
        int gardees = 1;
        for (const QByteArray &ligne : lignes)
            if (!ligne.isEmpty() && !ligne.endsWith(' ' + cle) && ++gardees <= NombreRetenus)
                contenu += ligne + '\n';
        if (AppelsSysteme::CreerDossiers(DossierEtat()) != 0)
            return;
        // Written aside, then renamed: a crash leaves the old list whole.
        const QByteArray cible = QFile::encodeName(Fichier());
        const QByteArray temporaire = cible + ".tmp-" + QByteArray::number(::getpid());
        AppelsSysteme::TDescripteur fd(::open(temporaire.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!fd.EstOuvert())
            return;
        if (AppelsSysteme::EcrireTout(fd.Fd(), contenu.constData(), std::size_t(contenu.size())) != 0
            || fd.Fermer() != 0 || ::rename(temporaire.constData(), cible.constData()) != 0)
            ::unlink(temporaire.constData());
    } catch (...) {
    }
}

}

QString DossierEtat()
{
    return DossierXdg("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/gravolin");
}

FichierFiches::TCarnetLu Charger(const QString &chemin, TSiAbsent siAbsent)
{
    FichierFiches::TCarnetLu carnet = FichierFiches::Charger(chemin);
    if (carnet.Empreinte.Absent) {
        if (siAbsent == TSiAbsent::Refuser)
            if (const auto trace = Lire(chemin))
                throw ECarnetIntrouvable(chemin, trace->Fiches);
        return carnet;
    }
    Noter(chemin, std::int64_t(carnet.Fiches.size()), carnet.Empreinte.Taille);
    return carnet;
}

void NoterEnregistrement(const QString &chemin, std::size_t fiches, const FichierFiches::TEmpreinte &empreinte) noexcept
{
    Noter(chemin, std::int64_t(fiches), empreinte.Taille);
}

}
