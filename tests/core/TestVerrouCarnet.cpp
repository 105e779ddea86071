// One copy of the program at a time on a logbook: another process really
// holding the lock, one killed while holding it, and folders where no lock
// can be made.

#include "SupportDisqueMemoire.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"
#include "VerrouCarnet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Another copy of the program, holding the lock of carnet until stopped.
// Returns its first line: "pris", "deja" or "impossible".
QByteArray Lancer(QProcess &autre, const QString &carnet)
{
    autre.start(QStringLiteral(TIENT_VERROU), {carnet});
    if (!autre.waitForStarted(10'000))
        return "not started";
    while (!autre.canReadLine())
        if (!autre.waitForReadyRead(10'000))
            return "no answer";
    return autre.readLine().trimmed();
}

void Arreter(QProcess &autre)
{
    autre.closeWriteChannel();
    autre.waitForFinished(10'000);
}

}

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
    QCOMPARE(Lancer(autre, Carnet_), QByteArray("pris"));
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

    Arreter(autre);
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
        QCOMPARE(Lancer(autre, Carnet_), QByteArray("deja"));
        Arreter(autre);
        verrou.Rendre();
        QVERIFY(!QFileInfo::exists(TVerrouCarnet::CheminVerrou(Carnet_)));
        QCOMPARE(Lancer(autre, Carnet_), QByteArray("pris"));
        Arreter(autre);
        QCOMPARE(verrou.Prendre(), TVerrouCarnet::Pris);
    }
    // Given back when it goes.
    QVERIFY(!QFileInfo::exists(TVerrouCarnet::CheminVerrou(Carnet_)));
}

void TestVerrouCarnet::processusTueLaisseUnVerrouPerime()
{
    QProcess autre;
    QCOMPARE(Lancer(autre, Carnet_), QByteArray("pris"));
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
    // Another copy is writing it at this very moment.
    QTest::newRow("en cours d'écriture") << qint64(0) << int(TVerrouCarnet::DejaOuvert);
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

QTEST_GUILESS_MAIN(TestVerrouCarnet)
#include "TestVerrouCarnet.moc"
