// The open logbook the window and the command share: one lock whatever path
// leads to it, and saves that never replace a version they did not load.

#include "CarnetOuvert.h"
#include "ECarnetModifie.h"
#include "SauvegardesCarnet.h"
#include "SupportOctets.h"
#include "SupportTientVerrou.h"
#include "SupportVueFiche.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <unistd.h>

namespace {

QByteArray Octets(std::span<const TFiche> fiches)
{
    return QByteArray(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size_bytes()));
}

// Three entries, other bytes than FichesMotif(3)'s.
std::vector<TFiche> Autres()
{
    const std::vector<TFiche> motif = FichesMotif(4);
    return {motif.begin() + 1, motif.end()};
}

// What tient_verrou says of the lock of carnet, taken from another process.
QByteArray VuDAilleurs(const QString &carnet)
{
    QProcess autre;
    const QByteArray reponse = LancerTientVerrou(autre, carnet);
    ArreterTientVerrou(autre);
    return reponse;
}

}

class TestCarnetOuvert : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deuxCheminsUnVerrou_data();
    void deuxCheminsUnVerrou();
    void jamaisParDessusUneAutreVersion_data();
    void jamaisParDessusUneAutreVersion();
    void chargementRateGardeLaVersionChargee();

private:
    std::optional<QTemporaryDir> Dossier_;
    QString Chemin_;
    QString Etat_;
};

void TestCarnetOuvert::init()
{
    Dossier_.emplace();
    QVERIFY(Dossier_->isValid());
    QVERIFY(QDir().mkpath(Dossier_->filePath(QStringLiteral("vrai"))));
    Chemin_ = Dossier_->filePath(QStringLiteral("vrai/peche.adr"));
    Etat_ = qEnvironmentVariable("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(Dossier_->filePath(QStringLiteral("etat"))));
}

void TestCarnetOuvert::cleanup()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(Etat_));
    Dossier_.reset();
}

void TestCarnetOuvert::deuxCheminsUnVerrou_data()
{
    QTest::addColumn<QString>("lien");   // a link to the folder "vrai", or to the logbook
    QTest::addColumn<QString>("second"); // the path the object is given
    QTest::newRow("lien vers le dossier") << "lien" << "lien/peche.adr";
    QTest::newRow("lien vers le fichier") << "lien.adr" << "lien.adr";
}

// Opened through a link, the logbook is held against any copy that opens
// it by its real path, and given back to it on close.
void TestCarnetOuvert::deuxCheminsUnVerrou()
{
    QFETCH(QString, lien);
    QFETCH(QString, second);
    EcrireOctets(Chemin_, Octets(FichesMotif(1)));
    const QString cible = lien.endsWith(u".adr") ? Chemin_ : QFileInfo(Chemin_).path();
    QCOMPARE(::symlink(QFile::encodeName(cible).constData(), QFile::encodeName(Dossier_->filePath(lien)).constData()),
             0);
    TCarnetOuvert parLeLien(Dossier_->filePath(second));
    QCOMPARE(parLeLien.Identite(), TCarnetOuvert(Chemin_).Identite());

    QCOMPARE(parLeLien.Verrou().Prendre(), TVerrouCarnet::Pris);
    QCOMPARE(VuDAilleurs(Chemin_), QByteArray("deja"));
    parLeLien.Fermer();
    QCOMPARE(VuDAilleurs(Chemin_), QByteArray("pris"));
}

void TestCarnetOuvert::jamaisParDessusUneAutreVersion_data()
{
    QTest::addColumn<QString>("changement"); // what another program did after the load
    QTest::addColumn<bool>("garder");        // the version kept first, as a command that replaces it does
    for (const char *changement : {"renommé par-dessus", "réécrit plus long", "supprimé"})
        for (const bool garder : {false, true})
            QTest::addRow("%s%s", changement, garder ? ", version gardée" : "") << QString::fromUtf8(changement)
                                                                                 << garder;
}

