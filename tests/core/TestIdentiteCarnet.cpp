// One logbook, one identity: every file kept for a logbook (its lock, its
// line among the remembered logbooks, its backups, its recovery copies)
// follows from its real path and its full name, whatever path leads to it,
// and no other logbook shares them.

#include "CopieSecours.h"
#include "ECarnetIntrouvable.h"
#include "FichierFiches.h"
#include "IdentiteCarnet.h"
#include "SauvegardesCarnet.h"
#include "SupportOctets.h"
#include "TraceCarnets.h"
#include "VerrouCarnet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

std::vector<TFiche> Version(const QByteArray &texte)
{
    std::vector<TFiche> fiches(1);
    fiches[0].Nom.Octets[0] = static_cast<std::uint8_t>(texte.size());
    std::copy(texte.begin(), texte.end(), fiches[0].Nom.Octets.begin() + 1);
    return fiches;
}

QByteArray Octets(const std::vector<TFiche> &fiches)
{
    return QByteArray(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size() * sizeof(TFiche)));
}

// Saves the logbook at chemin fois times, each version named after it.
void Enregistrer(const QString &chemin, int fois)
{
    for (int n = 1; n <= fois; ++n) {
        const FichierFiches::TCarnetLu lu = FichierFiches::Charger(chemin);
        FichierFiches::Enregistrer(chemin, Version(QFileInfo(chemin).fileName().toUtf8() + ' ' + QByteArray::number(n)),
                                   {}, lu.Empreinte);
    }
}

void Lier(const QString &cible, const QString &lien)
{
    QVERIFY2(::symlink(QFile::encodeName(cible).constData(), QFile::encodeName(lien).constData()) == 0,
             qPrintable(lien));
}

}

class TestIdentiteCarnet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unCarnetParNomComplet();
    void anciensNomsDeSauvegardes_data();
    void anciensNomsDeSauvegardes();
    void deuxCheminsUnCarnet_data();
    void deuxCheminsUnCarnet();
    void lienVersDisqueAbsentGardeSaCle();

private:
    std::optional<QTemporaryDir> Dossier_;
    QString Etat_;
};

void TestIdentiteCarnet::init()
{
    Dossier_.emplace();
    QVERIFY(Dossier_->isValid());
    Etat_ = qEnvironmentVariable("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(Dossier_->filePath(QStringLiteral("etat"))));
}

void TestIdentiteCarnet::cleanup()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(Etat_));
    Dossier_.reset();
}

// Two logbooks of one stem in one folder: each keeps its own ten backups,
// and one's saves never remove the other's.
void TestIdentiteCarnet::unCarnetParNomComplet()
{
    const QString adr = Dossier_->filePath(QStringLiteral("peche.adr"));
    const QString bak = Dossier_->filePath(QStringLiteral("peche.bak"));
    EcrireOctets(adr, Octets(Version("peche.adr 0")));
    EcrireOctets(bak, Octets(Version("peche.bak 0")));
    Enregistrer(adr, 3);
    Enregistrer(bak, 12);

    for (const auto &[carnet, nombre] : {std::pair{adr, 3}, std::pair{bak, SauvegardesCarnet::NombreGardees}}) {
        const QList<SauvegardesCarnet::TSauvegarde> liste = SauvegardesCarnet::Lister(carnet);
        QCOMPARE(liste.size(), nombre);
        const QByteArray nom = QFileInfo(carnet).fileName().toUtf8();
        for (const SauvegardesCarnet::TSauvegarde &sauvegarde : liste) {
            QVERIFY2(LireOctets(sauvegarde.Chemin).mid(1, nom.size()) == nom, qPrintable(sauvegarde.Chemin));
            QVERIFY(!sauvegarde.CarnetInconnu);
        }
    }
    QCOMPARE(LireOctets(SauvegardesCarnet::Lister(adr).last().Chemin), Octets(Version("peche.adr 0")));
}

// Backups named after the stem by earlier versions: the logbook alone with
// that stem owns them; beside another, they may be either's, so they are
// shown to both and never removed.
void TestIdentiteCarnet::anciensNomsDeSauvegardes_data()
{
    QTest::addColumn<bool>("voisin");
    QTest::newRow("seul de son radical") << false;
    QTest::newRow("peche.bak à côté") << true;
}

void TestIdentiteCarnet::anciensNomsDeSauvegardes()
{
    QFETCH(bool, voisin);
    const QString adr = Dossier_->filePath(QStringLiteral("peche.adr"));
    EcrireOctets(adr, Octets(Version("peche.adr 0")));
    if (voisin)
        EcrireOctets(Dossier_->filePath(QStringLiteral("peche.bak")), Octets(Version("peche.bak 0")));
    const QString sauvegardes = SauvegardesCarnet::Dossier(adr);
    QVERIFY(QDir().mkpath(sauvegardes));
    for (int n = 1; n <= 10; ++n)
        EcrireOctets(sauvegardes + QStringLiteral("/peche-%1-2026-01-01-000000.adr").arg(n, 6, 10, QLatin1Char('0')),
                     "ancienne");

    Enregistrer(adr, 2);
    const QList<SauvegardesCarnet::TSauvegarde> liste = SauvegardesCarnet::Lister(adr);
    int anciennes = 0;
    for (const SauvegardesCarnet::TSauvegarde &sauvegarde : liste) {
        const bool ancienne = QFileInfo(sauvegarde.Chemin).fileName().startsWith(u"peche-");
        anciennes += ancienne;
        QCOMPARE(sauvegarde.CarnetInconnu, ancienne && voisin);
    }
    // New numbers follow the old ones, whose pruning is the owner's alone.
    QCOMPARE(liste.first().Numero, QStringLiteral("12"));
    QCOMPARE(anciennes, voisin ? 10 : 8);
    QCOMPARE(liste.size(), voisin ? 12 : SauvegardesCarnet::NombreGardees);
    if (voisin)
        QCOMPARE(SauvegardesCarnet::Lister(Dossier_->filePath(QStringLiteral("peche.bak"))).size(), 10);
}

