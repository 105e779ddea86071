// Every write-path system call of an operation failing in turn. Each
// operation (the window's save, a recovery copy taken back or written, the
// import, the replacement, the restore, the export) runs once under
// strace to list its calls on the program's own files and folders; then,
// for each name and each N seen there, once more with the N-th call of
// that name failing (EIO, ENOSPC, EACCES), from the same files each time.
// After each run the oracle of the random sequences reads the disk: no
// version or copy lost, the logbook whole, no writer's file left behind,
// what was said is what happened.
//
// GRAVOLIN_ERREURS=EIO,… sets the errors; GRAVOLIN_UNE_ERREUR=1 takes one
// per point, in turn (under the sanitizers, whose processes start slowly);
// GRAVOLIN_BAVARD=1 prints each run.

#include "EnfantCarnet.h"
#include "OracleCarnet.h"
#include "SupportCommande.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>

using OracleCarnet::TCondensat;

namespace {

// The calls that write, or open what will be written, on a path or a
// descriptor.
const char *const Appels[] = {"openat", "open", "creat", "write", "pwrite64", "writev", "fsync", "fdatasync",
                              "sync_file_range", "rename", "renameat", "renameat2", "link", "linkat", "unlink",
                              "unlinkat", "fchmod", "fchmodat", "chmod", "fchown", "mkdir", "mkdirat", "ftruncate",
                              "fallocate"};

// Faults of the current code that the sweep finds: counted and told, not
// failed. A line goes when its fix lands.
struct TDefautConnu {
    // Compared with what Cle() returns, not with the raw check name, so an entry must use the name
    // after that mapping.
    const char *Cle;
    const char *Quoi;
};
// With no entry here, each deviation the sweep meets fails its test, and Connus_ stays empty.
const std::vector<TDefautConnu> DefautsConnus{};

// The name a fault is known by, from the check it failed and the call made
// to fail.
QString Cle(const QString &controle, const QString &appel)
{
    // The text of the failed call separates one cause from the general check. A failed openat of
    // .../sauvegardes with O_DIRECTORY that ends in "importer/version-perdue" gives
    // "liste-sauvegardes-echouee", the same name for each operation. Any other deviation keeps its
    // operation and check, such as "importer/fin".
    if (controle.endsWith(QStringLiteral("/version-perdue")) && appel.contains(QStringLiteral("/sauvegardes"))
        && appel.contains(QStringLiteral("O_DIRECTORY")))
        return QStringLiteral("liste-sauvegardes-echouee");
    return controle;
}

// What the disk holds, as the oracle reads it.
struct TEtat {
    std::optional<TCondensat> Carnet;
    std::map<QString, TCondensat> Gardees;
    std::map<QString, TCondensat> Copies;
    std::optional<TCondensat> Sortie;
    QStringList Restes; // temporary files and locks, the writers' among them
    QStringList Ecrivain; // the writers' hidden files
};

// The run without faults: what it left on the disk, its report, and the
// table it wrote (the logbook, or the recovery copy the report names).
struct TReussite {
    TEtat Etat;
    QByteArray Rapport;
    QByteArray Table;
};

// Arguments starts with the program itself, and Fenetre() reads that first entry, so the list must
// never be empty. The kind of program decides how Verifier learns the outcome: exit status for the
// command, report file for the window.
struct TOperation {
    QString Nom;
    QStringList Arguments;
    bool Fenetre() const { return Arguments.first() == QLatin1String(ENREGISTREUR_FENETRE); }
};

// Cle is "operation/check", for example "exporter/sortie". Cle() tests its ending, so the check
// names built in Verifier must stay in step with it.
struct TEcart {
    QString Cle;
    QString Texte;
};

// One injection point: the N-th call of a name, and that call as the
// listing run showed it.
struct TPoint {
    // The order ignores Texte. If two processes of one run each make a second write under the
    // root, the set keeps a single point {write, 2} with the text of the first one inserted.
    QString Appel;
    int N;
    QString Texte;
    bool operator<(const TPoint &autre) const { return std::tie(Appel, N) < std::tie(autre.Appel, autre.N); }
};

// Makes the parent folders and replaces any content. A failure ends the whole program, because
// every later comparison would start from wrong files.
void Poser(const QString &chemin, const QByteArray &octets)
{
    QDir().mkpath(QFileInfo(chemin).path());
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size())
        qFatal("cannot write %s", qPrintable(chemin));
}

