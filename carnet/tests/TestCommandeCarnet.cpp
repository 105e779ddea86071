// gravolin-carnet run as a user runs it: arguments, exit status, standard
// output and standard error. Every run names its logbook or a scratch data
// folder, so the machine's own logbook is never touched.

#include "SupportOctets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TResultat {
    int Statut = -1;
    QString Sortie;
    QString Erreurs;
};

TResultat Lancer(const QStringList &arguments, const QString &donnees, const QString &fichierSortie = {})
{
    QProcess processus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("XDG_DATA_HOME", donnees);
    processus.setProcessEnvironment(environnement);
    processus.setWorkingDirectory(donnees);
    if (!fichierSortie.isEmpty())
        processus.setStandardOutputFile(fichierSortie);
    processus.start(GRAVOLIN_CARNET, arguments);
    if (!processus.waitForFinished(30000) || processus.exitStatus() != QProcess::NormalExit)
        return {};
    return {processus.exitCode(), QString::fromUtf8(processus.readAllStandardOutput()),
            QString::fromUtf8(processus.readAllStandardError())};
}

QByteArray FicheAccentuee()
{
    return FicheBrute({"15/06/2026", "0", "Br\xe8me\r\nGardon", "\xc9tang", "Orage \x80"});
}

}

class TestCommandeCarnet : public QObject {
    Q_OBJECT

private slots:
    void aideEtVersionEnFrancais_data();
    void aideEtVersionEnFrancais();
    void erreursSurLaSortieDErreur_data();
    void erreursSurLaSortieDErreur();
    void verifierCompteEtDitSiLeCarnetSeLit_data();
    void verifierCompteEtDitSiLeCarnetSeLit();
    void carnetParDefautEstCeluiDuProgramme();
    void exportPuisImportParLaCommande();
    void exportSurUnDisquePleinEchoue();
};

void TestCommandeCarnet::aideEtVersionEnFrancais_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("attendus");
    QTest::newRow("aide") << QStringList{"--help"} << QStringList{"Utilisation", "Affiche cette aide", "exporter, importer ou verifier"};
    QTest::newRow("exporter") << QStringList{"exporter", "--help"}
                              << QStringList{"Utilisation", "--format", "--separateur", "--carnet", "--sortie"};
    QTest::newRow("importer") << QStringList{"importer", "-h"} << QStringList{"importer FICHIER.csv", "--carnet"};
    QTest::newRow("verifier") << QStringList{"verifier", "--help"} << QStringList{"Compte les fiches", "--carnet"};
    QTest::newRow("version") << QStringList{"--version"} << QStringList{"gravolin-carnet 1.0"};
    QTest::newRow("version d'une commande") << QStringList{"exporter", "--version"}
                                            << QStringList{"gravolin-carnet 1.0"};
}

void TestCommandeCarnet::aideEtVersionEnFrancais()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, attendus);
    QTemporaryDir donnees;
    const TResultat resultat = Lancer(arguments, donnees.path());
    QCOMPARE(resultat.Statut, 0);
    for (const QString &attendu : attendus)
        QVERIFY2(resultat.Sortie.contains(attendu), qPrintable(resultat.Sortie));
    QVERIFY(QDir(donnees.path()).isEmpty());
}

void TestCommandeCarnet::erreursSurLaSortieDErreur_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("option inconnue") << QStringList{"exporter", "--couleur"} << "Option inconnue";
    QTest::newRow("sans commande") << QStringList{} << "indiquez une commande";
    QTest::newRow("commande inconnue") << QStringList{"ranger"} << "commande inconnue « ranger »";
    QTest::newRow("format inconnu") << QStringList{"exporter", "--format", "xml"} << "format inconnu « xml »";
    QTest::newRow("séparateur refusé") << QStringList{"exporter", "--separateur", "|"} << "séparateur « | » refusé";
    QTest::newRow("importer sans fichier") << QStringList{"importer"} << "un seul fichier CSV";
    QTest::newRow("fichier CSV absent") << QStringList{"importer", "absent.csv"} << "lecture de absent.csv impossible";
    QTest::newRow("carnet absent") << QStringList{"exporter"} << "aucun carnet à";
    QTest::newRow("sortie sur le carnet") << QStringList{"exporter", "--carnet", "c.adr", "--sortie", "./c.adr"}
                                          << "c.adr est le carnet lui-même";
}

void TestCommandeCarnet::erreursSurLaSortieDErreur()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir donnees;
    const TResultat resultat = Lancer(arguments, donnees.path());
    QVERIFY(resultat.Statut > 0);
    QVERIFY2(resultat.Erreurs.contains(message), qPrintable(resultat.Erreurs));
    QCOMPARE(resultat.Sortie, QString());
}

