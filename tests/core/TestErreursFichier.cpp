// The load and the save against real faults: permissions, a read-only
// disk, a full disk, a folder in the file's place, no descriptors left.
// As root, permission cases run as an unprivileged user in a child process.

#include "EInOutError.h"
#include "Support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Breaks the logbook's load and save with real system faults and checks that a failure changes
// neither the file nor the table. Numbered texts from Textes fill both the raw files built by
// Carnet and the fields, so a check can tell which entry it sees. Each test builds its file, sets
// up the fault, drives a CarnetFactice and compares error messages, file bytes, leftover files and
// open descriptors. The two Scenario functions hold the checks that have to run as an unprivileged
// user, and report through Exiger instead of the QTest macros. The order matters throughout: the
// file is written before the fault is set up.
const QString AccesRefuse = QStringLiteral("File access denied");
const QString DisquePlein = QStringLiteral("Disk full");

// The five field texts of entry n, in field order. Textes(2) gives "date 2", "2 g", "truite 2" and
// "gardon" joined by CR LF, "lac 2" and "beau". The last one is the same for every n, so only the
// first four tell entries apart.
QStringList Textes(int n)
{
    const QString numero = QString::number(n);
    return {"date " + numero, numero + " g", "truite " + numero + "\r\ngardon", "lac " + numero, "beau"};
}

// Entry n of the file holds Textes(n), counted from 1 like the table's own entries; the scenarios
// rely on this when they compare the fields with Textes(1) or Textes(2).
QByteArray Carnet(int nombre)
{
    QByteArray octets;
    for (int n = 1; n <= nombre; ++n) {
        const QStringList t = Textes(n);
        octets += FicheBrute({t[0].toLatin1(), t[1].toLatin1(), t[2].toLatin1(), t[3].toLatin1(), t[4].toLatin1()},
                             "vieux");
    }
    return octets;
}

QString Affiche(const QStringList &textes)
{
    return textes.join(QLatin1String(" | "));
}

// What a folder holds besides the logbook: a save must leave nothing there.
QStringList Restes(const QString &dossier)
{
    // Hidden and System are needed to see dot files and broken links, which a plain listing leaves
    // out; a leftover temporary file could be either.
    QStringList noms = QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The name is fixed, so a test that uses Restes must call its logbook peche.adr, or the
    // logbook itself counts as a leftover.
    noms.removeAll(QStringLiteral("peche.adr"));
    return noms;
}

// A file that loads but cannot be written: every entry shows, the save fails
// with "File access denied" and changes nothing, the table stays as it was.
void ScenarioLectureSeule(const QString &chemin, const QByteArray &original)
{
    const QString dossier = QFileInfo(chemin).absolutePath();
    CarnetFactice carnet(chemin);
    carnet.Table.ChargerFiches();
    Exiger(carnet.Table.NbFiches() == 3, QStringLiteral("loaded %1 entries").arg(carnet.Table.NbFiches()));
    Exiger(carnet.Vue.Textes() == Textes(1), "shown: " + Affiche(carnet.Vue.Textes()));
    carnet.Vue.Saisir(Textes(7));
    // Moving on stores the typed text in entry 1 and shows entry 2. The save then has a change to
    // write, and the checks at the end can tell the stored edit (Textes(7)) from the entry on
    // screen (Textes(2)).
    carnet.Table.SuivantClick();

    // The second try shows that a failed save does not count as done: the edit is still pending
    // and the same error comes back.
    for (int essai = 1; essai <= 2; ++essai) {
        const QString message = MessageErreur([&] { carnet.Table.EnregistrerFiches(); });
        Exiger(message == AccesRefuse, QStringLiteral("save %1: \"%2\"").arg(essai).arg(message));
        Exiger(LireOctets(chemin) == original, QStringLiteral("the file changed"));
        Exiger(Restes(dossier).isEmpty(), "left behind: " + Restes(dossier).join(' '));
        Exiger(DescripteursOuvertsSur(dossier) == 0, QStringLiteral("a descriptor stayed open"));
    }
    Exiger(carnet.Table.NbFiches() == 3 && carnet.Table.Courant() == 2, QStringLiteral("table moved"));
    Exiger(TextesFiche(carnet.Table.Fiche(1)) == Textes(7), QStringLiteral("entry 1 lost its edit"));
    Exiger(carnet.Vue.Textes() == Textes(2), "shown: " + Affiche(carnet.Vue.Textes()));
}