// An absent file and an empty one both give an empty array, which Verifier treats as no report.
// Trimming lets a report that ends in a newline still equal a word such as "lecture-echouee".
QByteArray Lire(const QString &chemin)
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll().trimmed() : QByteArray();
}

// The row number serves as the day of the month, so premiere + nombre - 1 must not pass 31.
// Csv(20, 3) gives 20, 21 and 22 December with 140, 147 and 154 gardons. Different ranges give
// different rows, so successive imports do not repeat each other.
QByteArray Csv(int premiere, int nombre)
{
    QByteArray csv = "Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n";
    for (int n = premiere; n < premiere + nombre; ++n)
        csv += QByteArray::number(n) + "/12/2026;0;" + QByteArray::number(n * 7) + " gardons;Loire;pluie\r\n";
    return csv;
}

// Eight hexadecimal digits are the first four bytes of the digest: enough to tell versions apart
// in a message, while the checks compare whole digests.
QString Court(const std::optional<TCondensat> &condensat)
{
    return condensat ? QString::fromLatin1(condensat->toHex().left(8)) : QStringLiteral("(none)");
}

class TBalayage {
public:
    explicit TBalayage(const QString &travail)
        : Travail_(travail),
          Racine_(travail + QStringLiteral("/r")),
          Modele_(travail + QStringLiteral("/modele")),
          Csv_(travail + QStringLiteral("/import.csv")),
          Rapport_(travail + QStringLiteral("/rapport"))
    {
    }

    QString Carnet() const { return Racine_ + QStringLiteral("/donnees/peche.adr"); }
    QString Sortie() const { return Racine_ + QStringLiteral("/donnees/export.csv"); }
    QString Csv() const { return Csv_; }
    QString Rapport() const { return Rapport_; }

    bool Preparer();
    void Remettre();
    TEtat Lire();
    std::set<TPoint> Lister(const TOperation &operation);
    TFinEnfant Lancer(const TOperation &operation, const QStringList &strace, const QList<QByteArray> &environnement = {});
    // What the command said on standard error in its last run.
    QByteArray Dit() const;
    // Read right after the run without faults.
    TReussite Reussite();
    std::vector<TEcart> Verifier(const TOperation &operation, const TEtat &avant, const TReussite &reussite,
                                 const TFinEnfant &fin, const QByteArray &rapport);

private:
    QString Travail_;
    QString Racine_;
    QString Modele_;
    QString Csv_;
    QString Rapport_;
    // Full path to expected bytes, filled once by Preparer(). Lire() uses the paths to leave these
    // files out of the versions and copies, and Verifier() compares the bytes.
    std::map<QString, QByteArray> Sentinelles_;
    OracleCarnet::TLecteur Lecteur_;
};

// The files as the program leaves them after eleven imports (ten kept
// versions: the next one prunes) and a recovery copy made on the current
// version, with files of other names beside them.
bool TBalayage::Preparer()
{
    // Three records, dated 10, 11 and 12 June 2026, so that the first import already has a version
    // to keep.
    QByteArray depart;
    for (int i = 0; i < 3; ++i)
        depart += OracleCarnet::Fiche({"1" + QByteArray::number(i) + "/06/2026", "0", "rien", "Cher", "soleil"});
    Poser(Carnet(), depart);
    // Two of these stand in the very folders where versions and recovery copies are kept, with
    // names close to theirs: pruning or cleaning that matches too widely would touch them.
    for (const QString &nom : {QStringLiteral("/donnees/notes.txt"), QStringLiteral("/donnees/sauvegardes/peche-notes.adr"),
                               QStringLiteral("/etat/gravolin/secours/peche-sans-compagnon.adr")}) {
        Sentinelles_[Racine_ + nom] = nom.toUtf8().repeated(20);
        Poser(Racine_ + nom, Sentinelles_[Racine_ + nom]);
    }
    // TMPDIR points here, so the folder has to exist before the first child starts, and it has to
    // be in the snapshot.
    QDir().mkpath(Racine_ + QStringLiteral("/tmp"));
    for (int n = 0; n < 11; ++n) {
        // The :: is needed: inside the class, Csv and Lire name the members, which hide the free
        // functions.
        Poser(Csv_, ::Csv(n + 1, 1));
        if (LancerEnfant({QStringLiteral(GRAVOLIN_CARNET), QStringLiteral("importer"), Csv_, QStringLiteral("--ajouter"),
                          QStringLiteral("--carnet"), Carnet()})
                .Statut
            != 0)
            return false;
    }
    // The exit status alone does not say which road the window took, so the report must also begin
    // with "secours ". This copy is what the "reprise" mode later finds.
    if (LancerEnfant({QStringLiteral(ENREGISTREUR_FENETRE), QStringLiteral("secours"), Carnet(), Rapport_}).Statut != 0
        || !::Lire(Rapport_).startsWith("secours "))
        return false;
    // The import under test brings three rows dated 20 to 22 December, none of them among the days
    // 1 to 11 already imported. The file is outside Racine_, so it stays the same for every run.
    Poser(Csv_, ::Csv(20, 3));
    // Taken last, to hold all that was prepared. The option -a keeps times, permissions and links,
    // so each restored tree looks to the program like the one it left.
    return ExecuterCommande({QStringLiteral("cp"), QStringLiteral("-a"), Racine_, Modele_}) == 0;
}

