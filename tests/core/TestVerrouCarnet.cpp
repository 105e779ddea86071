// One copy of the program at a time on a logbook: another process really
// holding the lock, one killed while holding it, and folders where no lock
// can be made.

#include "HeureEnFrancais.h"
#include "SupportDisqueMemoire.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"
#include "SupportTientVerrou.h"
#include "VerrouCarnet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestVerrouCarnet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void unAutreProcessusLeTient();
    void rendreLaisseLaPlace();
    void processusTueLaisseUnVerrouPerime();
    void verrouVideApresUneCoupure_data();
    void verrouVideApresUneCoupure();
    void verrouImpossible_data();
    void verrouImpossible();
    void verrouDUneAutreMachine_data();
    void verrouDUneAutreMachine();
    void cheminDuVerrouPasUnFichier_data();
    void cheminDuVerrouPasUnFichier();

private:
    std::unique_ptr<QTemporaryDir> Dossier_;
    QString Carnet_;
};

void TestVerrouCarnet::init()
{
    Dossier_ = std::make_unique<QTemporaryDir>();
    QVERIFY(Dossier_->isValid());
    Carnet_ = Dossier_->filePath(QStringLiteral("gravolin/peche.adr"));
}

void TestVerrouCarnet::unAutreProcessusLeTient()
{
    QCOMPARE(TVerrouCarnet::CheminVerrou(Carnet_), Dossier_->filePath(QStringLiteral("gravolin/.peche.adr.lock")));
    QProcess autre;
    QCOMPARE(LancerTientVerrou(autre, Carnet_), QByteArray("pris"));
    const QByteArray sonVerrou = LireOctets(TVerrouCarnet::CheminVerrou(Carnet_));

    TVerrouCarnet verrou(Carnet_);
    QCOMPARE(verrou.Prendre(), TVerrouCarnet::DejaOuvert);
    QVERIFY(!verrou.EstPris());
    // Nothing of the first copy is touched, not even after a long while:
    // its lock is not stale by age.
    QCOMPARE(LireOctets(TVerrouCarnet::CheminVerrou(Carnet_)), sonVerrou);
    const timespec ancien[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(TVerrouCarnet::CheminVerrou(Carnet_)).constData(), ancien, 0) == 0);
    QCOMPARE(verrou.Prendre(), TVerrouCarnet::DejaOuvert);
    QCOMPARE(autre.state(), QProcess::Running);

    ArreterTientVerrou(autre);
    QCOMPARE(autre.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(TVerrouCarnet::CheminVerrou(Carnet_)));
    QCOMPARE(verrou.Prendre(), TVerrouCarnet::Pris);
}

void TestVerrouCarnet::rendreLaisseLaPlace()
{
    {
        TVerrouCarnet verrou(Carnet_);
        QCOMPARE(verrou.Prendre(), TVerrouCarnet::Pris);
        QCOMPARE(verrou.Prendre(), TVerrouCarnet::Pris); // taking it twice is harmless
        QProcess autre;
        QCOMPARE(LancerTientVerrou(autre, Carnet_), QByteArray("deja"));
        ArreterTientVerrou(autre);
        verrou.Rendre();
        QVERIFY(!QFileInfo::exists(TVerrouCarnet::CheminVerrou(Carnet_)));
        QCOMPARE(LancerTientVerrou(autre, Carnet_), QByteArray("pris"));
        ArreterTientVerrou(autre);
        QCOMPARE(verrou.Prendre(), TVerrouCarnet::Pris);
    }
    // Given back when it goes.
    QVERIFY(!QFileInfo::exists(TVerrouCarnet::CheminVerrou(Carnet_)));
}