// A file that exists but cannot be read: the load reports it, empties and
// locks the fields; every save and move then does nothing, although the
// file could be written, until a load has read the file.
void ScenarioIllisible(const QString &chemin, const QByteArray &original)
{
    const QString dossier = QFileInfo(chemin).absolutePath();
    CarnetFactice carnet(chemin);
    // Text typed before the load proves that the failed load empties the fields; without it they
    // could simply have been empty from the start.
    carnet.Vue.Saisir(Textes(9));
    const QString chargement = MessageErreur([&] { carnet.Table.ChargerFiches(); });
    Exiger(chargement == AccesRefuse, "load: \"" + chargement + '"');
    Exiger(carnet.Table.NbFiches() == 0 && carnet.Table.Courant() == 0, QStringLiteral("the table changed"));
    Exiger(carnet.Vue.Textes() == TextesVides(), "shown: " + Affiche(carnet.Vue.Textes()));
    Exiger(!carnet.Vue.Nom.SaisiePermise, QStringLiteral("the fields still take text"));
    Exiger(DescripteursOuvertsSur(dossier) == 0, QStringLiteral("a descriptor stayed open after the load"));

    // Text is offered again so that a save which ignored the failed load would have something to
    // put over the file.
    carnet.Vue.Saisir(Textes(1));
    for (int essai = 1; essai <= 3; ++essai) {
        const QString message = MessageErreur([&] { carnet.Table.EnregistrerFiches(); });
        // An empty message means that no error was raised: after a failed load the save is silent,
        // it does not fail a second time.
        Exiger(message.isEmpty(), QStringLiteral("save %1: \"%2\"").arg(essai).arg(message));
        Exiger(DescripteursOuvertsSur(dossier) == 0, QStringLiteral("a descriptor stayed open after a save"));
        carnet.Table.SuivantClick();
    }
    Exiger(Restes(dossier).isEmpty(), "left behind: " + Restes(dossier).join(' '));

    // Reading has to be allowed before the bytes can be compared. Only the file's owner or root
    // may change its mode, which is why the caller first hands the file to the unprivileged user.
    Exiger(QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner), QStringLiteral("chmod"));
    Exiger(LireOctets(chemin) == original, QStringLiteral("the file changed"));
    carnet.Table.ChargerFiches();
    Exiger(carnet.Table.NbFiches() == 3, QStringLiteral("reloaded %1 entries").arg(carnet.Table.NbFiches()));
    Exiger(carnet.Vue.Nom.SaisiePermise, QStringLiteral("the fields stay locked"));
    carnet.Vue.Saisir(Textes(5));
    carnet.Table.EnregistrerFiches();
    const QByteArray ecrit = LireOctets(chemin);
    // Only entry 1 was edited, so the file keeps its three records, everything from the second
    // record on is unchanged, and the first record differs.
    Exiger(ecrit.size() == 3 * TailleFiche && ecrit.mid(TailleFiche) == original.mid(TailleFiche)
               && ecrit.left(TailleFiche) != original.left(TailleFiche),
           QStringLiteral("the save after a good load did not write entry 1"));
}