void TestCommandeCarnet::verifierCompteEtDitSiLeCarnetSeLit_data()
{
    const QByteArray pleine = FicheAccentuee();
    const QByteArray vide = FicheBrute({"", "", "", "", ""}, "restes");
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<bool>("dossier");
    QTest::addColumn<int>("statut");
    QTest::addColumn<QStringList>("lignes");
    QTest::newRow("bon") << pleine + vide + pleine << false << 0
                         << QStringList{"Fiches : 3", "Fiches vides : 1",
                                        "Octets après la dernière fiche entière : 0", "Lisible : oui"};
    QTest::newRow("fiche incomplète au bout") << pleine + vide + pleine.left(100) << false << 0
                                              << QStringList{"Fiches : 2", "Fiches vides : 1",
                                                             "Octets après la dernière fiche entière : 100"};
    QTest::newRow("illisible") << QByteArray() << true << 1 << QStringList{"Lisible : non"};
}

void TestCommandeCarnet::verifierCompteEtDitSiLeCarnetSeLit()
{
    QFETCH(QByteArray, octets);
    QFETCH(bool, dossier);
    QFETCH(int, statut);
    QFETCH(QStringList, lignes);
    QTemporaryDir donnees;
    const QString chemin = donnees.filePath("peche.adr");
    // A folder in the logbook's place cannot be read, even by root.
    if (dossier)
        QVERIFY(QDir().mkpath(chemin));
    else
        EcrireOctets(chemin, octets);

    const TResultat resultat = Lancer({"verifier", "--carnet", chemin}, donnees.path());
    QCOMPARE(resultat.Statut, statut);
    for (const QString &ligne : lignes)
        QVERIFY2(resultat.Sortie.split('\n').contains(ligne), qPrintable(resultat.Sortie));
    QCOMPARE(resultat.Erreurs.isEmpty(), statut == 0);
    if (!dossier)
        QCOMPARE(LireOctets(chemin), octets);
}

void TestCommandeCarnet::carnetParDefautEstCeluiDuProgramme()
{
    QTemporaryDir donnees;
    const QString chemin = donnees.filePath("gravolin/peche.adr");
    QVERIFY(QDir().mkpath(donnees.filePath("gravolin")));
    EcrireOctets(chemin, FicheAccentuee());

    const TResultat bilan = Lancer({"verifier"}, donnees.path());
    QCOMPARE(bilan.Statut, 0);
    QVERIFY2(bilan.Sortie.contains("Carnet : " + chemin) && bilan.Sortie.contains("Fiches : 1"),
             qPrintable(bilan.Sortie));
    const TResultat export_ = Lancer({"exporter"}, donnees.path());
    QCOMPARE(export_.Statut, 0);
    QVERIFY(export_.Sortie.contains(u"Brème\r\nGardon\",Étang,Orage €"));
}

void TestCommandeCarnet::exportPuisImportParLaCommande()
{
    QTemporaryDir donnees;
    const QString source = donnees.filePath("source.adr");
    const QString copie = donnees.filePath("copie.adr");
    const QString csv = donnees.filePath("carnet.csv");
    EcrireOctets(source, FicheAccentuee() + FicheBrute({"", "x", "", "", "y"}));

    QCOMPARE(Lancer({"exporter", "--separateur", ";", "--carnet", source, "--sortie", csv}, donnees.path()).Statut, 0);
    QVERIFY(LireOctets(csv).startsWith("\xef\xbb\xbf" "Date;Taux d'alcool;"));
    const TResultat import = Lancer({"importer", csv, "--carnet", copie}, donnees.path());
    QCOMPARE(import.Statut, 0);
    QVERIFY2(import.Sortie.contains("2 fiche(s) ajoutée(s)"), qPrintable(import.Sortie));
    QCOMPARE(LireOctets(copie), LireOctets(source));

    const TResultat json = Lancer({"exporter", "--format", "json", "--carnet", copie}, donnees.path());
    QCOMPARE(json.Statut, 0);
    const QJsonArray tableau = QJsonDocument::fromJson(json.Sortie.toUtf8()).array();
    QCOMPARE(tableau.size(), 2);
    QCOMPARE(tableau[0][u"Résultats"].toString(), u"Brème\r\nGardon");
    QCOMPARE(tableau[0][u"Météo"].toString(), u"Orage €");
}

void TestCommandeCarnet::exportSurUnDisquePleinEchoue()
{
    if (!QFile::exists("/dev/full"))
        QSKIP("pas de /dev/full sur ce système");
    QTemporaryDir donnees;
    const QString chemin = donnees.filePath("peche.adr");
    EcrireOctets(chemin, FicheAccentuee());
    const TResultat resultat = Lancer({"exporter", "--carnet", chemin}, donnees.path(), "/dev/full");
    QCOMPARE(resultat.Statut, 1);
    QVERIFY2(resultat.Erreurs.contains("écriture sur la sortie standard impossible"), qPrintable(resultat.Erreurs));
}

QTEST_GUILESS_MAIN(TestCommandeCarnet)
#include "TestCommandeCarnet.moc"