// The same paths each time: the copy's companion and the list of logbooks
// name them.
void TBalayage::Remettre()
{
    // The old tree has to go first: cp onto an existing folder would put the model inside it, as
    // r/modele, instead of replacing it.
    QDir(Racine_).removeRecursively();
    // Without this, a run that dies before reporting would be judged on the report of the run
    // before.
    QFile::remove(Rapport_);
    if (ExecuterCommande({QStringLiteral("cp"), QStringLiteral("-a"), Modele_, Racine_}) != 0)
        qFatal("cannot copy %s", qPrintable(Modele_));
}

TEtat TBalayage::Lire()
{
    TEtat etat;
    etat.Carnet = Lecteur_.Condensat(Carnet());
    etat.Gardees = Lecteur_.Dossier(Racine_ + QStringLiteral("/donnees/sauvegardes"));
    etat.Copies = Lecteur_.Dossier(Racine_ + QStringLiteral("/etat/gravolin/secours"));
    etat.Copies.merge(Lecteur_.Dossier(Racine_ + QStringLiteral("/tmp")));
    std::erase_if(etat.Gardees, [&](const auto &f) { return Sentinelles_.count(f.first) != 0; });
    std::erase_if(etat.Copies, [&](const auto &f) {
        return Sentinelles_.count(f.first) != 0 || f.first.endsWith(QStringLiteral(".origine"));
    });
    etat.Sortie = Lecteur_.Condensat(Sortie());
    for (const QString &dossier : {QStringLiteral("/donnees"), QStringLiteral("/donnees/sauvegardes"),
                                   QStringLiteral("/etat/gravolin"), QStringLiteral("/etat/gravolin/secours"),
                                   QStringLiteral("/tmp")}) {
        const QStringList noms = QDir(Racine_ + dossier).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &nom : noms)
            if (nom.contains(QStringLiteral(".tmp")) || nom.endsWith(QStringLiteral(".lock")) || nom.startsWith(u'#'))
                etat.Restes << dossier + u'/' + nom;
        for (const QString &nom : OracleCarnet::TemporairesEcrivain(Racine_ + dossier))
            etat.Ecrivain << dossier + u'/' + nom;
    }
    etat.Restes << etat.Ecrivain;
    return etat;
}

TReussite TBalayage::Reussite()
{
    TReussite reussite{Lire(), ::Lire(Rapport_), {}};
    const QString table = reussite.Rapport.startsWith("secours ") ? QFile::decodeName(reussite.Rapport.mid(8)) : Carnet();
    reussite.Table = Lecteur_.Octets(table).value_or(QByteArray());
    return reussite;
}