// Makes the next descriptor this process opens fail with EMFILE.
class PlusDeDescripteurs {
public:
    PlusDeDescripteurs()
    {
        getrlimit(RLIMIT_NOFILE, &Avant_);
        // dup returns the lowest free number, which is the one the next open would get. The soft
        // limit is one above the highest number allowed: with 0 to 6 open, dup gives 7, and a
        // limit of 7 leaves no number to hand out. Descriptors already open keep working.
        const int libre = ::dup(0);
        ::close(libre);
        // Copying the old limits keeps the hard limit as it is, so the destructor can raise the
        // soft one again without privileges.
        rlimit limite = Avant_;
        limite.rlim_cur = static_cast<rlim_t>(libre);
        setrlimit(RLIMIT_NOFILE, &limite);
    }
    ~PlusDeDescripteurs() { setrlimit(RLIMIT_NOFILE, &Avant_); }

private:
    rlimit Avant_{};
};

}

class TestErreursFichier : public QObject {
    Q_OBJECT

private slots:
    void init();
    void fichierEnLectureSeule_data();
    void fichierEnLectureSeule();
    void fichierIllisible();
    void chargementImpossible_data();
    void chargementImpossible();
    void disquePlein_data();
    void disquePlein();
    void tropDeFichiersOuverts();
    void messagesDesErreursSysteme_data();
    void messagesDesErreursSysteme();

private:
    // Replaced by init before each test function and each data row, so no row sees the files of
    // another; the old folder is deleted with its object.
    std::unique_ptr<QTemporaryDir> Dossier_;
};

void TestErreursFichier::init()
{
    Dossier_ = std::make_unique<QTemporaryDir>();
    QVERIFY(Dossier_->isValid());
}

void TestErreursFichier::fichierEnLectureSeule_data()
{
    QTest::addColumn<bool>("montage");
    QTest::newRow("utilisateur sans droit d'écriture") << false;
    QTest::newRow("disque monté en lecture seule") << true;
}

