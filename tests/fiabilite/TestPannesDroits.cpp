// Permission refusals, made real as root by running the logbook as an
// unprivileged user: the user reads "File access denied", the old logbook
// stays as it was, and the save works once the permission is given back.

#include "PannesCommunes.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

class TestPannesDroits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sauvegardeRefusee_data();
    void sauvegardeRefusee();
    void fichierIllisible();
};

namespace {

const QString Refuse = QStringLiteral("File access denied");

void ExigerVide(const QString &ecart, const char *etape)
{
    Exiger(ecart.isEmpty(), QLatin1String(etape) + QStringLiteral(": ") + ecart);
}

void ExigerMessage(const QString &obtenu, const QString &attendu, const char *etape)
{
    Exiger(obtenu == attendu, QStringLiteral("%1: message \"%2\" instead of \"%3\"").arg(QLatin1String(etape), obtenu, attendu));
}

void Droits(const QString &chemin, mode_t mode)
{
    Exiger(::chmod(QFile::encodeName(chemin).constData(), mode) == 0, QStringLiteral("chmod ") + chemin);
}

// Where the refusal comes from.
enum class Refus { FichierEnLectureSeule, DossierEnLectureSeule, DossierParentEnLectureSeule };

}

void TestPannesDroits::initTestCase()
{
    // As root the refusals below would not happen: the logbook must run
    // as someone else.
    if (EstRoot())
        QCOMPARE(ExecuterSansPrivileges([] { Exiger(::geteuid() != 0, QStringLiteral("still root")); }), QString());
}

void TestPannesDroits::sauvegardeRefusee_data()
{
    QTest::addColumn<Refus>("refus");
    QTest::newRow("fichier en lecture seule") << Refus::FichierEnLectureSeule;
    QTest::newRow("dossier en lecture seule") << Refus::DossierEnLectureSeule;
    QTest::newRow("dossier parent en lecture seule") << Refus::DossierParentEnLectureSeule;
}

void TestPannesDroits::sauvegardeRefusee()
{
    QFETCH(Refus, refus);
    TDossierSansPrivileges racine;
    QVERIFY(racine.EstValide());
    // In the last case the logbook's folder does not exist yet and its
    // parent cannot take it.
    const QString dossier = racine.Chemin(QStringLiteral("gravolin"));
    const QString chemin = dossier + QStringLiteral("/peche.adr");
    const bool existe = refus != Refus::DossierParentEnLectureSeule;
    const QByteArray ancien = CarnetDeDepart();
    if (existe) {
        QVERIFY(QDir().mkpath(dossier));
        EcrireOctets(chemin, ancien);
        DonnerAuSansPrivileges(dossier);
        DonnerAuSansPrivileges(chemin);
    }
    // The remembered logbooks in a state folder of the user's own: one it
    // could not write would ask about the new logbook, as it should.
    const QString etat = racine.Chemin(QStringLiteral("etat"));
    QVERIFY(QDir().mkpath(etat));
    DonnerAuSansPrivileges(etat);
    const QByteArray etatAvant = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(etat));
    const auto remettre = qScopeGuard([&etatAvant] { qputenv("XDG_STATE_HOME", etatAvant); });
    const QString bloque = refus == Refus::FichierEnLectureSeule ? chemin
                         : refus == Refus::DossierEnLectureSeule ? dossier
                                                                 : racine.Chemin();
    const mode_t libre = refus == Refus::FichierEnLectureSeule ? 0644 : 0755;
    Droits(bloque, refus == Refus::FichierEnLectureSeule ? 0444 : 0555);

    const int avant = existe ? 3 : 1;
    const QString raison = ExecuterSansPrivileges([&] {
        TCarnetFactice carnet(chemin);
        // A file that cannot be written is still shown whole.
        ExigerMessage(MessageErreur([&] { carnet.Table.ChargerFiches(); }), QString(), "load");
        Exiger(carnet.Table.NbFiches() == avant, QStringLiteral("entries lost by the load"));
        AjouterFiches(carnet, 1);
        const QStringList affiches = carnet.Vue.Textes();

        // Pressing again meets the same refusal and changes nothing more.
        for (const char *etape : {"save", "second save"}) {
            ExigerMessage(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), Refuse, etape);
            if (existe)
                ExigerVide(Ecart(chemin, ancien), "old file after the refusal");
            else
                Exiger(!QFileInfo::exists(dossier), QStringLiteral("the refused save made its folder"));
            Exiger(Temporaires(dossier).isEmpty(), QStringLiteral("temporary file left"));
            Exiger(DescripteursOuvertsSur(racine.Chemin()) == 0, QStringLiteral("a descriptor stayed open"));
            Exiger(carnet.Table.NbFiches() == avant + 1 && carnet.Vue.Textes() == affiches,
                   QStringLiteral("the table changed"));
        }

        Droits(bloque, libre);
        ExigerMessage(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString(), "retry");
        ExigerVide(Ecart(chemin, OctetsTable(carnet.Table)), "file after the retry");
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    QCOMPARE(EcartAuChargement(chemin, avant + 1, avant + 1), QString());
}

void TestPannesDroits::fichierIllisible()
{
    TDossierSansPrivileges dossier;
    QVERIFY(dossier.EstValide());
    const QString chemin = dossier.Chemin(QStringLiteral("peche.adr"));
    PoserCarnetSansPrivileges(chemin);
    const QByteArray ancien = CarnetDeDepart();
    Droits(chemin, 0200);

    const QString raison = ExecuterSansPrivileges([&] {
        TCarnetFactice carnet(chemin);
        ExigerMessage(MessageErreur([&] { carnet.Table.ChargerFiches(); }), Refuse, "load");
        Exiger(carnet.Table.NbFiches() == 0 && carnet.Vue.Textes() == TextesVides()
                   && !carnet.Vue.Nom.SaisiePermise,
               QStringLiteral("the failed load does not leave empty, locked fields"));
        // Whatever reaches the fields here, the logbook they never saw
        // must not be replaced by it.
        carnet.Vue.Saisir(TextesNouvelleFiche(1));
        ExigerMessage(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString(), "save");
        Droits(chemin, 0644);
        ExigerVide(Ecart(chemin, ancien), "old file after the save");
        ExigerMessage(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString(),
                      "save once readable but not yet read");
        ExigerVide(Ecart(chemin, ancien), "old file after the second refusal");

        ExigerMessage(MessageErreur([&] { carnet.Table.ChargerFiches(); }), QString(), "load once readable");
        Exiger(carnet.Table.NbFiches() == 3, QStringLiteral("the reload did not find the 3 entries"));
        AjouterFiches(carnet, 1);
        ExigerMessage(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString(), "retry");
        ExigerVide(Ecart(chemin, OctetsTable(carnet.Table)), "file after the retry");
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    QCOMPARE(EcartAuChargement(chemin, 4, 4), QString());
}

QTEST_GUILESS_MAIN(TestPannesDroits)
#include "TestPannesDroits.moc"