TFinEnfant TBalayage::Lancer(const TOperation &operation, const QStringList &strace, const QList<QByteArray> &environnement)
{
    // On expiry timeout exits with 124, which Verifier reports as a bad end. It comes first on the
    // command line so that strace is under the limit too.
    QStringList arguments{QStringLiteral("timeout"), QStringLiteral("60")};
    // An empty list means no strace at all, as in allocations(). The "--" stops strace from
    // reading the options of the program as its own.
    if (!strace.isEmpty())
        arguments << QStringLiteral("strace") << QStringLiteral("-f") << QStringLiteral("-qq") << strace << QStringLiteral("--");
    arguments << operation.Arguments;
    if (qEnvironmentVariableIsSet("GRAVOLIN_BAVARD"))
        qInfo("%s", qPrintable(arguments.join(u' ')));
    TOptionsEnfant options;
    options.Environnement = environnement;
    // One file serves all runs, so Dit() speaks for the latest one: Verifier() has to be called
    // before the next Lancer().
    options.Erreurs = Travail_ + QStringLiteral("/dit");
    // LeakSanitizer stops the world with ptrace, which strace holds; the
    // leak checks are the other tests' job.
    options.Environnement << "ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":detect_leaks=0";
    return LancerEnfant(arguments, options);
}

QByteArray TBalayage::Dit() const
{
    QFile fichier(Travail_ + QStringLiteral("/dit"));
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// Each call of the list on a file or folder under the prepared root, by
// the number strace gives it: per name and per process.
std::set<TPoint> TBalayage::Lister(const TOperation &operation)
{
    const QString trace = Travail_ + QStringLiteral("/trace");
    QStringList noms;
    for (const char *appel : Appels)
        noms << QLatin1String(appel);
    // Same start as each injection run, or the N-th call here would not be the N-th call there.
    // Nothing is put back at the end: appels() reads the state of a success from what this run
    // leaves on disk.
    Remettre();
    // With -y strace prints the path behind each descriptor, as in
    // write(5</.../r/donnees/peche.adr>, ...), so a write can be matched by path just as an open
    // can.
    const TFinEnfant fin = Lancer(operation, {QStringLiteral("-y"), QStringLiteral("-o"), trace,
                                              QStringLiteral("-e"), QStringLiteral("trace=") + noms.join(u',')});
    std::set<TPoint> points;
    // A failed listing returns no points, and the caller refuses an empty set, so it cannot pass
    // for an operation with nothing to test.
    if (fin.Statut != 0)
        return points;
    QFile fichier(trace);
    if (!fichier.open(QIODevice::ReadOnly))
        return points;
    // Captures the process, the call name and the rest of the line: "1234 fsync(5</.../peche.adr>)
    // = 0" gives 1234, fsync and "5</.../peche.adr>) = 0".
    static const QRegularExpression ligne(QStringLiteral("^(\\d+) +(\\w+)\\((.*)$"));
    // With -y the working directory is printed after AT_FDCWD. Left in, it would make every such
    // call match if the program ran from inside the root.
    static const QRegularExpression repertoireCourant(QStringLiteral("AT_FDCWD<[^>]*>"));
    std::map<std::pair<QString, QString>, int> comptes;
    while (!fichier.atEnd()) {
        const QString texte = QString::fromUtf8(fichier.readLine());
        const QRegularExpressionMatch appel = ligne.match(texte);
        if (!appel.hasMatch())
            continue; // "<... resumed>": counted where it started
        // Counted before the path is looked at, because strace numbers every call of that name. If
        // a process writes twice elsewhere and then to the logbook, the point is {write, 3};
        // counting only the matches would give 1 and fail another call.
        const int n = ++comptes[{appel.captured(1), appel.captured(2)}];
        QString arguments = appel.captured(3);
        arguments.remove(repertoireCourant);
        // The final slash matters: the report's path, .../rapport, also begins with .../r.
        if (arguments.contains(Racine_ + u'/'))
            points.insert({appel.captured(2), n, texte.trimmed()});
    }
    return points;
}

std::vector<TEcart> TBalayage::Verifier(const TOperation &operation, const TEtat &avant, const TReussite &reussite,
                                        const TFinEnfant &fin, const QByteArray &rapport)
{
    const TEtat &reussi = reussite.Etat;
    std::vector<TEcart> ecarts;
    const QString &op = operation.Nom;
    const TEtat apres = Lire();
    auto ecart = [&](const QString &controle, const QString &texte) { ecarts.push_back({op + u'/' + controle, texte}); };

    // The logbook before and each kept version a success keeps are on the
    // disk, as the logbook or a kept version.
    std::set<TCondensat> disque;
    if (apres.Carnet)
        disque.insert(*apres.Carnet);
    for (const auto &[chemin, condensat] : apres.Gardees)
        disque.insert(condensat);
    std::set<TCondensat> gardeesReussi;
    if (reussi.Carnet)
        gardeesReussi.insert(*reussi.Carnet);
    for (const auto &[chemin, condensat] : reussi.Gardees)
        gardeesReussi.insert(condensat);
    // A save that could not keep the version before goes on, and says so.
    const bool versionNonGardeeDite = rapport == "enregistre sans-version"
        || QString::fromUtf8(Dit()).contains(QStringLiteral("sa version précédente n'a pas pu être gardée"));
    QStringList perdues;
    if (avant.Carnet && !disque.count(*avant.Carnet) && !versionNonGardeeDite)
        perdues << QStringLiteral("the logbook ") + Court(avant.Carnet);
    for (const auto &[chemin, condensat] : avant.Gardees)
        if (gardeesReussi.count(condensat) && !disque.count(condensat))
            perdues << QFileInfo(chemin).fileName();
    if (!perdues.isEmpty())
        ecart(QStringLiteral("version-perdue"), QStringLiteral("versions gone: ") + perdues.join(QStringLiteral(", ")));

    // One whole version, the one before or the one a success gives.
    const bool commeAvant = apres.Carnet == avant.Carnet;
    const bool commeReussi = apres.Carnet == reussi.Carnet;
    if (!commeAvant && !commeReussi)
        ecart(QStringLiteral("carnet-entre-deux"),
              QStringLiteral("the logbook is %1, neither %2 before nor %3 after a success")
                  .arg(Court(apres.Carnet), Court(avant.Carnet), Court(reussi.Carnet)));

    // What was said is what happened.
    const bool tue = fin.Signal != 0 || fin.Statut == 124 || fin.Statut < 0;
    if (tue)
        ecart(QStringLiteral("fin"), QStringLiteral("ended by signal %1, status %2").arg(fin.Signal).arg(fin.Statut));
    // What a writer did not put in place goes with it; only a killed one
    // leaves its file, for the next write in that folder to clear.
    if (!tue && !apres.Ecrivain.isEmpty())
        ecart(QStringLiteral("reste-ecrivain"), QStringLiteral("a writer's file left behind: ") + apres.Ecrivain.join(u' '));
    if (!operation.Fenetre()) {
        if (fin.Statut == 0 && !commeReussi)
            ecart(QStringLiteral("dit-fait"), QStringLiteral("said done, but the logbook is not the success's"));
        if (fin.Statut > 0 && !commeAvant)
            ecart(QStringLiteral("dit-echoue"), QStringLiteral("said it failed (status %1), but the logbook changed").arg(fin.Statut));
        if (fin.Statut == 0 && apres.Sortie != reussi.Sortie)
            ecart(QStringLiteral("sortie"), QStringLiteral("said done, but the output is %1, not %2")
                                                .arg(Court(apres.Sortie), Court(reussi.Sortie)));
        if (fin.Statut > 0 && apres.Sortie && apres.Sortie != reussi.Sortie)
            ecart(QStringLiteral("sortie"), QStringLiteral("said it failed, and left a partial output"));
    }
    // The copies there before stay, but for the one the window took back:
    // saved, or held whole by the new copy that takes it over.
    QString nouvelle;
    if (operation.Fenetre()) {
        if (rapport.isEmpty()) {
            ecart(QStringLiteral("fin"), QStringLiteral("no report (status %1)").arg(fin.Statut));
        } else if (rapport.startsWith("enregistre")) {
            if (!commeReussi)
                ecart(QStringLiteral("dit-fait"), QStringLiteral("said saved, but the logbook is not the table"));
        } else if (rapport.startsWith("secours ")) {
            nouvelle = QFile::decodeName(rapport.mid(8));
            const std::optional<QByteArray> copie = Lecteur_.Octets(nouvelle);
            if (!copie || OracleCarnet::Textes(*copie) != OracleCarnet::Textes(reussite.Table))
                ecart(QStringLiteral("copie-dite"), QStringLiteral("the copy said written, %1, does not hold the table").arg(nouvelle));
        } else if (rapport == "lecture-echouee" && (!commeAvant || apres.Copies != avant.Copies)) {
            ecart(QStringLiteral("dit-echoue"), QStringLiteral("could not read the logbook, yet changed the files"));
        }
    }
    const bool reprise = operation.Arguments.value(1) == QLatin1String("reprise");
    for (const auto &[chemin, condensat] : avant.Copies) {
        const auto trouvee = apres.Copies.find(chemin);
        if (trouvee != apres.Copies.end() && trouvee->second == condensat)
            continue;
        if (reprise && (rapport.startsWith("enregistre") || (!nouvelle.isEmpty() && apres.Copies.count(nouvelle))))
            continue;
        ecart(QStringLiteral("copie-perdue"), QStringLiteral("the recovery copy %1 is gone or changed").arg(QFileInfo(chemin).fileName()));
    }
    for (const auto &[chemin, condensat] : apres.Copies)
        if (!avant.Copies.count(chemin) && chemin != nouvelle && !reussi.Copies.count(chemin))
            ecart(QStringLiteral("copie-cachee"), QStringLiteral("a copy no one was told of: %1").arg(QFileInfo(chemin).fileName()));

    for (const auto &[chemin, octets] : Sentinelles_)
        if (Lecteur_.Octets(chemin) != octets)
            ecart(QStringLiteral("autre-fichier"), QStringLiteral("%1 is not the program's, and it changed").arg(chemin));
    return ecarts;
}

}

