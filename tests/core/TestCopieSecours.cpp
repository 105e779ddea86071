// The recovery copy, written when the logbook cannot be saved: the whole
// table byte for byte, in the state folder or else the temporary folder,
// never over another file, and never an exception; it names its logbook
// and the version it started from, and replaces only the copy it takes
// over: one kept for later survives later copies and later runs.

#include "CopieSecours.h"
#include "FichierFiches.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"
#include "SupportVueFiche.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Octets(const std::vector<TFiche> &fiches)
{
    return QByteArray(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size() * sizeof(TFiche)));
}

// Sets the variables for one test and puts them back after it.
class Environnement {
public:
    Environnement(const QByteArray &nom, const QByteArray &valeur) : Nom_(nom), Avant_(qgetenv(nom)), Existait_(qEnvironmentVariableIsSet(nom))
    {
        qputenv(nom, valeur);
    }
    ~Environnement()
    {
        if (Existait_)
            qputenv(Nom_, Avant_);
        else
            qunsetenv(Nom_);
    }

private:
    QByteArray Nom_;
    QByteArray Avant_;
    bool Existait_;
};

enum class Lieu { Etat, Temporaire, Aucun };

}

class TestCopieSecours : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ouVaLaCopie_data();
    void ouVaLaCopie();
    void jamaisParDessusUneAutre();
    void laDerniereParCarnet();
    void piegesAuxCopies_data();
    void piegesAuxCopies();
    void copiesDeDeuxExecutions();

private:
    std::unique_ptr<TDossierSansPrivileges> Dossier_;
};

void TestCopieSecours::init()
{
    Dossier_ = std::make_unique<TDossierSansPrivileges>();
    QVERIFY(Dossier_->EstValide());
}

