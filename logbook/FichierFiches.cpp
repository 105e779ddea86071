#include "FichierFiches.h"

#include "AppelsSysteme.h"
#include "CheminReel.h"
#include "ECarnetModifie.h"
#include "EInOutError.h"
#include "EcritureDurable.h"
#include "SauvegardesCarnet.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace FichierFiches {

using AppelsSysteme::TDescripteur;

namespace {

// The digest tells an accidental change from none, not an attack: no one
// crafts a collision against it. XXH3-128 runs at the speed of memory and,
// unlike Qt's hashes, owes nothing to the process or the processor: a
// digest kept in one run (a recovery copy's starting version) still means
// something in the next, on any machine. The same bytes give the same
// digest however they are handed in.
class TCondensat {
public:
    TCondensat() : Etat_(XXH3_createState())
    {
        if (!Etat_ || XXH3_128bits_reset(Etat_.get()) != XXH_OK)
            throw std::bad_alloc();
    }
    void Ajouter(QByteArrayView octets)
    {
        static_cast<void>(XXH3_128bits_update(Etat_.get(), octets.data(), std::size_t(octets.size())));
    }
    QByteArray Resultat() const
    {
        XXH128_canonical_t canonique;
        XXH128_canonicalFromHash(&canonique, XXH3_128bits_digest(Etat_.get()));
        return QByteArray(reinterpret_cast<const char *>(canonique.digest), sizeof canonique.digest);
    }

private:
    struct TLiberer {
        void operator()(XXH3_state_t *etat) const { XXH3_freeState(etat); }
    };
    std::unique_ptr<XXH3_state_t, TLiberer> Etat_;
};

void Verifier(int numeroErreur)
{
    if (numeroErreur != 0)
        throw EInOutError::DepuisErrno(numeroErreur);
}

void VerifierIssue(const TIssue &issue)
{
    if (!issue.Reussie())
        throw EInOutError::Depuis(issue);
}

// Room for nombre entries that the read is about to fill, so not blanked
// first; handed over in a table whose later entries are blank again.
TFiches TableALire(std::size_t nombre)
{
    TFiches aRemplir{TAllocateurFiches<TFiche>(SansRemplissage)};
    aRemplir.resize(nombre);
    return TFiches(std::move(aRemplir), TAllocateurFiches<TFiche>());
}

TEmpreinte EmpreinteDe(const struct stat &etat)
{
    TEmpreinte empreinte;
    empreinte.Absent = false;
    empreinte.Peripherique = static_cast<std::uint64_t>(etat.st_dev);
    empreinte.Inode = static_cast<std::uint64_t>(etat.st_ino);
    empreinte.Taille = static_cast<std::int64_t>(etat.st_size);
    empreinte.ModifieeNs = static_cast<std::int64_t>(etat.st_mtim.tv_sec) * 1'000'000'000 + etat.st_mtim.tv_nsec;
    empreinte.ChangeNs = static_cast<std::int64_t>(etat.st_ctim.tv_sec) * 1'000'000'000 + etat.st_ctim.tv_nsec;
    return empreinte;
}

// The state of what is at chemin now, following links, without its
// digest. Throws when the path itself cannot be looked at (a file where a
// folder should be, a name too long, no right to search a folder).
TEmpreinte EtatActuel(const QByteArray &chemin, struct stat &etat)
{
    if (::stat(chemin.constData(), &etat) == 0)
        return EmpreinteDe(etat);
    Verifier(errno == ENOENT ? 0 : errno);
    return {};
}

// Opens a logbook for reading without ever waiting (a FIFO with no writer,
// some devices), refusing what is not a regular file. -errno when the open
// itself fails.
int OuvrirEnLecture(const QByteArray &nom, TDescripteur &fd, struct stat &etat)
{
    fd = TDescripteur(::open(nom.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.EstOuvert())
        return -errno;
    Verifier(::fstat(fd.Fd(), &etat) == 0 ? 0 : errno);
    if (!S_ISREG(etat.st_mode))
        throw EInOutError(EInOutError::AccesRefuse);
    const int drapeaux = ::fcntl(fd.Fd(), F_GETFL);
    Verifier(drapeaux >= 0 && ::fcntl(fd.Fd(), F_SETFL, drapeaux & ~O_NONBLOCK) == 0 ? 0 : errno);
    return 0;
}

// A socket cannot be opened at all: not a logbook either.
[[noreturn]] void RefuserOuverture(int numeroErreur)
{
    throw EInOutError::DepuisErrno(numeroErreur == ENXIO ? EACCES : numeroErreur);
}

QByteArray CondensatDe(const QByteArray &chemin)
{
    struct stat etat {};
    TDescripteur fd;
    if (const int ouverture = OuvrirEnLecture(chemin, fd, etat); ouverture < 0)
        RefuserOuverture(-ouverture);
    TCondensat condensat;
    QByteArray tampon(1 << 20, Qt::Uninitialized);
    for (;;) {
        std::size_t lu = 0;
        Verifier(AppelsSysteme::LireTout(fd.Fd(), tampon.data(), std::size_t(tampon.size()), lu));
        if (lu == 0)
            return condensat.Resultat();
        condensat.Ajouter(QByteArrayView(tampon.constData(), qsizetype(lu)));
    }
}

// Throws ECarnetModifie unless what is at chemin is the file loaded, or
// holds the same bytes (touched, or written again the same). dejaVu: a
// state already found to hold them, not read a second time.
TEmpreinte VerifierInchange(const QByteArray &chemin, const TEmpreinte &attendue, const TEmpreinte *dejaVu = nullptr)
{
    struct stat etat {};
    const TEmpreinte actuelle = EtatActuel(chemin, etat);
    if (actuelle.MemeEtat(attendue) || (dejaVu && actuelle.MemeEtat(*dejaVu)))
        return actuelle;
    if (actuelle.Absent || attendue.Absent || actuelle.Taille != attendue.Taille || attendue.Condensat.isEmpty()
        || CondensatDe(chemin) != attendue.Condensat)
        throw ECarnetModifie();
    return actuelle;
}

// The deepest folder of dossier that exists, and errno when none can be
// looked at.
int VerifierDossier(QString dossier)
{
    struct stat etat {};
    if (const int erreur = CheminReel::PartieExistante(dossier, etat, false); erreur != 0)
        return erreur;
    if (!S_ISDIR(etat.st_mode))
        return ENOTDIR;
    return ::faccessat(AT_FDCWD, QFile::encodeName(dossier).constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The existing file that a save replaces, if any: a regular file the user
// left writable (a read-only one is the wish to keep it as it is).
std::optional<struct stat> VerifierRemplacable(const QByteArray &reel)
{
    struct stat ancien {};
    if (EtatActuel(reel, ancien).Absent)
        return std::nullopt;
    if (!S_ISREG(ancien.st_mode))
        throw EInOutError(EInOutError::AccesRefuse);
    if (::faccessat(AT_FDCWD, reel.constData(), W_OK, AT_EACCESS) != 0)
        throw EInOutError::DepuisErrno(errno);
    return ancien;
}

TBilanEnregistrement EnregistrerSi(const QString &chemin, const TProduireFiches &produire, QByteArrayView reste,
                                   const TEmpreinte *attendue, bool dejaGardee = false)
{
    // Through a link to a drive that is not mounted, a new file would land
    // under the empty mount point and later be hidden by the real one.
    if (CheminReel::LienCasse(chemin))
        throw EInOutError(EInOutError::FichierIntrouvable);
    const QByteArray nomChemin = QFile::encodeName(chemin);
    std::optional<TEmpreinte> vuIntact;
    if (attendue)
        vuIntact = VerifierInchange(nomChemin, *attendue);

    // Prepare: the new version, whole and on disk under a name of its own.
    const QString reel = CheminReel::Cible(chemin);
    Verifier(AppelsSysteme::CreerDossiers(QFileInfo(reel).absolutePath()));
    const QByteArray nomReel = QFile::encodeName(reel);
    const std::optional<struct stat> ancien = VerifierRemplacable(nomReel);

    TEcritureDurable ecriture(reel);
    VerifierIssue(ecriture.Ouvrir());
    // The digest of what is written: the next save tells the same bytes
    // from a change, and the same bytes as the version on disk need no
    // backup (kept, it would be the logbook twice among the ten).
    TCondensat condensat;
    std::int64_t taille = reste.size();
    produire([&](std::span<const TFiche> fiches) {
        VerifierIssue(ecriture.Ecrire(fiches.data(), fiches.size_bytes()));
        condensat.Ajouter(QByteArrayView(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size_bytes())));
        taille += std::int64_t(fiches.size_bytes());
    });
    VerifierIssue(ecriture.Ecrire(reste.data(), std::size_t(reste.size())));
    VerifierIssue(ecriture.Preparer());
    condensat.Ajouter(reste);
    QByteArray ecrit = condensat.Resultat();
    // The digest of the version replaced names its backup.
    QByteArray remplace = attendue ? attendue->Condensat : QByteArray();
    // Unknown, the file on disk is read: for a forced replacement, and for
    // a version loaded without its digest when it may hold the same.
    if (remplace.isEmpty() && ancien && !dejaGardee && (!attendue || ancien->st_size == taille)) {
        try {
            remplace = CondensatDe(nomReel);
        } catch (const EInOutError &) {
            // unreadable: kept, as any other version
        }
    }
    const bool memesOctets = !remplace.isEmpty() && remplace == ecrit;

    // Commit: checked again at the last moment (the write may have taken a
    // while), the old version kept, then the one step that replaces it.
    if (attendue)
        VerifierInchange(nomChemin, *attendue, &*vuIntact);
    TAvertissements avertissements;
    QString sauvegarde;
    if (ancien && !dejaGardee && !memesOctets && (sauvegarde = SauvegardesCarnet::Ajouter(reel, std::time(nullptr), remplace)).isEmpty())
        avertissements |= TAvertissement::VersionPrecedenteNonGardee;
    TBilanEnregistrement bilan;
    if (const TIssue issue = ecriture.Remplacer(); !issue.Reussie()) {
        // The logbook stays as it was: a backup of it would be its twin.
        if (!sauvegarde.isEmpty())
            ::unlink(QFile::encodeName(sauvegarde).constData());
        VerifierIssue(issue);
    }

    // After: the new file is the logbook. Its identity is taken now, as
    // the rename changed it; what fails from here is only told, and
    // nothing here throws or needs memory it has not got.
    struct stat renomme {};
    bilan.Empreinte = EmpreinteDe(::stat(nomReel.constData(), &renomme) == 0 ? renomme : ecriture.Etat());
    bilan.Empreinte.Condensat.swap(ecrit);
    if (!ecriture.DossierSynchronise())
        avertissements |= TAvertissement::DossierNonSynchronise;
    // A caller that kept the version itself prunes once it is done.
    if (!dejaGardee && !SauvegardesCarnet::Elaguer(reel, bilan.Empreinte.Condensat))
        avertissements |= TAvertissement::SauvegardesNonElaguees;
    bilan.Avertissements = avertissements;
    return bilan;
}

}

QByteArray Condensat(std::span<const TFiche> fiches, QByteArrayView reste)
{
    TCondensat condensat;
    condensat.Ajouter(QByteArrayView(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size_bytes())));
    condensat.Ajouter(reste);
    return condensat.Resultat();
}

QByteArray CondensatDuFichier(const QString &chemin)
{
    return CondensatDe(QFile::encodeName(chemin));
}

void PrendreCondensat(TCarnetLu &carnet)
{
    if (!carnet.Empreinte.Absent)
        carnet.Empreinte.Condensat = Condensat(carnet.Fiches, carnet.Reste);
}

TCarnetLu Charger(const QString &chemin)
{
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat etat {};
    TDescripteur fd;
    if (const int ouverture = OuvrirEnLecture(nom, fd, etat); ouverture < 0) {
        if (ouverture == -ENOENT && !CheminReel::LienCasse(chemin))
            return {};
        RefuserOuverture(-ouverture);
    }

    TCarnetLu carnet;
    const auto nombre = static_cast<std::size_t>(etat.st_size / TailleFiche);
    const auto octetsFiches = nombre * sizeof(TFiche);
    carnet.Fiches = TableALire(nombre);
    carnet.Reste.resize(static_cast<qsizetype>(etat.st_size % TailleFiche));
    std::size_t lu = 0;
    Verifier(AppelsSysteme::LireTout(fd.Fd(), carnet.Fiches.data(), octetsFiches, lu));
    std::size_t luReste = 0;
    if (lu == octetsFiches)
        Verifier(AppelsSysteme::LireTout(fd.Fd(), carnet.Reste.data(), std::size_t(carnet.Reste.size()), luReste));
    // The file shrank while it was read.
    if (lu != octetsFiches || luReste != std::size_t(carnet.Reste.size()))
        throw EInOutError(EInOutError::LectureAuDela);
    carnet.Empreinte = EmpreinteDe(etat);
    return carnet;
}

bool Parcourir(const QString &chemin, const TLireFiches &lire)
{
    // Two megabytes: a slice of entries stays small beside the logbook.
    constexpr std::size_t FichesParTranche = 1638;
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat etat {};
    TDescripteur fd;
    if (const int ouverture = OuvrirEnLecture(nom, fd, etat); ouverture < 0) {
        if (ouverture == -ENOENT && !CheminReel::LienCasse(chemin))
            return false;
        RefuserOuverture(-ouverture);
    }
    auto reste = static_cast<std::size_t>(etat.st_size / TailleFiche);
    std::vector<TFiche> tranche(std::min(reste, FichesParTranche));
    while (reste > 0) {
        const std::size_t nombre = std::min(reste, tranche.size());
        std::size_t lu = 0;
        Verifier(AppelsSysteme::LireTout(fd.Fd(), tranche.data(), nombre * sizeof(TFiche), lu));
        if (lu != nombre * sizeof(TFiche))
            throw EInOutError(EInOutError::LectureAuDela);
        lire(std::span(tranche).first(nombre));
        reste -= nombre;
    }
    return true;
}

void VerifierEcriture(const QString &chemin)
{
    if (CheminReel::LienCasse(chemin))
        throw EInOutError(EInOutError::FichierIntrouvable);
    const QString reel = CheminReel::Cible(chemin);
    Verifier(VerifierDossier(QFileInfo(reel).absolutePath()));
    VerifierRemplacable(QFile::encodeName(reel));
}

TBilanEnregistrement Enregistrer(const QString &chemin, std::span<const TFiche> fiches, QByteArrayView reste,
                                 const TEmpreinte &attendue)
{
    return EnregistrerSi(chemin, [fiches](const TEcrireFiches &ecrire) { ecrire(fiches); }, reste, &attendue);
}

TBilanEnregistrement Enregistrer(const QString &chemin, const TProduireFiches &produire, QByteArrayView reste,
                                 const TEmpreinte &attendue)
{
    return EnregistrerSi(chemin, produire, reste, &attendue);
}

TBilanEnregistrement Enregistrer(const QString &chemin, const TProduireFiches &produire, QByteArrayView reste,
                                 const TEmpreinte &attendue, TDejaGardee)
{
    return EnregistrerSi(chemin, produire, reste, &attendue, true);
}

std::optional<TBilanEnregistrement> Remettre(const QString &chemin, const QString &sauvegarde, const TEmpreinte &attendue,
                                             const QByteArray &condensat, std::uint64_t noms)
{
    if (CheminReel::LienCasse(chemin))
        throw EInOutError(EInOutError::FichierIntrouvable);
    const QByteArray nomChemin = QFile::encodeName(chemin);
    const TEmpreinte vuIntact = VerifierInchange(nomChemin, attendue);
    const QString reel = CheminReel::Cible(chemin);
    const QByteArray nomReel = QFile::encodeName(reel);
    const std::optional<struct stat> ancien = VerifierRemplacable(nomReel);
    const QByteArray nomSauvegarde = QFile::encodeName(sauvegarde);
    struct stat etat {};
    const TDescripteur fd(::open(nomSauvegarde.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.EstOuvert() || ::fstat(fd.Fd(), &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_nlink != noms
        || (ancien && etat.st_dev != ancien->st_dev))
        return std::nullopt;
    // It takes the logbook's owner and permissions, as a save keeps them.
    if (ancien && (etat.st_uid != ancien->st_uid || etat.st_gid != ancien->st_gid)
        && ::fchown(fd.Fd(), ancien->st_uid, ancien->st_gid) != 0)
        return std::nullopt;
    if (ancien && (etat.st_mode & 07777) != (ancien->st_mode & 07777) && ::fchmod(fd.Fd(), ancien->st_mode & 07777) != 0)
        return std::nullopt;
    try {
        struct stat relu {};
        if (CondensatDe(nomSauvegarde) != condensat || ::stat(nomSauvegarde.constData(), &relu) != 0
            || relu.st_ino != etat.st_ino || relu.st_dev != etat.st_dev)
            return std::nullopt;
    } catch (const EInOutError &) {
        return std::nullopt;
    }
    // Dated now, as a save would be: a synchronisation that keeps the newer
    // file would otherwise take the restored logbook for an old one.
    const timespec temps[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (::futimens(fd.Fd(), temps) != 0 || ::fsync(fd.Fd()) != 0)
        return std::nullopt;
    // Both folders are flushed after: a name that came back in sauvegardes/
    // after a crash would be the logbook twice.
    const QByteArray dossiers[] = {QFile::encodeName(QFileInfo(reel).absolutePath()),
                                   QFile::encodeName(QFileInfo(sauvegarde).absolutePath())};
    TBilanEnregistrement bilan;
    QByteArray remis = condensat;

    // Commit: checked again at the last moment, then the one step.
    VerifierInchange(nomChemin, attendue, &vuIntact);
    // Where there was no logbook, never over one that came meanwhile.
    if (::renameat2(AT_FDCWD, nomSauvegarde.constData(), AT_FDCWD, nomReel.constData(), ancien ? 0 : RENAME_NOREPLACE)
        != 0) {
        if (errno == EEXIST)
            throw ECarnetModifie();
        // Another file system, or a folder that a save would create first.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == ENOENT)
            return std::nullopt;
        Verifier(errno);
    }

    // After: the file is the logbook; what fails from here is only told,
    // and nothing here throws or needs memory. The rename changed its ctime.
    static_cast<void>(::fstat(fd.Fd(), &etat));
    bilan.Empreinte = EmpreinteDe(etat);
    bilan.Empreinte.Condensat.swap(remis);
    for (const QByteArray &dossier : dossiers) {
        const TDescripteur lu(::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!lu.EstOuvert() || ::fsync(lu.Fd()) != 0)
            bilan.Avertissements |= TAvertissement::DossierNonSynchronise;
    }
    return bilan;
}

TBilanEnregistrement Enregistrer(const QString &chemin, std::span<const TFiche> fiches, QByteArrayView reste,
                                 TForcerRemplacement)
{
    return EnregistrerSi(chemin, [fiches](const TEcrireFiches &ecrire) { ecrire(fiches); }, reste, nullptr);
}

}