void TestErreursFichier::fichierEnLectureSeule()
{
    QFETCH(bool, montage);
    const QByteArray original = Carnet(3);

    if (montage) {
        if (!EstRoot())
            QSKIP("mounting a disk needs root (CI runs as root)");
        DisqueMemoire disque(1 << 20);
        QVERIFY2(disque.EstMonte(), qPrintable(disque.Erreur()));
        // A subfolder keeps Restes to the logbook's own neighbours, apart from whatever stands at
        // the root of the disk.
        QVERIFY(QDir(disque.Chemin()).mkdir(QStringLiteral("gravolin")));
        const QString chemin = disque.Chemin(QStringLiteral("gravolin/peche.adr"));
        EcrireOctets(chemin, original);
        QVERIFY2(disque.PasserEnLectureSeule(), qPrintable(disque.Erreur()));
        // Root passes over permission bits but not over a read-only mount, so this case can run in
        // the test process itself. Exceptions from the scenario become a test failure here.
        try {
            ScenarioLectureSeule(chemin, original);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        return;
    }

    // The folder is the user's, the file is not writable by the user.
    DossierSansPrivileges dossier;
    QVERIFY(dossier.EstValide());
    const QString chemin = dossier.Chemin(QStringLiteral("peche.adr"));
    EcrireOctets(chemin, original);
    // Everyone may read and nobody may write. The child can therefore load a file it was not
    // given, and the save is what fails.
    QVERIFY(QFile::setPermissions(chemin, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString echec = ExecuterSansPrivileges([&] { ScenarioLectureSeule(chemin, original); });
    QVERIFY2(echec.isEmpty(), qPrintable(echec));
    QCOMPARE(LireOctets(chemin), original);
}

void TestErreursFichier::fichierIllisible()
{
    DossierSansPrivileges dossier;
    QVERIFY(dossier.EstValide());
    const QString chemin = dossier.Chemin(QStringLiteral("peche.adr"));
    const QByteArray original = Carnet(3);
    EcrireOctets(chemin, original);
    // The child must own the file: the owner's write bit has to apply to it, and the scenario
    // changes the mode later on.
    DonnerAuSansPrivileges(chemin);
    // Writable but not readable: only the table can keep a save from
    // replacing a logbook nobody has seen.
    QVERIFY(QFile::setPermissions(chemin, QFile::WriteOwner));
    const QString echec = ExecuterSansPrivileges([&] { ScenarioIllisible(chemin, original); });
    QVERIFY2(echec.isEmpty(), qPrintable(echec));
}

void TestErreursFichier::chargementImpossible_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("message");

    QTest::newRow("dossier à la place du fichier") << "dossier/peche.adr" << AccesRefuse;
    // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
    QTest::newRow("nom trop long") << QString(300, 'n') << "Invalid filename";
    // "fichier" is an ordinary file, so no path can continue below it.
    QTest::newRow("chemin sous un fichier") << "fichier/peche.adr" << "Invalid filename";
}

// A load that fails leaves the table as it was and the fields empty, and
// no save writes anything until a load succeeds.
void TestErreursFichier::chargementImpossible()
{
    QFETCH(QString, nom);
    QFETCH(QString, message);

    // This makes peche.adr a folder with something inside, so the check at the end can see that no
    // save replaced or removed it.
    QVERIFY(QDir(Dossier_->path()).mkpath(QStringLiteral("dossier/peche.adr/contenu")));
    EcrireOctets(Dossier_->filePath(QStringLiteral("fichier")), "un fichier ordinaire");
    const QString chemin = Dossier_->filePath(nom);

    CarnetFactice carnet(chemin);
    carnet.Vue.Saisir(Textes(1));
    QCOMPARE(MessageErreur([&] { carnet.Table.ChargerFiches(); }), message);
    QCOMPARE(carnet.Table.NbFiches(), 0);
    QCOMPARE(carnet.Table.Courant(), 0);
    QCOMPARE(carnet.Vue.Textes(), TextesVides());
    carnet.Vue.Saisir(Textes(2));
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(DescripteursOuvertsSur(Dossier_->path()), 0);
    QVERIFY(QFileInfo::exists(Dossier_->filePath(QStringLiteral("dossier/peche.adr/contenu"))));
    QCOMPARE(LireOctets(Dossier_->filePath(QStringLiteral("fichier"))), QByteArray("un fichier ordinaire"));
}

void TestErreursFichier::disquePlein_data()
{
    QTest::addColumn<int>("nombre");
    QTest::addColumn<qint64>("libres");

    // Qt buffers small writes and writes large ones at once: both paths.
    QTest::newRow("10 fiches, 8 Kio libres") << 10 << qint64(8192);
    QTest::newRow("100 fiches, 8 Kio libres") << 100 << qint64(8192);
    QTest::newRow("10 fiches, rien de libre") << 10 << qint64(0);
    QTest::newRow("100 fiches, rien de libre") << 100 << qint64(0);
}

// The save fails with "Disk full" and leaves the old logbook byte for byte,
// no temporary file and the table as it was; once space is back, saving
// again works.
void TestErreursFichier::disquePlein()
{
    QFETCH(int, nombre);
    QFETCH(qint64, libres);
    if (!EstRoot())
        QSKIP("mounting a disk needs root (CI runs as root)");

    DisqueMemoire disque(1 << 20);
    QVERIFY2(disque.EstMonte(), qPrintable(disque.Erreur()));
    QVERIFY(QDir(disque.Chemin()).mkdir(QStringLiteral("gravolin")));
    const QString dossier = disque.Chemin(QStringLiteral("gravolin"));
    const QString chemin = dossier + "/peche.adr";
    const QByteArray original = Carnet(3);
    EcrireOctets(chemin, original);

    CarnetFactice carnet(chemin);
    carnet.Table.ChargerFiches();
    carnet.Table.DernierClick();
    // Moving on from the last entry adds a new one. For 10 entries the loop adds 4 to 10, each
    // typed with the text of its own number, and ends on the last with its text still in the
    // fields.
    while (carnet.Table.NbFiches() < nombre) {
        carnet.Table.SuivantClick();
        carnet.Vue.Saisir(Textes(carnet.Table.NbFiches()));
    }
    // Guards the test itself: the space left must be too small for the new file, or the save would
    // rightly succeed. Fields start every 256 bytes, the fifth at 1024, so ten records take more
    // than 10240 bytes against 8192 free.
    QVERIFY(disque.RemplirJusqua(libres) < nombre * TailleFiche);

    for (int essai = 1; essai <= 2; ++essai) {
        QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), DisquePlein);
        QCOMPARE(LireOctets(chemin), original);
        QCOMPARE(Restes(dossier), QStringList());
        QCOMPARE(DescripteursOuvertsSur(dossier), 0);
    }
    QCOMPARE(carnet.Table.NbFiches(), nombre);
    QCOMPARE(carnet.Table.Courant(), nombre);
    QCOMPARE(carnet.Vue.Textes(), Textes(nombre));

    disque.Liberer();
    // Nothing is typed again: the table must have kept all its entries through both failures.
    carnet.Table.EnregistrerFiches();
    QCOMPARE(LireOctets(chemin).size(), nombre * TailleFiche);
    QCOMPARE(Restes(dossier), QStringList());
    // A second logbook reads the file afresh, so these checks rest on what was written and not on
    // the first one's memory.
    CarnetFactice relu(chemin);
    relu.Table.ChargerFiches();
    QCOMPARE(relu.Table.NbFiches(), nombre);
    relu.Table.DernierClick();
    QCOMPARE(relu.Vue.Textes(), Textes(nombre));
}