void TestCopieSecours::cleanup()
{
    // Closed folders would outlive the temporary folder when not run as root.
    for (const QString &ferme : {QStringLiteral("ferme"), QStringLiteral("ferme/tmp"), QStringLiteral("ferme/maison")})
        QFile::setPermissions(Dossier_->Chemin(ferme), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestCopieSecours::ouVaLaCopie_data()
{
    // Folders as the unprivileged user finds them: "libre" is its own,
    // "ferme" belongs to someone else, "fichier" is a file.
    QTest::addColumn<QString>("etat");
    QTest::addColumn<QString>("temporaire");
    QTest::addColumn<Lieu>("lieu");
    QTest::addColumn<QString>("dossierAttendu");
    QTest::newRow("dossier d'état") << "libre/etat" << "libre/tmp" << Lieu::Etat << "libre/etat/gravolin/secours";
    QTest::newRow("XDG_STATE_HOME absent: ~/.local/state") << "" << "libre/tmp" << Lieu::Etat
                                                           << "maison/.local/state/gravolin/secours";
    QTest::newRow("XDG_STATE_HOME relatif: ignoré") << "etat-relatif" << "libre/tmp" << Lieu::Etat
                                                    << "maison/.local/state/gravolin/secours";
    QTest::newRow("dossier d'état fermé: dossier temporaire") << "ferme/etat" << "libre/tmp" << Lieu::Temporaire << "libre/tmp";
    QTest::newRow("dossier d'état pris par un fichier") << "fichier/etat" << "libre/tmp" << Lieu::Temporaire << "libre/tmp";
    QTest::newRow("les deux fermés") << "ferme/etat" << "ferme/tmp" << Lieu::Aucun << "";
    QTest::newRow("maison fermée, temporaire pris par un fichier") << "" << "fichier" << Lieu::Aucun << "";
}

void TestCopieSecours::ouVaLaCopie()
{
    QFETCH(QString, etat);
    QFETCH(QString, temporaire);
    QFETCH(Lieu, lieu);
    QFETCH(QString, dossierAttendu);
    const QDir racine(Dossier_->Chemin());
    QVERIFY(racine.mkpath(QStringLiteral("libre")) && racine.mkpath(QStringLiteral("ferme")));
    EcrireOctets(racine.filePath(QStringLiteral("fichier")), "pas un dossier");
    // The temporary folder exists, as on any system (Qt ignores one that does not).
    QVERIFY(racine.mkpath(QStringLiteral("libre/tmp")) && racine.mkpath(QStringLiteral("ferme/tmp")));
    DonnerAuSansPrivileges(racine.filePath(QStringLiteral("libre")));
    DonnerAuSansPrivileges(racine.filePath(QStringLiteral("libre/tmp")));
    const bool maisonFermee = lieu == Lieu::Aucun;
    const QString maison = racine.filePath(maisonFermee ? QStringLiteral("ferme/maison") : QStringLiteral("maison"));
    QVERIFY(racine.mkpath(maison));
    if (!maisonFermee)
        DonnerAuSansPrivileges(maison);
    for (const QString &ferme : {QStringLiteral("ferme"), QStringLiteral("ferme/tmp")})
        QVERIFY(QFile::setPermissions(racine.filePath(ferme), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(maison, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                                              | (maisonFermee ? QFile::Permissions() : QFile::WriteOwner)));
    const Environnement variableMaison("HOME", QFile::encodeName(maison));
    const Environnement variableEtat("XDG_STATE_HOME", etat.isEmpty() || !etat.contains(QLatin1Char('/'))
                                                           ? QFile::encodeName(etat)
                                                           : QFile::encodeName(racine.filePath(etat)));
    const Environnement variableTemporaire("TMPDIR", QFile::encodeName(racine.filePath(temporaire)));
    const std::vector<TFiche> fiches = FichesMotif(5);
    const QString attendu = dossierAttendu.isEmpty() ? QString() : racine.filePath(dossierAttendu);
    const QString raison = ExecuterSansPrivileges([&] {
        const QString chemin = CopieSecours::Ecrire(QStringLiteral("/carnets/peche.adr"), fiches, {}, {});
        Exiger(QFileInfo(chemin).path() == attendu, QStringLiteral("written to \"%1\"").arg(chemin));
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    if (lieu == Lieu::Aucun)
        return;
    const QStringList trouves = QDir(attendu).entryList({QStringLiteral("*.adr")}, QDir::Files);
    QCOMPARE(trouves.size(), 1);
    const QString radical = lieu == Lieu::Etat ? QStringLiteral("peche\\.adr") : QStringLiteral("gravolin-secours-peche\\.adr");
    QVERIFY2(QRegularExpression(QStringLiteral("^%1\\.\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.adr$").arg(radical)).match(trouves.first()).hasMatch(),
             qPrintable(trouves.first()));
    const QString copie = QDir(attendu).filePath(trouves.first());
    QCOMPARE(LireOctets(copie), Octets(fiches));
    QCOMPARE(QFile::permissions(copie) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

void TestCopieSecours::jamaisParDessusUneAutre()
{
    const Environnement variableEtat("XDG_STATE_HOME", QFile::encodeName(Dossier_->Chemin()));
    QStringList chemins;
    for (int n = 1; n <= 3; ++n)
        chemins << CopieSecours::Ecrire(QStringLiteral("/carnets/peche-%1.adr").arg(n), FichesMotif(n), {}, {});
    chemins.removeDuplicates();
    QCOMPARE(chemins.size(), 3);
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(LireOctets(chemins[n - 1]), Octets(FichesMotif(n)));
    // An empty table still leaves a copy the user is told about.
    const QString vide = CopieSecours::Ecrire(QStringLiteral("/carnets/vide.adr"), {}, {}, {});
    QVERIFY(!vide.isEmpty());
    QCOMPARE(LireOctets(vide), QByteArray());
}

void TestCopieSecours::laDerniereParCarnet()
{
    const Environnement variableEtat("XDG_STATE_HOME", QFile::encodeName(Dossier_->Chemin()));
    const QString carnet = QStringLiteral("/carnets/pêche\nà la ligne.adr");
    const QString autre = QStringLiteral("/carnets/autre.adr");
    const QByteArray condensat = QByteArray::fromHex("00ff10");
    QVERIFY(CopieSecours::Lister(carnet).isEmpty());
    const QString dossier = Dossier_->Chemin(QStringLiteral("gravolin/secours"));
    QVERIFY(QDir().mkpath(dossier));
    // Not the program's copies of that logbook: never touched.
    const QString etrangere = QDir(dossier).filePath(QStringLiteral("peche-2020-01-01-000000.adr"));
    EcrireOctets(etrangere, "à moi");
    const QString copieAutre = CopieSecours::Ecrire(autre, FichesMotif(1), {}, {});

    // Three tries of one opening: each copy takes over the one before.
    QString derniere;
    for (int n = 1; n <= 3; ++n) {
        // The bytes after the last whole record follow the records.
        derniere = CopieSecours::Ecrire(carnet, FichesMotif(n), "reste", {.Condensat = condensat}, derniere);
        QVERIFY(!derniere.isEmpty());
    }
    QCOMPARE(LireOctets(derniere), Octets(FichesMotif(3)) + "reste");
    // Still a logbook file: its records read back.
    QCOMPARE(FichierFiches::Charger(derniere).Fiches.size(), 3u);
    const QList<CopieSecours::TCopie> copies = CopieSecours::Lister(carnet);
    QCOMPARE(copies.size(), 1);
    const CopieSecours::TCopie *trouvee = &copies.front();
    QCOMPARE(trouvee->Chemin, derniere);
    QCOMPARE(trouvee->Carnet, carnet);
    QCOMPARE(trouvee->Condensat, condensat);
    QCOMPARE(trouvee->Taille, 3 * qint64(sizeof(TFiche)) + 5);
    QVERIFY(qAbs(trouvee->Quand.secsTo(QDateTime::currentDateTime())) < 60);
    // One copy of that logbook, the other logbook's, and the stranger.
    QStringList attendues{QFileInfo(derniere).fileName(), QFileInfo(copieAutre).fileName(),
                          QFileInfo(etrangere).fileName()};
    attendues.sort();
    QCOMPARE(QDir(dossier).entryList({QStringLiteral("*.adr")}, QDir::Files, QDir::Name), attendues);
    QCOMPARE(LireOctets(etrangere), QByteArray("à moi"));

    QVERIFY(CopieSecours::Supprimer(*trouvee));
    QVERIFY(!QFile::exists(derniere));
    QVERIFY(!QFile::exists(derniere + QStringLiteral(".origine")));
    QVERIFY(CopieSecours::Lister(carnet).isEmpty());
    QCOMPARE(CopieSecours::Lister(autre).value(0).Chemin, copieAutre);
}

// Run 1: a save fails, copy C1 holds E1. Run 2: « Plus tard », E2 typed,
// the save fails again: C2 takes over nothing, C1 stays. Run 3, after
// another program changed the logbook: C1 taken back, then left once more
// (a failed save, « Quitter sans enregistrer »): the new copy replaces C1
// and still says which version E1 was typed on.
void TestCopieSecours::copiesDeDeuxExecutions()
{
    const Environnement variableEtat("XDG_STATE_HOME", QFile::encodeName(Dossier_->Chemin()));
    const QString carnet = Dossier_->Chemin(QStringLiteral("peche.adr"));
    EcrireOctets(carnet, FicheBrute({"1er mai", "", "", "", ""}));
    const QByteArray premiere = FichierFiches::CondensatDuFichier(carnet);
    const auto executer = [&carnet](const QString &tape, const CopieSecours::TCopie *reprise = nullptr) {
        TCarnetFactice execution(carnet);
        execution.Table.ChargerFiches();
        if (reprise)
            execution.Table.Reprendre(FichierFiches::Charger(reprise->Chemin).Fiches, *reprise);
        execution.Vue.Saisir({tape, "", "", "", ""});
        execution.Table.MemoriserFiche();
        return execution.Table.EcrireSecours(reprise ? reprise->Chemin : QString());
    };
    const auto premierTexte = [](const QString &copie) {
        return TextesFiche(FichierFiches::Charger(copie).Fiches.front()).front();
    };

    const QString c1 = executer(QStringLiteral("E1"));
    const QString c2 = executer(QStringLiteral("E2"));
    QVERIFY(!c1.isEmpty() && !c2.isEmpty() && c1 != c2);
    QCOMPARE(premierTexte(c1), QStringLiteral("E1"));
    QCOMPARE(premierTexte(c2), QStringLiteral("E2"));
    QList<CopieSecours::TCopie> copies = CopieSecours::Lister(carnet);
    QCOMPARE(copies.size(), 2);
    QCOMPARE(copies[0].Condensat, premiere);
    QCOMPARE(copies[1].Condensat, premiere);

    EcrireOctets(carnet, FicheBrute({"3 mai", "", "", "", ""}));
    const CopieSecours::TCopie reprise = copies[0].Chemin == c1 ? copies[0] : copies[1];
    const QString c3 = executer(QStringLiteral("E1 et E3"), &reprise);
    QVERIFY(!c3.isEmpty());
    QVERIFY(!QFile::exists(c1));
    copies = CopieSecours::Lister(carnet);
    QCOMPARE(copies.size(), 2);
    for (const CopieSecours::TCopie &copie : copies) {
        QVERIFY(copie.Chemin == c2 || copie.Chemin == c3);
        QCOMPARE(copie.Condensat, premiere);
    }
    QCOMPARE(premierTexte(c3), QStringLiteral("E1 et E3"));
}

void TestCopieSecours::piegesAuxCopies_data()
{
    QTest::addColumn<QString>("piege");
    // In the shared temporary folder, newer than the user's own copy, a
    // copy of another user's that names the user's logbook.
    QTest::newRow("copie d'un autre utilisateur") << QStringLiteral("autre utilisateur");
    // A companion that is a link to a FIFO: opening it would wait for ever.
    QTest::newRow("compagnon lié à un tube") << QStringLiteral("tube");
    // A copy that is a link to somebody's file.
    QTest::newRow("copie liée à un autre fichier") << QStringLiteral("lien");
}

void TestCopieSecours::piegesAuxCopies()
{
    QFETCH(QString, piege);
    if (piege == QLatin1String("autre utilisateur") && !EstRoot())
        QSKIP("giving a file to another user needs root (CI runs as root)");
    const Environnement variableEtat("XDG_STATE_HOME", QFile::encodeName(Dossier_->Chemin(QStringLiteral("etat"))));
    const QString temporaire = Dossier_->Chemin(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporaire));
    const Environnement variableTemporaire("TMPDIR", QFile::encodeName(temporaire));
    const QString carnet = QStringLiteral("/carnets/peche.adr");
    const QString sienne = CopieSecours::Ecrire(carnet, FichesMotif(2), {}, {});
    QVERIFY(QFileInfo(sienne).path().endsWith(QStringLiteral("/etat/gravolin/secours")));
    const QString origine = QStringLiteral(".origine");
    const QString piegee = QDir(piege == QLatin1String("autre utilisateur") ? temporaire : QFileInfo(sienne).path())
                               .filePath(piege == QLatin1String("autre utilisateur")
                                             ? QStringLiteral("gravolin-secours-peche.adr.2099-01-01-000000.adr")
                                             : QStringLiteral("peche.adr.2099-01-01-000000.adr"));
    const QByteArray compagnon = "carnet=" + QFile::encodeName(carnet).toPercentEncoding("/") + "\nxxh3-128=\n";
    if (piege == QLatin1String("autre utilisateur")) {
        EcrireOctets(piegee, Octets(FichesMotif(7)));
        EcrireOctets(piegee + origine, compagnon);
        for (const QString &chemin : {piegee, piegee + origine})
            QCOMPARE(::chown(QFile::encodeName(chemin).constData(), IdSansPrivileges, IdSansPrivileges), 0);
    } else if (piege == QLatin1String("tube")) {
        EcrireOctets(piegee, Octets(FichesMotif(7)));
        const QString tube = Dossier_->Chemin(QStringLiteral("tube"));
        QCOMPARE(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
        QVERIFY(QFile::link(tube, piegee + origine));
    } else {
        const QString ailleurs = Dossier_->Chemin(QStringLiteral("ailleurs.adr"));
        EcrireOctets(ailleurs, Octets(FichesMotif(7)));
        QVERIFY(QFile::link(ailleurs, piegee));
        EcrireOctets(piegee + origine, compagnon);
    }
    // Newer than the user's own copy, were its date believed.
    const timespec futur[2] = {{0, UTIME_OMIT}, {4'070'908'800, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(piegee).constData(), futur, AT_SYMLINK_NOFOLLOW);

    QElapsedTimer chrono;
    chrono.start();
    const QList<CopieSecours::TCopie> trouvees = CopieSecours::Lister(carnet);
    QVERIFY(chrono.elapsed() < 5000);
    QCOMPARE(trouvees.size(), 1);
    QCOMPARE(trouvees[0].Chemin, sienne);
    QCOMPARE(trouvees[0].Taille, 2 * qint64(sizeof(TFiche)));
}

QTEST_GUILESS_MAIN(TestCopieSecours)
#include "TestCopieSecours.moc"
