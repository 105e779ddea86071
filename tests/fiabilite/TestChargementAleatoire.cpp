// Random files, with a fixed seed: any bytes load without a crash, and a
// load, a save and a load again keep every text.

#include "AllerRetour.h"
#include "OctetsAuHasard.h"
#include "SupportOctets.h"
#include "SupportVueFiche.h"

#include <QTemporaryDir>
#include <QTest>

#include <random>

class TestChargementAleatoire : public QObject {
    Q_OBJECT

private slots:
    void parLeFormat();
    void parLaTableEtUnFichier();
};

namespace {

constexpr std::uint32_t Graine = 1280;

}

void TestChargementAleatoire::parLeFormat()
{
    constexpr int Nombre = 5000;
    std::mt19937 hasard(Graine);
    qint64 total = 0;
    for (int i = 0; i < Nombre; ++i) {
        const QByteArray octets = OctetsAuHasard(hasard);
        total += octets.size();
        const QString ecart = VerifierAllerRetour(octets);
        QVERIFY2(ecart.isEmpty(), qPrintable(QStringLiteral("file %1 (%2 bytes): %3").arg(i).arg(octets.size()).arg(ecart)));
    }
    qInfo("%d random files, %lld bytes, seed %u", Nombre, static_cast<long long>(total), Graine);
}

void TestChargementAleatoire::parLaTableEtUnFichier()
{
    constexpr int Nombre = 300;
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("peche.adr"));
    std::mt19937 hasard(Graine + 1);
    for (int i = 0; i < Nombre; ++i) {
        const QByteArray octets = OctetsAuHasard(hasard);
        EcrireOctets(chemin, octets);
        const auto entieres = static_cast<std::int32_t>(octets.size() / TailleFiche);

        TCarnetFactice carnet(chemin);
        carnet.Table.ChargerFiches();
        QCOMPARE(carnet.Table.NbFiches(), std::max(entieres, 1));
        // Every entry passes through the fields and is stored back: with
        // nothing typed, the file stays as it was.
        for (std::int32_t n = 2; n <= entieres; ++n)
            carnet.Table.SuivantClick();
        carnet.Table.EnregistrerFiches();

        QVERIFY2(LireOctets(chemin) == octets, qPrintable(QStringLiteral("file %1 (%2 bytes) not saved back as loaded").arg(i).arg(octets.size())));

        TCarnetFactice relu(chemin);
        relu.Table.ChargerFiches();
        QCOMPARE(relu.Table.NbFiches(), std::max(entieres, 1));
    }
    qInfo("%d random files loaded, paged through and saved, seed %u", Nombre, Graine + 1);
}

QTEST_GUILESS_MAIN(TestChargementAleatoire)
#include "TestChargementAleatoire.moc"