// The tree is prepared once and shared by all rows. Each row restores it before reading or running
// anything, so rows can run alone or in any order.
class TestPannesAppels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void appels_data();
    void appels();
    void allocations_data();
    void allocations();
    void cleanupTestCase();

private:
    QTemporaryDir Dossier_;
    std::unique_ptr<TBalayage> Balayage_;
    // Values before the change. A null array stands for a variable that was not set, which differs
    // from one set to nothing.
    std::map<QByteArray, QByteArray> Environnement_;
    QStringList Erreurs_;
    // For each known fault, how often it was met and the text of the first time; cleanupTestCase()
    // prints them.
    std::map<QString, std::pair<int, QString>> Connus_;
};

void TestPannesAppels::initTestCase()
{
    // A trial on a harmless command shows whether tracing is permitted, not just whether strace is
    // installed. Skipping here skips every test of the class.
    if (ExecuterCommande({QStringLiteral("strace"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                          QStringLiteral("true")})
        != 0)
        QSKIP("strace cannot trace here (not installed, or ptrace refused)");
    QVERIFY(Dossier_.isValid());
    Balayage_ = std::make_unique<TBalayage>(Dossier_.path());
    for (const char *nom : {"XDG_STATE_HOME", "TMPDIR"})
        Environnement_[nom] = qgetenv(nom);
    // Both variables point inside the root, so the state and temporary files are restored with the
    // rest and calls on them are listed. They must be set before Preparer() starts the first
    // child.
    qputenv("XDG_STATE_HOME", QFile::encodeName(Dossier_.path() + QStringLiteral("/r/etat")));
    qputenv("TMPDIR", QFile::encodeName(Dossier_.path() + QStringLiteral("/r/tmp")));
    QVERIFY(Balayage_->Preparer());
    Erreurs_ = qEnvironmentVariable("GRAVOLIN_ERREURS", QStringLiteral("EIO,ENOSPC,EACCES")).split(u',', Qt::SkipEmptyParts);
}

void TestPannesAppels::cleanupTestCase()
{
    for (const auto &[nom, valeur] : Environnement_) {
        // isNull() and not isEmpty(): a variable that was set to nothing is put back that way
        // rather than removed.
        if (valeur.isNull())
            qunsetenv(nom.constData());
        else
            qputenv(nom.constData(), valeur);
    }
    for (const TDefautConnu &defaut : DefautsConnus) {
        const auto vu = Connus_.find(QLatin1String(defaut.Cle));
        if (vu == Connus_.end())
            qInfo("known fault %s not met: remove it from the list once it is fixed", defaut.Cle);
        else
            qInfo("known fault %s (%s): %d times, first: %s", defaut.Cle, defaut.Quoi, vu->second.first,
                  qPrintable(vu->second.second));
    }
}

void TestPannesAppels::appels_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString fenetre = QStringLiteral(ENREGISTREUR_FENETRE);
    const QString carnet = QStringLiteral(GRAVOLIN_CARNET);
    // These paths repeat those TBalayage builds from the same folder. A difference would make the
    // program work on one file and the checks read another.
    const QString racine = Dossier_.path() + QStringLiteral("/r");
    const QString chemin = racine + QStringLiteral("/donnees/peche.adr");
    const QString rapport = Dossier_.path() + QStringLiteral("/rapport");
    const QString csv = Dossier_.path() + QStringLiteral("/import.csv");
    const QStringList surCarnet{QStringLiteral("--carnet"), chemin};
    // The row names become the operation names, and appels() tests two of them, "exporter" and
    // "copie-de-secours", to know that the logbook should not change. Rename them in both places.
    QTest::newRow("enregistrement") << QStringList{fenetre, QStringLiteral("enregistrer"), chemin, rapport};
    QTest::newRow("copie-reprise") << QStringList{fenetre, QStringLiteral("reprise"), chemin, rapport};
    QTest::newRow("copie-de-secours") << QStringList{fenetre, QStringLiteral("secours"), chemin, rapport};
    QTest::newRow("importer") << QStringList{carnet, QStringLiteral("importer"), csv} + surCarnet;
    QTest::newRow("remplacer") << QStringList{carnet, QStringLiteral("importer"), csv, QStringLiteral("--remplacer"),
                                              QStringLiteral("--oui")} + surCarnet;
    QTest::newRow("restaurer") << QStringList{carnet, QStringLiteral("restaurer"), QStringLiteral("4")} + surCarnet;
    QTest::newRow("exporter") << QStringList{carnet, QStringLiteral("exporter"), QStringLiteral("--sortie"),
                                             racine + QStringLiteral("/donnees/export.csv")} + surCarnet;
}

