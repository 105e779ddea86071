#include "TraceCarnets.h"

#include "AppelsSysteme.h"
#include "CheminFichier.h"
#include "ECarnetIntrouvable.h"
#include "EInOutError.h"
#include "EcritureDurable.h"
#include "IdentiteCarnet.h"
#include "TexteErreurSysteme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xxhash.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TraceCarnets {

namespace {

constexpr int NombreRetenus = 100;
// A hundred lines at most: anything far larger is not ours.
constexpr off_t TailleMax = 1 << 20;
// How long a writer waits for another one before giving up the update.
constexpr int AttenteVerrouMs = 3000;

// What went wrong with the list during this run, for the user: where and
// why, and which list (another state folder is another list). Kept once
// said: the list is not retried into working.
QString Probleme;
QString ListeEnProbleme;
std::mutex ProblemeProtege;

// One line per logbook: "entries size path [told]", the path
// percent-encoded so that no name can break a line; told is JetonReste() of
// the trailing bytes the user was last told of.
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

QString ProblemeDeLaListe()
{
    const std::lock_guard garde(ProblemeProtege);
    return ListeEnProbleme == Fichier() ? Probleme : QString();
}

void Signaler(const QString &pourquoi)
{
    const QString liste = Fichier();
    const std::lock_guard garde(ProblemeProtege);
    if (ListeEnProbleme != liste) {
        ListeEnProbleme = liste;
        Probleme = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(liste), pourquoi);
    }
}