// Another program's version is never saved over unasked, and no backup of
// the version loaded is left behind; once the user chose to replace it,
// it is kept, and the next save checks against what was written.
void TestCarnetOuvert::jamaisParDessusUneAutreVersion()
{
    QFETCH(QString, changement);
    QFETCH(bool, garder);
    EcrireOctets(Chemin_, Octets(FichesMotif(3)));
    TCarnetOuvert carnet(Chemin_);
    FichierFiches::TCarnetLu lu = carnet.Lire(TraceCarnets::TSiAbsent::Refuser);
    carnet.Adopter(lu);
    carnet.PrendreCondensat(lu.Fiches);
    const QString gardee = garder ? carnet.GarderVersionActuelle().Chemin : QString();
    QCOMPARE(QFileInfo::exists(gardee), garder);

    QByteArray sienne;
    if (changement == u"renommé par-dessus") {
        sienne = Octets(Autres());
        EcrireOctets(Chemin_ + QStringLiteral(".neuf"), sienne);
        QCOMPARE(::rename(QFile::encodeName(Chemin_ + QStringLiteral(".neuf")).constData(),
                          QFile::encodeName(Chemin_).constData()),
                 0);
    } else if (changement == u"réécrit plus long") {
        sienne = Octets(FichesMotif(5));
        EcrireOctets(Chemin_, sienne);
    } else {
        QVERIFY(QFile::remove(Chemin_));
    }
    const std::vector<TFiche> miennes = FichesMotif(4);
    if (garder)
        QVERIFY_THROWS_EXCEPTION(ECarnetModifie,
                                 carnet.Enregistrer([&](const FichierFiches::TEcrireFiches &ecrire) { ecrire(miennes); },
                                                    carnet.Reste()));
    else
        QVERIFY_THROWS_EXCEPTION(ECarnetModifie, carnet.Enregistrer(miennes));
    QCOMPARE(QFileInfo::exists(Chemin_), !sienne.isEmpty());
    if (!sienne.isEmpty())
        QCOMPARE(LireOctets(Chemin_), sienne);
    QVERIFY(SauvegardesCarnet::Lister(Chemin_).isEmpty());

    carnet.Remplacer(miennes);
    QCOMPARE(LireOctets(Chemin_), Octets(miennes));
    const QList<SauvegardesCarnet::TSauvegarde> sauvegardes = SauvegardesCarnet::Lister(Chemin_);
    QCOMPARE(sauvegardes.size(), sienne.isEmpty() ? 0 : 1);
    if (!sienne.isEmpty())
        QCOMPARE(LireOctets(sauvegardes.front().Chemin), sienne);
    carnet.Enregistrer(FichesMotif(1));
    QCOMPARE(LireOctets(Chemin_), Octets(FichesMotif(1)));
}

// A load that read another program's version but could not show it leaves
// the table with the entries of the version loaded before: their save must
// still be checked against that version, never made over the new one.
void TestCarnetOuvert::chargementRateGardeLaVersionChargee()
{
    EcrireOctets(Chemin_, Octets(FichesMotif(3)));
    TCarnetFactice carnet(Chemin_);
    carnet.Table.ChargerFiches();
    carnet.Vue.Saisir({"saisi", "", "", "", ""});
    carnet.Table.MemoriserFiche();
    QVERIFY(carnet.Table.Modifie());
    const QByteArray sienne = Octets(FichesMotif(2));
    EcrireOctets(Chemin_, sienne);
    carnet.Vue.Adresse.PanneAEcriture = carnet.Vue.Adresse.Ecritures + 1;

    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, carnet.Table.ChargerFiches());
    QCOMPARE(carnet.Table.NbFiches(), 3);
    QVERIFY_THROWS_EXCEPTION(ECarnetModifie, carnet.Table.EnregistrerFiches());
    QCOMPARE(LireOctets(Chemin_), sienne);
}

QTEST_GUILESS_MAIN(TestCarnetOuvert)
#include "TestCarnetOuvert.moc"
