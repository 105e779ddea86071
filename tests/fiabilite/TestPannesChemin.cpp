// Faults in the logbook's path and in what shares the file: a folder where
// the file should be, a file where its folder should be, a name too long,
// no descriptor left, another program changing the file between the load
// and the save.

#include "CarnetsConnus.h"
#include "ECarnetModifie.h"
#include "PannesCommunes.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>

class TestPannesChemin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cheminImpossible_data();
    void cheminImpossible();
    void dossierAbsentEstCree();
    void plusAucunDescripteur();
    void fichierChangeEntreChargementEtSauvegarde_data();
    void fichierChangeEntreChargementEtSauvegarde();
    void unLecteurGardeLAncienCarnet();
    void lienEtDroitsGardes();

private:
    QTemporaryDir Racine_;
    int Numero_ = 0;
    QString NouveauDossier();
};

namespace {

// What stands where the logbook or its folder should be.
enum class Obstacle { DossierALaPlaceDuFichier, FichierALaPlaceDuDossier, NomTropLong };

// What another program does to the logbook after our load.
enum class Changement { RemplaceParRenommage, ReecritPlusCourt, ReecritPlusLong, Supprime, RemplaceParUnDossier };

}

void TestPannesChemin::initTestCase()
{
    QVERIFY(Racine_.isValid());
}

QString TestPannesChemin::NouveauDossier()
{
    const QString dossier = Racine_.filePath(QString::number(++Numero_));
    if (!QDir().mkpath(dossier))
        qFatal("cannot make %s", qPrintable(dossier));
    return dossier;
}

void TestPannesChemin::cheminImpossible_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QString>("message");
    QTest::newRow("dossier à la place du fichier") << Obstacle::DossierALaPlaceDuFichier << QStringLiteral("File access denied");
    QTest::newRow("fichier à la place du dossier") << Obstacle::FichierALaPlaceDuDossier << QStringLiteral("Invalid filename");
    // A data folder whose name the system refuses: nothing to retry, but
    // the user is told and nothing is written.
    QTest::newRow("nom trop long") << Obstacle::NomTropLong << QStringLiteral("Invalid filename");
}