void TestPannesAppels::appels()
{
    QFETCH(QStringList, arguments);
    const TOperation operation{QString::fromLatin1(QTest::currentDataTag()), arguments};
    TBalayage &balayage = *Balayage_;
    QElapsedTimer montre;
    montre.start();

    balayage.Remettre();
    const TEtat avant = balayage.Lire();
    const std::set<TPoint> points = balayage.Lister(operation);
    QVERIFY2(!points.empty(), "the listing run failed or touched none of the program's files");
    const TReussite reussite = balayage.Reussite();
    const QByteArray &rapportReussi = reussite.Rapport;
    QVERIFY2(reussite.Etat.Ecrivain.isEmpty(), qPrintable(reussite.Etat.Ecrivain.join(u' ')));
    QVERIFY2(reussite.Etat.Carnet != avant.Carnet || operation.Nom == QLatin1String("exporter")
                 || operation.Nom == QLatin1String("copie-de-secours"),
             "the listing run changed nothing");

    std::map<QString, int> parAppel;
    int essais = 0;
    int echecsDits = 0;
    int restes = 0;
    QStringList inconnus;
    const bool unParPoint = qEnvironmentVariableIntValue("GRAVOLIN_UNE_ERREUR") != 0;
    for (const TPoint &point : points) {
        ++parAppel[point.Appel];
        QStringList erreurs = Erreurs_;
        if (unParPoint)
            erreurs = {Erreurs_[static_cast<qsizetype>(essais) % Erreurs_.size()]};
        for (const QString &erreur : erreurs) {
            ++essais;
            balayage.Remettre();
            const QString injection =
                QStringLiteral("%1:error=%2:when=%3").arg(point.Appel, erreur).arg(point.N);
            const TFinEnfant fin = balayage.Lancer(
                operation, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                            QStringLiteral("trace=") + point.Appel, QStringLiteral("-e"), QStringLiteral("inject=") + injection});
            const QByteArray rapport = Lire(balayage.Rapport());
            if (fin.Statut != 0 || (operation.Fenetre() && rapport.split(' ').first() != rapportReussi.split(' ').first()))
                ++echecsDits;
            std::vector<TEcart> ecarts = balayage.Verifier(operation, avant, reussite, fin, rapport);
            // What a failure leaves behind must not stop the next run.
            if (const QStringList reste = balayage.Lire().Restes; !reste.isEmpty()) {
                if (restes++ == 0)
                    qInfo("left after %s: %s", qPrintable(injection), qPrintable(reste.join(u' ')));
                const TOperation suivante{QStringLiteral("suivante"),
                                          {QStringLiteral(GRAVOLIN_CARNET), QStringLiteral("importer"), balayage.Csv(),
                                           QStringLiteral("--ajouter"), QStringLiteral("--carnet"), balayage.Carnet()}};
                const TFinEnfant encore = balayage.Lancer(suivante, {QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                                     QStringLiteral("-e"), QStringLiteral("trace=none")});
                if (encore.Statut != 0)
                    ecarts.push_back({operation.Nom + QStringLiteral("/reste-bloque"),
                                      QStringLiteral("the next run failed (status %1) on what this one left: %2")
                                          .arg(encore.Statut)
                                          .arg(reste.join(u' '))});
            }
            for (const TEcart &ecart : ecarts) {
                const QString ou = QStringLiteral("%1 %2 on %3 (status %4, report \"%5\"): %6")
                                       .arg(ecart.Cle, injection, point.Texte)
                                       .arg(fin.Statut)
                                       .arg(QString::fromUtf8(rapport), ecart.Texte);
                const QString cle = Cle(ecart.Cle, point.Texte);
                const bool connu = std::any_of(DefautsConnus.begin(), DefautsConnus.end(),
                                               [&](const TDefautConnu &d) { return cle == QLatin1String(d.Cle); });
                if (connu) {
                    auto &vu = Connus_[cle];
                    if (vu.first++ == 0)
                        vu.second = ou;
                } else {
                    inconnus << ou;
                    qWarning("%s", qPrintable(ou));
                }
            }
        }
    }
    QStringList resume;
    for (const auto &[appel, nombre] : parAppel)
        resume << QStringLiteral("%1 %2").arg(appel).arg(nombre);
    qInfo("%s: %zu injection points (%s), %d runs, %d told a failure, %d left a temporary file or lock, %.1f s",
          qPrintable(operation.Nom), points.size(), qPrintable(resume.join(QStringLiteral(", "))), essais, echecsDits,
          restes, static_cast<double>(montre.elapsed()) / 1000.0);
    QVERIFY2(inconnus.isEmpty(), qPrintable(inconnus.join(u'\n')));
}

