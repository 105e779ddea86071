// Saves on a real disk that fills up or turns read-only: the user reads the
// system's reason, the old logbook stays as it was, and the same save works
// once there is room again.

#include "PannesCommunes.h"
#include "SupportDisqueMemoire.h"
#include "SupportOctets.h"
#include "SupportRoot.h"

#include <QFileInfo>
#include <QTest>

class TestPannesDisque : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void disquePleinAChaqueEtape_data();
    void disquePleinAChaqueEtape();
    void plusAucunInode_data();
    void plusAucunInode();
    void montageEnLectureSeule_data();
    void montageEnLectureSeule();
};

namespace {

constexpr qint64 TailleDisque = 1 << 20;
constexpr qint64 Page = 4096;

QByteArray OptionsDisque(const QByteArray &autres = {})
{
    return "size=" + QByteArray::number(TailleDisque) + ",mode=0777" + autres;
}

}

void TestPannesDisque::initTestCase()
{
    GRAVOLIN_EXIGER_ROOT("every case mounts a small tmpfs disk");
}

void TestPannesDisque::disquePleinAChaqueEtape_data()
{
    QTest::addColumn<int>("ajoutees");
    QTest::addColumn<qint64>("libres");
    QTest::addColumn<QString>("message");

    // The logbook on disk takes one page and stays there during the save.
    // 5 new entries make 8 of 1280 bytes: under Qt's write buffer, so only
    // the final flush meets the full disk. 97 new entries make 100, 128000
    // bytes: written straight through, 31.25 pages.
    const QString plein = QStringLiteral("Disk full");
    QTest::newRow("rien de libre, petit carnet") << 5 << qint64{0} << plein;
    QTest::newRow("une page pour un petit carnet") << 5 << Page << plein;
    QTest::newRow("petit carnet sauf ses 1024 derniers octets") << 5 << 2 * Page << plein;
    QTest::newRow("rien de libre, grand carnet") << 97 << qint64{0} << plein;
    QTest::newRow("une page pour un grand carnet") << 97 << Page << plein;
    QTest::newRow("deux pages pour un grand carnet") << 97 << 2 * Page << plein;
    QTest::newRow("la moitié d'un grand carnet") << 97 << 16 * Page << plein;
    QTest::newRow("grand carnet sauf ses 1024 derniers octets") << 97 << 31 * Page << plein;
    // The edges: just enough room succeeds at once.
    QTest::newRow("juste assez pour un petit carnet") << 5 << 3 * Page << QString();
    QTest::newRow("juste assez pour un grand carnet") << 97 << 32 * Page << QString();
}

void TestPannesDisque::disquePleinAChaqueEtape()
{
    QFETCH(int, ajoutees);
    QFETCH(qint64, libres);
    QFETCH(QString, message);

    TDisqueMemoire disque(TailleDisque);
    QVERIFY2(disque.EstMonte(), qPrintable(disque.Erreur()));
    const QString chemin = disque.Chemin(QStringLiteral("peche.adr"));
    const QByteArray ancien = CarnetDeDepart();
    EcrireOctets(chemin, ancien);

    TCarnetFactice carnet(chemin);
    carnet.Table.ChargerFiches();
    AjouterFiches(carnet, ajoutees);
    const int nombre = 3 + ajoutees;
    const QStringList affiches = carnet.Vue.Textes();

    QCOMPARE(disque.RemplirJusqua(libres), libres);
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), message);
    if (message.isEmpty()) {
        QCOMPARE(Ecart(chemin, OctetsTable(carnet.Table)), QString());
        QCOMPARE(EcartAuChargement(chemin, nombre, nombre), QString());
        return;
    }

    // Nothing of the failed save stays: not in the file, not beside it, not
    // in the disk's free space. The user may press again: same answer.
    for (int essai = 1; essai <= 2; ++essai) {
        if (essai == 2)
            QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), message);
        QCOMPARE(Ecart(chemin, ancien), QString());
        QCOMPARE(Temporaires(disque.Chemin()), QStringList());
        QCOMPARE(DescripteursOuvertsSur(disque.Chemin()), 0);
        QCOMPARE(disque.OctetsLibres(), libres);
        QCOMPARE(carnet.Table.NbFiches(), nombre);
        QCOMPARE(carnet.Table.Courant(), nombre);
        QCOMPARE(carnet.Vue.Textes(), affiches);
    }

    disque.Liberer();
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(Ecart(chemin, OctetsTable(carnet.Table)), QString());
    QCOMPARE(EcartAuChargement(chemin, nombre, nombre), QString());
}