// The load reports the fault and leaves the table as it was; every save
// then writes nothing; once the way is clear, both work.
void TestPannesChemin::cheminImpossible()
{
    QFETCH(Obstacle, obstacle);
    QFETCH(QString, message);
    const QString racine = NouveauDossier();
    QString chemin;
    QString obstacleSurDisque; // what stands in the way, kept byte for byte
    QByteArray contenu;
    switch (obstacle) {
    case Obstacle::DossierALaPlaceDuFichier:
        chemin = racine + QStringLiteral("/peche.adr");
        QVERIFY(QDir().mkpath(chemin));
        obstacleSurDisque = chemin + QStringLiteral("/garde");
        contenu = "contenu";
        break;
    case Obstacle::FichierALaPlaceDuDossier:
        obstacleSurDisque = racine + QStringLiteral("/gravolin");
        chemin = obstacleSurDisque + QStringLiteral("/peche.adr");
        contenu = "pas un dossier";
        break;
    case Obstacle::NomTropLong:
        chemin = racine + QLatin1Char('/') + QString(300, QLatin1Char('d')) + QStringLiteral("/peche.adr");
        break;
    }
    if (!obstacleSurDisque.isEmpty())
        EcrireOctets(obstacleSurDisque, contenu);

    TCarnetFactice carnet(chemin);
    carnet.Vue.Saisir(TextesNouvelleFiche(9));
    QCOMPARE(MessageErreur([&] { carnet.Table.ChargerFiches(); }), message);
    QCOMPARE(carnet.Table.NbFiches(), 0);
    QCOMPARE(carnet.Table.Courant(), 0);
    QCOMPARE(carnet.Vue.Textes(), TextesVides());
    carnet.Vue.Saisir(TextesNouvelleFiche(1));
    // Nothing was read: leaving writes nothing and says nothing more.
    for (int essai = 1; essai <= 2; ++essai)
        QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(DescripteursOuvertsSur(racine), 0);
    if (obstacleSurDisque.isEmpty()) {
        QCOMPARE(QDir(racine).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        return;
    }
    QCOMPARE(LireOctets(obstacleSurDisque), contenu);

    if (obstacle == Obstacle::DossierALaPlaceDuFichier)
        QVERIFY(QDir(chemin).removeRecursively());
    else
        QVERIFY(QFile::remove(obstacleSurDisque));
    QCOMPARE(MessageErreur([&] { carnet.Table.ChargerFiches(); }), QString());
    carnet.Vue.Saisir(TextesNouvelleFiche(1));
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(EcartAuChargement(chemin, 1, 1), QString());
}

void TestPannesChemin::dossierAbsentEstCree()
{
    // The first save makes every missing folder on the way.
    const QString chemin = NouveauDossier() + QStringLiteral("/share/gravolin/peche.adr");
    TCarnetFactice carnet(chemin);
    QCOMPARE(MessageErreur([&] { carnet.Table.ChargerFiches(); }), QString());
    QCOMPARE(carnet.Table.NbFiches(), 1);
    AjouterFiches(carnet, 2);
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(Ecart(chemin, OctetsTable(carnet.Table)), QString());
    QCOMPARE(EcartAuChargement(chemin, 3, 3), QString());
}

void TestPannesChemin::plusAucunDescripteur()
{
    // The process may open no more files: a real limit, set in a child so
    // that this test's own process keeps its descriptors (as an unprivileged
    // user, like the program).
    TDossierSansPrivileges dossier;
    QVERIFY(dossier.EstValide());
    const QString chemin = dossier.Chemin(QStringLiteral("peche.adr"));
    PoserCarnetSansPrivileges(chemin);
    const QByteArray ancien = CarnetDeDepart();
    const QString raison = ExecuterSansPrivileges([&] {
        rlimit limite{};
        Exiger(::getrlimit(RLIMIT_NOFILE, &limite) == 0, QStringLiteral("getrlimit"));
        const auto bloquer = [&] {
            // The lowest free descriptor becomes the limit: the
            // next open has nowhere to go.
            int libre = 0;
            while (::fcntl(libre, F_GETFD) != -1)
                ++libre;
            rlimit basse = limite;
            basse.rlim_cur = static_cast<rlim_t>(libre);
            Exiger(::setrlimit(RLIMIT_NOFILE, &basse) == 0, QStringLiteral("setrlimit"));
        };
        const auto liberer = [&] { Exiger(::setrlimit(RLIMIT_NOFILE, &limite) == 0, QStringLiteral("setrlimit")); };
        const QString tropDeFichiers = QStringLiteral("Too many open files");

        TCarnetFactice carnet(chemin);
        bloquer();
        QString message = MessageErreur([&] { carnet.Table.ChargerFiches(); });
        liberer();
        Exiger(message == tropDeFichiers, QStringLiteral("load: ") + message);
        Exiger(carnet.Table.NbFiches() == 0, QStringLiteral("the failed load changed the table"));
        // No save until a load has read the file, whatever the limit now.
        message = MessageErreur([&] { carnet.Table.EnregistrerFiches(); });
        Exiger(message.isEmpty(), QStringLiteral("save after the failed load: ") + message);
        const QString ecartRefus = Ecart(chemin, ancien);
        Exiger(ecartRefus.isEmpty(), ecartRefus);

        Exiger(MessageErreur([&] { carnet.Table.ChargerFiches(); }).isEmpty(), QStringLiteral("reload"));
        AjouterFiches(carnet, 1);
        bloquer();
        message = MessageErreur([&] { carnet.Table.EnregistrerFiches(); });
        liberer();
        Exiger(message == tropDeFichiers, QStringLiteral("save: ") + message);
        const QString ecart = Ecart(chemin, ancien);
        Exiger(ecart.isEmpty(), ecart);

        Exiger(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }).isEmpty(), QStringLiteral("retry"));
        const QString ecartFinal = Ecart(chemin, OctetsTable(carnet.Table));
        Exiger(ecartFinal.isEmpty(), ecartFinal);
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    QCOMPARE(EcartAuChargement(chemin, 4, 4), QString());
}

void TestPannesChemin::fichierChangeEntreChargementEtSauvegarde_data()
{
    QTest::addColumn<Changement>("changement");
    QTest::addColumn<QString>("message");
    // A save never replaces, behind the user's back, what another program
    // left there; replacing it on purpose writes the user's logbook whole,
    // in one step. Only what cannot be replaced without destroying it is
    // refused even then.
    QTest::newRow("remplacé par un autre carnet") << Changement::RemplaceParRenommage << QString();
    QTest::newRow("réécrit sur place, plus court") << Changement::ReecritPlusCourt << QString();
    QTest::newRow("réécrit sur place, plus long") << Changement::ReecritPlusLong << QString();
    QTest::newRow("supprimé") << Changement::Supprime << QString();
    QTest::newRow("remplacé par un dossier") << Changement::RemplaceParUnDossier << QStringLiteral("File access denied");
}

void TestPannesChemin::fichierChangeEntreChargementEtSauvegarde()
{
    QFETCH(Changement, changement);
    QFETCH(QString, message);
    const QString chemin = NouveauDossier() + QStringLiteral("/peche.adr");
    EcrireOctets(chemin, CarnetDeDepart());
    TCarnetFactice carnet(chemin);
    carnet.Table.ChargerFiches();
    AjouterFiches(carnet, 2);

    const QByteArray autre = CarnetsConnus::Octets(CarnetsConnus::Long());
    switch (changement) {
    case Changement::RemplaceParRenommage: {
        QSaveFile remplacant(chemin);
        QVERIFY(remplacant.open(QIODevice::WriteOnly));
        remplacant.write(autre);
        QVERIFY(remplacant.commit());
        break;
    }
    case Changement::ReecritPlusCourt:
        EcrireOctets(chemin, autre.left(TailleFiche + 17));
        break;
    case Changement::ReecritPlusLong:
        EcrireOctets(chemin, autre);
        break;
    case Changement::Supprime:
        QVERIFY(QFile::remove(chemin));
        break;
    case Changement::RemplaceParUnDossier:
        QVERIFY(QFile::remove(chemin));
        QVERIFY(QDir().mkpath(chemin + QStringLiteral("/dedans")));
        break;
    }

    const QFileInfo avant(chemin);
    const QByteArray laisse = avant.isFile() ? LireOctets(chemin) : QByteArray();
    QVERIFY_THROWS_EXCEPTION(ECarnetModifie, carnet.Table.EnregistrerFiches());
    QCOMPARE(QFileInfo(chemin).exists(), avant.exists());
    QCOMPARE(QFileInfo(chemin).isFile() ? LireOctets(chemin) : QByteArray(), laisse);
    QCOMPARE(Temporaires(QFileInfo(chemin).path()), QStringList());

    QCOMPARE(MessageErreur([&] { carnet.Table.RemplacerFiches(); }), message);
    if (!message.isEmpty()) {
        QVERIFY(QFileInfo::exists(chemin + QStringLiteral("/dedans")));
        QCOMPARE(Temporaires(QFileInfo(chemin).path()), QStringList());
        QVERIFY(QDir(chemin).removeRecursively());
        QCOMPARE(MessageErreur([&] { carnet.Table.RemplacerFiches(); }), QString());
    }
    // Never a mix of the two: exactly the user's logbook.
    QCOMPARE(Ecart(chemin, OctetsTable(carnet.Table)), QString());
    QCOMPARE(EcartAuChargement(chemin, 5, 5), QString());
}

void TestPannesChemin::unLecteurGardeLAncienCarnet()
{
    // Another program reading the logbook while it is saved reads the old
    // one to its end, never a half-written one.
    const QString chemin = NouveauDossier() + QStringLiteral("/peche.adr");
    const QByteArray ancien = CarnetDeDepart();
    EcrireOctets(chemin, ancien);
    TCarnetFactice carnet(chemin);
    carnet.Table.ChargerFiches();
    AjouterFiches(carnet, 4);

    QFile lecteur(chemin);
    QVERIFY(lecteur.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QCOMPARE(lecteur.read(100), ancien.left(100));
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(lecteur.readAll(), ancien.mid(100));
    lecteur.close();
    QCOMPARE(Ecart(chemin, OctetsTable(carnet.Table)), QString());
}

void TestPannesChemin::lienEtDroitsGardes()
{
    // A logbook kept elsewhere behind a link, readable by its owner only:
    // the save replaces the file the link points to and keeps the link and
    // the permissions as the user set them.
    const QString dossier = NouveauDossier();
    const QString vrai = dossier + QStringLiteral("/documents/carnet.adr");
    const QString chemin = dossier + QStringLiteral("/gravolin/peche.adr");
    QVERIFY(QDir().mkpath(QFileInfo(vrai).path()));
    QVERIFY(QDir().mkpath(QFileInfo(chemin).path()));
    EcrireOctets(vrai, CarnetDeDepart());
    QVERIFY(QFile::setPermissions(vrai, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::link(QStringLiteral("../documents/carnet.adr"), chemin));

    TCarnetFactice carnet(chemin);
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 3);
    AjouterFiches(carnet, 1);
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());

    QVERIFY(QFileInfo(chemin).isSymLink());
    QCOMPARE(QFileInfo(chemin).symLinkTarget(), QFileInfo(vrai).absoluteFilePath());
    QCOMPARE(Ecart(vrai, OctetsTable(carnet.Table)), QString());
    // The "User" bits repeat the owner's for the user running the test.
    QCOMPARE(QFile::permissions(vrai), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(Temporaires(QFileInfo(chemin).path()), QStringList());
    QCOMPARE(Temporaires(QFileInfo(vrai).path()), QStringList());
}

QTEST_GUILESS_MAIN(TestPannesChemin)
#include "TestPannesChemin.moc"