void TestPannesAppels::allocations_data()
{
    QTest::addColumn<QString>("mode");
    for (const char *mode : {"enregistrer", "reprise", "secours"})
        QTest::newRow(mode) << QString::fromLatin1(mode);
}

// The window's road with memory running out once, after the typing, at
// each size from the smallest to the whole logbook's.
void TestPannesAppels::allocations()
{
    QFETCH(QString, mode);
    TBalayage &balayage = *Balayage_;
    const TOperation operation{QStringLiteral("allocation-") + mode,
                               {QStringLiteral(ENREGISTREUR_FENETRE), mode, balayage.Carnet(), balayage.Rapport()}};
    balayage.Remettre();
    const TEtat avant = balayage.Lire();
    QCOMPARE(balayage.Lancer(operation, {}).Statut, 0);
    const TReussite reussite = balayage.Reussite();
    const QByteArray &rapportReussi = reussite.Rapport;
    QVERIFY2(reussite.Etat.Ecrivain.isEmpty(), qPrintable(reussite.Etat.Ecrivain.join(u' ')));
    QStringList ecarts;
    int dits = 0;
    for (const int taille : {1, 16, 64, 256, 1024, 1280, 4096, 16384, 65536, 1 << 20}) {
        balayage.Remettre();
        const TFinEnfant fin = balayage.Lancer(operation, {}, {"GRAVOLIN_ECHEC_ALLOCATION=" + QByteArray::number(taille)});
        const QByteArray rapport = Lire(balayage.Rapport());
        if (rapport.split(' ').first() != rapportReussi.split(' ').first())
            ++dits;
        for (const TEcart &ecart : balayage.Verifier(operation, avant, reussite, fin, rapport))
            ecarts << QStringLiteral("%1 at %2 bytes (report \"%3\"): %4").arg(ecart.Cle).arg(taille).arg(QString::fromUtf8(rapport), ecart.Texte);
    }
    qInfo("%s: 10 sizes, %d told a failure", qPrintable(operation.Nom), dits);
    QVERIFY2(ecarts.isEmpty(), qPrintable(ecarts.join(u'\n')));
}

// The windows live in the child processes, so this one needs no display.
QTEST_GUILESS_MAIN(TestPannesAppels)
#include "TestPannesAppels.moc"