// A second path to one logbook leads to the same lock, the same backups,
// the same recovery copy and the same memory of it.
void TestIdentiteCarnet::deuxCheminsUnCarnet_data()
{
    QTest::addColumn<QString>("lien");   // made as a link to the folder "vrai" when not empty
    QTest::addColumn<QString>("second"); // the second path, under the temporary folder
    QTest::newRow("lien vers le dossier") << "lien" << "lien/peche.adr";
    QTest::newRow("lien relatif vers le dossier") << "autre/lien" << "autre/lien/peche.adr";
    QTest::newRow("lien vers le fichier") << "lien.adr" << "lien.adr";
    QTest::newRow("point et point-point") << "" << "vrai/./../vrai/peche.adr";
}

void TestIdentiteCarnet::deuxCheminsUnCarnet()
{
    QFETCH(QString, lien);
    QFETCH(QString, second);
    const QString vrai = Dossier_->filePath(QStringLiteral("vrai/peche.adr"));
    QVERIFY(QDir().mkpath(Dossier_->filePath(QStringLiteral("vrai"))));
    QVERIFY(QDir().mkpath(Dossier_->filePath(QStringLiteral("autre"))));
    EcrireOctets(vrai, Octets(Version("vrai 0")));
    if (lien == u"lien")
        Lier(Dossier_->filePath(QStringLiteral("vrai")), Dossier_->filePath(lien));
    else if (lien == u"autre/lien")
        Lier(QStringLiteral("../vrai"), Dossier_->filePath(lien));
    else if (!lien.isEmpty())
        Lier(vrai, Dossier_->filePath(lien));
    const QString autre = Dossier_->filePath(second);

    QCOMPARE(TVerrouCarnet::CheminVerrou(autre), TVerrouCarnet::CheminVerrou(vrai));
    Enregistrer(autre, 1);
    QCOMPARE(LireOctets(vrai), Octets(Version(QFileInfo(autre).fileName().toUtf8() + " 1")));
    QCOMPARE(SauvegardesCarnet::Lister(vrai).size(), 1);
    QCOMPARE(SauvegardesCarnet::Lister(autre).size(), 1);

    const QString copie = CopieSecours::Ecrire(autre, Version("tapé"), {}, {});
    QVERIFY(!copie.isEmpty());
    QCOMPARE(CopieSecours::Lister(vrai).size(), 1);
    QCOMPARE(CopieSecours::Lister(vrai)[0].Chemin, copie);

    TraceCarnets::Charger(autre);
    QVERIFY(QFile::remove(vrai));
    QVERIFY_THROWS_EXCEPTION(ECarnetIntrouvable, TraceCarnets::Charger(vrai));
}

// A logbook on a drive reached through a link: unplugged, the mount point
// is empty, and its keys must still be the ones it has when plugged in.
void TestIdentiteCarnet::lienVersDisqueAbsentGardeSaCle()
{
    const QString pointDeMontage = Dossier_->filePath(QStringLiteral("media/cle"));
    QVERIFY(QDir().mkpath(pointDeMontage));
    Lier(pointDeMontage + QStringLiteral("/gravolin"), Dossier_->filePath(QStringLiteral("carnets")));
    const QString carnet = Dossier_->filePath(QStringLiteral("carnets/peche.adr"));
    const TIdentiteCarnet debranche(carnet);
    const QString verrouDebranche = TVerrouCarnet::CheminVerrou(carnet);
    const QString secoursDebranche = CopieSecours::Ecrire(carnet, Version("tapé"), {}, {});

    QVERIFY(QDir().mkpath(pointDeMontage + QStringLiteral("/gravolin")));
    EcrireOctets(carnet, Octets(Version("branché")));
    QCOMPARE(TIdentiteCarnet(carnet), debranche);
    QCOMPARE(TVerrouCarnet::CheminVerrou(carnet), verrouDebranche);
    QCOMPARE(verrouDebranche, pointDeMontage + QStringLiteral("/gravolin/.peche.adr.lock"));
    QCOMPARE(CopieSecours::Lister(carnet).size(), 1);
    QCOMPARE(CopieSecours::Lister(carnet)[0].Chemin, secoursDebranche);
}

QTEST_GUILESS_MAIN(TestIdentiteCarnet)
#include "TestIdentiteCarnet.moc"