void TestErreursFichier::tropDeFichiersOuverts()
{
    const QString chemin = Dossier_->filePath(QStringLiteral("peche.adr"));
    const QByteArray original = Carnet(2);
    EcrireOctets(chemin, original);
    CarnetFactice carnet(chemin);

    {
        // The limit lasts only for this block, because reading the file back for the checks needs
        // a descriptor too.
        PlusDeDescripteurs limite;
        QCOMPARE(MessageErreur([&] { carnet.Table.ChargerFiches(); }), QStringLiteral("Too many open files"));
    }
    QCOMPARE(carnet.Table.NbFiches(), 0);
    // Descriptors are available again here, so what holds the save back is the failed load and not
    // the limit.
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(LireOctets(chemin), original);

    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 2);
    // The edit gives the save something to write; saving an unchanged logbook would not show the
    // fault.
    carnet.Vue.Saisir(Textes(8));
    {
        PlusDeDescripteurs limite;
        QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QStringLiteral("Too many open files"));
    }
    QCOMPARE(LireOctets(chemin), original);
    QCOMPARE(Restes(Dossier_->path()), QStringList());
}

void TestErreursFichier::messagesDesErreursSysteme_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("message");

    QTest::newRow("ENOENT") << ENOENT << "File not found";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "Invalid filename";
    QTest::newRow("EMFILE") << EMFILE << "Too many open files";
    QTest::newRow("EACCES") << EACCES << "File access denied";
    // EACCES and EROFS share one text, which is why both rows of fichierEnLectureSeule expect the
    // same message.
    QTest::newRow("EROFS") << EROFS << "File access denied";
    QTest::newRow("ENOSPC") << ENOSPC << "Disk full";
    QTest::newRow("EDQUOT") << EDQUOT << "Disk full";
    // errno values that share a number with a classic code keep their own.
    QTest::newRow("EIO") << EIO << QStringLiteral("I/O error %1").arg(EIO);
    // EINTR is 4 on Linux, so the text is "I/O error 4" and not "Too many open files", the classic
    // meaning of 4.
    QTest::newRow("EINTR") << EINTR << QStringLiteral("I/O error %1").arg(EINTR);
    QTest::newRow("ENETUNREACH") << ENETUNREACH << QStringLiteral("I/O error %1").arg(ENETUNREACH);
    QTest::newRow("EXDEV") << EXDEV << QStringLiteral("I/O error %1").arg(EXDEV);
}

void TestErreursFichier::messagesDesErreursSysteme()
{
    QFETCH(int, numero);
    QFETCH(QString, message);
    QCOMPARE(EInOutError::DepuisErrno(numero).Message(), message);
}

QTEST_GUILESS_MAIN(TestErreursFichier)
#include "TestErreursFichier.moc"