void TestVerrouCarnet::processusTueLaisseUnVerrouPerime()
{
    QProcess autre;
    QCOMPARE(LancerTientVerrou(autre, Carnet_), QByteArray("pris"));
    autre.kill();
    QVERIFY(autre.waitForFinished(10'000));
    QVERIFY(QFileInfo::exists(TVerrouCarnet::CheminVerrou(Carnet_)));

    // At once, not after some delay.
    TVerrouCarnet verrou(Carnet_);
    QCOMPARE(verrou.Prendre(), TVerrouCarnet::Pris);
    QVERIFY(verrou.EstPris());
}

void TestVerrouCarnet::verrouVideApresUneCoupure_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<int>("attendu");
    // After a power cut the lock file is there, its content never written.
    QTest::newRow("laissé par une coupure") << qint64(3600) << int(TVerrouCarnet::Pris);
    // Another copy may be writing it at this very moment, or not: nothing
    // in it says who, so the user decides.
    QTest::newRow("à l'instant") << qint64(0) << int(TVerrouCarnet::AutreMachine);
    // Left by a power cut, then the clock set back: its age says nothing.
    QTest::newRow("daté dans le futur") << qint64(-3 * 3600) << int(TVerrouCarnet::AutreMachine);
}

void TestVerrouCarnet::verrouVideApresUneCoupure()
{
    QFETCH(qint64, age);
    QFETCH(int, attendu);
    const QString chemin = TVerrouCarnet::CheminVerrou(Carnet_);
    QVERIFY(QDir().mkpath(QFileInfo(chemin).path()));
    EcrireOctets(chemin, {});
    const timespec temps[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - age, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(chemin).constData(), temps, 0) == 0);
    TVerrouCarnet verrou(Carnet_);
    QCOMPARE(int(verrou.Prendre()), attendu);
    if (attendu == TVerrouCarnet::AutreMachine) {
        QCOMPARE(verrou.PrendreQuandMeme(), TVerrouCarnet::Pris);
        QVERIFY(LireOctets(chemin).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    }
}

void TestVerrouCarnet::verrouImpossible_data()
{
    QTest::addColumn<bool>("disque");
    QTest::newRow("dossier sans droit d'écriture") << false;
    QTest::newRow("disque monté en lecture seule") << true;
}

void TestVerrouCarnet::verrouImpossible()
{
    QFETCH(bool, disque);
    std::unique_ptr<TDisqueMemoire> memoire;
    QString carnet = Dossier_->filePath(QStringLiteral("peche.adr"));
    if (disque) {
        if (!EstRoot())
            QSKIP("mounting a disk needs root (CI runs as root)");
        memoire = std::make_unique<TDisqueMemoire>(1 << 20);
        QVERIFY2(memoire->EstMonte(), qPrintable(memoire->Erreur()));
        carnet = memoire->Chemin(QStringLiteral("peche.adr"));
        EcrireOctets(carnet, "carnet");
        QVERIFY2(memoire->PasserEnLectureSeule(), qPrintable(memoire->Erreur()));
    } else {
        EcrireOctets(carnet, "carnet");
        QVERIFY(QFile::setPermissions(Dossier_->path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    }
    const QString raison = ExecuterSansPrivileges([&] {
        TVerrouCarnet verrou(carnet);
        const TVerrouCarnet::TResultat resultat = verrou.Prendre();
        Exiger(resultat == TVerrouCarnet::Impossible, QStringLiteral("Prendre() gave %1").arg(resultat));
        Exiger(!verrou.EstPris(), QStringLiteral("held"));
    });
    QFile::setPermissions(Dossier_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    QVERIFY(!QFileInfo::exists(TVerrouCarnet::CheminVerrou(carnet)));
}

void TestVerrouCarnet::verrouDUneAutreMachine_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QString>("hote");
    // What Qt writes: pid, program, host name, machine id, boot id.
    QTest::newRow("autre hôte, autre machine")
        << QByteArray("4242\ngravolin\nvieux-pc\n0123456789abcdef0123456789abcdef\nboot\n") << QStringLiteral("vieux-pc");
    // A reinstalled system keeps its name but not its machine id.
    QTest::newRow("même nom d'hôte, autre machine")
        << QByteArray("4242\ngravolin\n") + QSysInfo::machineHostName().toUtf8() + "\n0123456789abcdef0123456789abcdef\nboot\n"
        << QSysInfo::machineHostName();
    // Unreadable and just written: its holder cannot be checked. (An old
    // one is what a crash leaves, taken over at once: see above.)
    QTest::newRow("illisible, récent") << QByteArray("\x01\x02 rien de lisible") << QString();
}

// A lock left by another computer is never taken for stale, and never
// blocks for ever either: who and since when are told, and the user may
// take it over.
void TestVerrouCarnet::verrouDUneAutreMachine()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QString, hote);
    const QString chemin = TVerrouCarnet::CheminVerrou(Carnet_);
    QVERIFY(QDir().mkpath(QFileInfo(chemin).path()));
    EcrireOctets(chemin, contenu);
    const QDateTime depuis = hote.isEmpty() ? QDateTime::currentDateTime().addSecs(-1) : QDateTime(QDate(2026, 12, 12), QTime(18, 4));
    const timespec temps[2] = {{0, UTIME_OMIT}, {depuis.toSecsSinceEpoch(), 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(chemin).constData(), temps, 0) == 0);

    TVerrouCarnet verrou(Carnet_);
    QCOMPARE(verrou.Prendre(), TVerrouCarnet::AutreMachine);
    QCOMPARE(verrou.Detenteur().Hote, hote);
    QCOMPARE(verrou.Detenteur().Depuis.toSecsSinceEpoch(), depuis.toSecsSinceEpoch());
    const QString attendue = (hote.isEmpty() ? QString() : QStringLiteral("sur «\u00A0%1\u00A0» ").arg(hote))
        + (hote.isEmpty()
               ? depuis.toString(QStringLiteral("'depuis le 'dd/MM/yyyy' à '")) + HeureEnFrancais::Minute(depuis.time())
               : u"depuis le 12/12/2026 à 18\u00A0h\u00A004"_s);
    QCOMPARE(verrou.DescriptionDetenteur(), attendue);
    QCOMPARE(LireOctets(chemin), contenu);

    QCOMPARE(verrou.PrendreQuandMeme(), TVerrouCarnet::Pris);
    QVERIFY(verrou.EstPris());
    QVERIFY(LireOctets(chemin).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    // Taken over, it is ours: another copy here is refused as usual.
    QProcess autre;
    QCOMPARE(LancerTientVerrou(autre, Carnet_), QByteArray("deja"));
    ArreterTientVerrou(autre);
}

void TestVerrouCarnet::cheminDuVerrouPasUnFichier_data()
{
    QTest::addColumn<QString>("sorte");
    QTest::newRow("FIFO sans écrivain") << QStringLiteral("fifo");
    QTest::newRow("dossier") << QStringLiteral("dossier");
    QTest::newRow("lien vers rien") << QStringLiteral("lien");
}

// Refused at once, never waited on, never called "already open".
void TestVerrouCarnet::cheminDuVerrouPasUnFichier()
{
    QFETCH(QString, sorte);
    const QString chemin = TVerrouCarnet::CheminVerrou(Carnet_);
    QVERIFY(QDir().mkpath(QFileInfo(chemin).path()));
    const QByteArray nom = QFile::encodeName(chemin);
    if (sorte == QLatin1String("fifo"))
        QVERIFY(::mkfifo(nom.constData(), 0600) == 0);
    else if (sorte == QLatin1String("dossier"))
        QVERIFY(QDir().mkdir(chemin));
    else
        QVERIFY(QFile::link(Dossier_->filePath(QStringLiteral("nulle-part")), chemin));

    // In a child: a lock that waits would hang the test, not fail it.
    QProcess autre;
    QElapsedTimer duree;
    duree.start();
    QCOMPARE(LancerTientVerrou(autre, Carnet_), QByteArray("pas un fichier"));
    ArreterTientVerrou(autre);
    QVERIFY(duree.elapsed() < 5'000);

    TVerrouCarnet verrou(Carnet_);
    QCOMPARE(verrou.Prendre(), TVerrouCarnet::PasUnFichier);
    QCOMPARE(verrou.PrendreQuandMeme(), TVerrouCarnet::PasUnFichier);
    struct stat etat {};
    QVERIFY(::lstat(nom.constData(), &etat) == 0);
    QVERIFY(!S_ISREG(etat.st_mode));
}

QTEST_GUILESS_MAIN(TestVerrouCarnet)
#include "TestVerrouCarnet.moc"