void TestPannesDisque::plusAucunInode_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("inodes");
    // The root folder and the logbook take the two inodes: no room for the
    // save's temporary file. Without a logbook yet, no room for its folder.
    QTest::newRow("fichier temporaire") << QStringLiteral("peche.adr") << 2;
    QTest::newRow("dossier du carnet") << QStringLiteral("gravolin/peche.adr") << 1;
}

void TestPannesDisque::plusAucunInode()
{
    // Space left, but no file or folder can be made.
    QFETCH(QString, nom);
    QFETCH(int, inodes);
    TDisqueMemoire disque(TailleDisque);
    QVERIFY2(disque.EstMonte(), qPrintable(disque.Erreur()));
    const QString chemin = disque.Chemin(nom);
    const bool existe = PoserCarnetDeDepart(chemin);
    const QByteArray ancien = CarnetDeDepart();
    TCarnetFactice carnet(chemin);
    carnet.Table.ChargerFiches();
    AjouterFiches(carnet, 1);
    const int nombre = carnet.Table.NbFiches();

    QVERIFY(Remonter(disque.Chemin(), 0, OptionsDisque(",nr_inodes=" + QByteArray::number(inodes))));
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QStringLiteral("Disk full"));
    if (existe)
        QCOMPARE(Ecart(chemin, ancien), QString());
    else
        QVERIFY(!QFileInfo::exists(QFileInfo(chemin).path()));
    QCOMPARE(Temporaires(disque.Chemin()), QStringList());

    QVERIFY(Remonter(disque.Chemin(), 0, OptionsDisque(",nr_inodes=64")));
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(Ecart(chemin, OctetsTable(carnet.Table)), QString());
    QCOMPARE(EcartAuChargement(chemin, nombre, nombre), QString());
}

void TestPannesDisque::montageEnLectureSeule_data()
{
    QTest::addColumn<QString>("nom");
    QTest::newRow("carnet à la racine du disque") << QStringLiteral("peche.adr");
    QTest::newRow("dossier du carnet à créer") << QStringLiteral("gravolin/peche.adr");
}

void TestPannesDisque::montageEnLectureSeule()
{
    QFETCH(QString, nom);
    TDisqueMemoire disque(TailleDisque);
    QVERIFY2(disque.EstMonte(), qPrintable(disque.Erreur()));
    const QString chemin = disque.Chemin(nom);
    const bool existe = PoserCarnetDeDepart(chemin);
    const QByteArray ancien = CarnetDeDepart();
    QVERIFY2(disque.PasserEnLectureSeule(), qPrintable(disque.Erreur()));

    // A read-only disk is read like any other.
    TCarnetFactice carnet(chemin);
    QCOMPARE(MessageErreur([&] { carnet.Table.ChargerFiches(); }), QString());
    const int avant = existe ? 3 : 1;
    QCOMPARE(carnet.Table.NbFiches(), avant);
    AjouterFiches(carnet, 1);

    const QStringList affiches = carnet.Vue.Textes();
    for (int essai = 1; essai <= 2; ++essai) {
        QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QStringLiteral("File access denied"));
        if (existe)
            QCOMPARE(Ecart(chemin, ancien), QString());
        else
            QVERIFY(!QFileInfo::exists(QFileInfo(chemin).path()));
        QCOMPARE(DescripteursOuvertsSur(disque.Chemin()), 0);
        QCOMPARE(carnet.Table.NbFiches(), avant + 1);
        QCOMPARE(carnet.Vue.Textes(), affiches);
    }

    QVERIFY(Remonter(disque.Chemin(), 0, OptionsDisque()));
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QCOMPARE(Ecart(chemin, OctetsTable(carnet.Table)), QString());
    QCOMPARE(EcartAuChargement(chemin, avant + 1, avant + 1), QString());
}

QTEST_GUILESS_MAIN(TestPannesDisque)
#include "TestPannesDisque.moc"