// The list, or nothing when it cannot be read (then told); an empty list
// when there is none yet. Never waits on what is not a regular file.
std::optional<QList<QByteArray>> Lignes()
{
    AppelsSysteme::TDescripteur fd(::open(QFile::encodeName(Fichier()).constData(),
                                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.EstOuvert()) {
        if (errno == ENOENT)
            return QList<QByteArray>();
        Signaler(errno == ELOOP ? QStringLiteral("c'est un lien") : TexteErreurSysteme(errno));
        return std::nullopt;
    }
    struct stat etat {};
    if (::fstat(fd.Fd(), &etat) != 0 || !S_ISREG(etat.st_mode)) {
        Signaler(QStringLiteral("ce n'est pas un fichier ordinaire"));
        return std::nullopt;
    }
    if (etat.st_size > TailleMax) {
        Signaler(QStringLiteral("fichier de plus d'un mégaoctet"));
        return std::nullopt;
    }
    QByteArray contenu(qsizetype(etat.st_size), Qt::Uninitialized);
    std::size_t lu = 0;
    if (const int erreur = AppelsSysteme::LireTout(fd.Fd(), contenu.data(), std::size_t(contenu.size()), lu); erreur != 0) {
        Signaler(TexteErreurSysteme(erreur));
        return std::nullopt;
    }
    contenu.truncate(qsizetype(lu));
    QList<QByteArray> lignes = contenu.split('\n');
    // Edited on another system, the list may end its lines with CR LF.
    for (QByteArray &ligne : lignes)
        if (ligne.endsWith('\r'))
            ligne.chop(1);
    return lignes;
}

// "100:0123456789abcdef": the count tells most changes at a glance, the
// digest the others.
QByteArray JetonReste(const QByteArray &reste)
{
    return QByteArray::number(reste.size()) + ':'
        + QByteArray::number(qulonglong(XXH3_64bits(reste.constData(), std::size_t(reste.size()))), 16)
              .rightJustified(16, '0');
}

bool EstDe(const QByteArray &ligne, const QByteArray &cle)
{
    const QList<QByteArray> champs = ligne.split(' ');
    return champs.size() >= 3 && champs[2] == cle;
}

std::optional<TTrace> TraceDe(const QByteArray &ligne, const QByteArray &cle)
{
    const QList<QByteArray> champs = ligne.split(' ');
    if (champs.size() < 3 || champs.size() > 4 || champs[2] != cle)
        return std::nullopt;
    bool fichesLues = false;
    bool tailleLue = false;
    TTrace trace{champs[0].toLongLong(&fichesLues), champs[1].toLongLong(&tailleLue),
                 champs.size() == 4 ? champs[3] : QByteArray()};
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

// Held while the list is read, changed and replaced, so that two programs
// noting at once do not lose one another's lines; given up after a few
// seconds rather than waited on for ever.
class TVerrouListe {
public:
    TVerrouListe()
        : Fd_(::open(QFile::encodeName(DossierEtat() + QStringLiteral("/carnets.verrou")).constData(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600))
    {
        if (!Fd_.EstOuvert()) {
            Erreur_ = errno;
            return;
        }
        for (int attente = 0; ::flock(Fd_.Fd(), LOCK_EX | LOCK_NB) != 0; attente += 10) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || attente >= AttenteVerrouMs) {
                Erreur_ = errno;
                return;
            }
            ::usleep(10'000);
        }
        Pris_ = true;
    }
    bool Pris() const { return Pris_; }
    int Erreur() const { return Erreur_; }

private:
    AppelsSysteme::TDescripteur Fd_; // closing it gives the lock back
    bool Pris_ = false;
    int Erreur_ = 0;
};

// Earlier versions wrote the list aside as "carnets.tmp-PID" under the
// same lock: one still there, the lock held, was left by a killed writer.
void RetirerAnciensRestes() noexcept
{
    DIR *liste = ::opendir(QFile::encodeName(DossierEtat()).constData());
    if (!liste)
        return;
    constexpr char Ancien[] = "carnets.tmp-";
    const int fdDossier = ::dirfd(liste);
    while (const dirent *entree = ::readdir(liste)) {
        const char *pid = entree->d_name + sizeof Ancien - 1;
        struct stat etat {};
        if (std::strncmp(entree->d_name, Ancien, sizeof Ancien - 1) == 0 && *pid
            && std::strspn(pid, "0123456789") == std::strlen(pid)
            && ::fstatat(fdDossier, entree->d_name, &etat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(etat.st_mode)
            && etat.st_uid == ::geteuid())
            ::unlinkat(fdDossier, entree->d_name, 0);
    }
    ::closedir(liste);
}

// Never fails the caller: a list that cannot be kept is told, and the
// missing-logbook question is then asked of every missing logbook.
// resteDit: the trailing bytes just told, else those told before are kept.
void Noter(const QString &carnet, std::int64_t fiches, std::int64_t taille,
           const std::optional<QByteArray> &resteDit = std::nullopt) noexcept
{
    try {
        if (const int erreur = AppelsSysteme::CreerDossiers(DossierEtat()); erreur != 0) {
            Signaler(TexteErreurSysteme(erreur));
            return;
        }
        const TVerrouListe verrou;
        if (!verrou.Pris()) {
            Signaler(verrou.Erreur() == EWOULDBLOCK ? QStringLiteral("un autre programme la garde prise")
                                                 : TexteErreurSysteme(verrou.Erreur()));
            return;
        }
        const QByteArray cle = Cle(carnet);
        // A list that cannot be read is not replaced: it may be the user's.
        const std::optional<QList<QByteArray>> lignes = Lignes();
        if (!lignes)
            return;
        const std::optional<TTrace> avant = TraceParmi(*lignes, cle);
        const TTrace trace{fiches, taille,
                           resteDit ? JetonReste(*resteDit) : (avant ? avant->ResteDit : QByteArray())};
        if (avant == trace)
            return;
        QByteArray contenu = QByteArray::number(fiches) + ' ' + QByteArray::number(taille) + ' ' + cle;
        if (!trace.ResteDit.isEmpty())
            contenu += ' ' + trace.ResteDit;
        contenu += '\n';
        // The logbooks seen last first; the oldest are forgotten.
        int gardees = 1;
        for (const QByteArray &ligne : *lignes)
            if (!ligne.isEmpty() && !EstDe(ligne, cle) && ++gardees <= NombreRetenus)
                contenu += ligne + '\n';
        RetirerAnciensRestes();
        // A crash or a power cut leaves the old list whole.
        TEcritureDurable ecriture(Fichier());
        TIssue issue = ecriture.PreparerAvec({contenu});
        if (issue.Reussie())
            issue = ecriture.Remplacer();
        if (!issue.Reussie())
            Signaler(TexteErreurSysteme(EInOutError::Depuis(issue)));
    } catch (...) {
        Signaler(QStringLiteral("mémoire insuffisante"));
    }
}

// True when a missing logbook may be one the list should remember: the
// list cannot be read, or was not kept up to date in this run, or cannot
// be written. A list that does not exist yet is a first run.
bool ListeDouteuse(const std::optional<QList<QByteArray>> &lignes)
{
    if (!lignes || !ProblemeDeLaListe().isEmpty())
        return true;
    if (lignes->isEmpty())
        return false;
    if (::faccessat(AT_FDCWD, QFile::encodeName(DossierEtat()).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        Signaler(TexteErreurSysteme(errno));
        return true;
    }
    return false;
}

}

QString ProblemeMemoire()
{
    return ProblemeDeLaListe();
}

QString DossierEtat()
{
    return DossierXdg("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/gravolin");
}

FichierFiches::TCarnetLu Charger(const QString &chemin, TSiAbsent siAbsent)
{
    FichierFiches::TCarnetLu carnet = FichierFiches::Charger(chemin);
    if (carnet.Empreinte.Absent) {
        if (siAbsent == TSiAbsent::Refuser) {
            const std::optional<QList<QByteArray>> lignes = Lignes();
            if (lignes) {
                auto trace = TraceParmi(*lignes, Cle(chemin));
                if (!trace)
                    trace = TraceParmi(*lignes, AncienneCle(chemin));
                if (trace)
                    throw ECarnetIntrouvable(chemin, trace->Fiches);
            }
            // Fails closed: a list that cannot be trusted asks all the same.
            if (ListeDouteuse(lignes))
                throw ECarnetIntrouvable(chemin, ECarnetIntrouvable::FichesInconnues);
        }
        return carnet;
    }
    Noter(chemin, std::int64_t(carnet.Fiches.size()), carnet.Empreinte.Taille);
    return carnet;
}

bool ResteDejaDit(const QString &chemin, const QByteArray &reste)
{
    const std::optional<QList<QByteArray>> lignes = Lignes();
    if (!lignes)
        return false;
    const std::optional<TTrace> trace = TraceParmi(*lignes, Cle(chemin));
    return trace && trace->ResteDit == JetonReste(reste);
}

void NoterResteDit(const QString &chemin, std::size_t fiches, const FichierFiches::TEmpreinte &empreinte,
                   const QByteArray &reste) noexcept
{
    Noter(chemin, std::int64_t(fiches), empreinte.Taille, reste);
}

void NoterEnregistrement(const QString &chemin, std::size_t fiches, const FichierFiches::TEmpreinte &empreinte) noexcept
{
    Noter(chemin, std::int64_t(fiches), empreinte.Taille);
}

}
