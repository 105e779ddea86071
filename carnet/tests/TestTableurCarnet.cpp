// The round trip an angler makes: export, open in LibreOffice Calc with its
// Text Import dialog's defaults (comma, semicolon and tab ticked, French, no
// special numbers, no formulas), save back as CSV, replace the logbook with
// it. Skipped where LibreOffice is not installed.

#include "SupportOctets.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TResultat {
    int Statut = -1;
    QString Sortie;
    QString Erreurs;
};

TResultat Lancer(const QString &programme, const QStringList &arguments, const QString &dossier, int delai)
{
    QProcess processus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("XDG_DATA_HOME", dossier);
    environnement.insert("XDG_STATE_HOME", dossier + "/etat");
    environnement.insert("HOME", dossier);
    // A French angler's session: Calc reads and writes decimal commas.
    environnement.insert("LC_ALL", "fr_FR.UTF-8");
    environnement.insert("LANG", "fr_FR.UTF-8");
    processus.setProcessEnvironment(environnement);
    processus.setWorkingDirectory(dossier);
    processus.setStandardInputFile(QProcess::nullDevice());
    processus.start(programme, arguments);
    if (!processus.waitForFinished(delai)) {
        processus.kill();
        processus.waitForFinished(5000);
        return {-1, {}, QStringLiteral("%1 n'a pas fini dans les %2 s").arg(programme).arg(delai / 1000)};
    }
    return {processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1,
            QString::fromUtf8(processus.readAllStandardOutput()), QString::fromUtf8(processus.readAllStandardError())};
}

QByteArray Texte(const QByteArray &carnet, int fiche, int champ)
{
    const QByteArray brut = carnet.mid(fiche * 1280 + champ * 256, 256);
    return brut.mid(1, static_cast<unsigned char>(brut[0]));
}

}

class TestTableurCarnet : public QObject {
    Q_OBJECT

private slots:
    void allerRetourParLibreOffice();
};

void TestTableurCarnet::allerRetourParLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) n'est pas installé : paquet libreoffice-calc-nogui");
    QTemporaryDir dossier;
    const QString carnet = dossier.filePath("peche.adr");
    const QByteArray avant =
        FicheBrute({"12/06/2026", "0,4 g/l", "3 truites\r\nune \"belle\" carpe\r\n\r\nrel\xe2" "ch\xe9" "es", "Lac; Annecy",
                    "Ensoleill\xe9, 25 \xb0" "C"})
        + FicheBrute({"13/06/2026", "0,5", "rien\tdu tout", "\xc9tang \"du Moulin\"", "Pluie\tfine"})
        + FicheBrute({"14/06/2026", "", "", "", ""})
        + FicheBrute({"15/06", "z\xe9ro", "=1+1", "C\xf4te d'Azur, \xe0 l'est", "\x80 \x9c" "uvre \xab vent \xbb"});
    EcrireOctets(carnet, avant);

    const TResultat export_ =
        Lancer(GRAVOLIN_CARNET, {"exporter", "--carnet", carnet, "--sortie", "export.csv"}, dossier.path(), 30000);
    QVERIFY2(export_.Statut == 0, qPrintable(export_.Erreurs));

    const TResultat calc = Lancer(
        soffice,
        {"-env:UserInstallation=file://" + dossier.filePath("profil-libreoffice"), "--headless", "--norestore",
         "--infilter=Text - txt - csv (StarCalc):44/59/9,34,76,1,,1036,false,false,true,false,false,0,false",
         "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1,,1036,false,true,true", "--outdir", "calc",
         "export.csv"},
        dossier.path(), 180000);
    QVERIFY2(calc.Statut == 0 && QFile::exists(dossier.filePath("calc/export.csv")),
             qPrintable(calc.Sortie + calc.Erreurs));
    // What Calc saved is its own file: not a copy of ours.
    QVERIFY(LireOctets(dossier.filePath("calc/export.csv")) != LireOctets(dossier.filePath("export.csv")));

    const TResultat import =
        Lancer(GRAVOLIN_CARNET, {"importer", "calc/export.csv", "--carnet", carnet, "--remplacer", "--oui"},
               dossier.path(), 30000);
    QVERIFY2(import.Statut == 0, qPrintable(import.Erreurs));
    const QByteArray apres = LireOctets(carnet);
    QCOMPARE(apres.size(), avant.size());
    for (int fiche = 0; fiche < avant.size() / 1280; ++fiche)
        for (int champ = 0; champ < 5; ++champ)
            QCOMPARE(Texte(apres, fiche, champ), Texte(avant, fiche, champ));
    QVERIFY2(import.Sortie.contains("rien à remplacer"), qPrintable(import.Sortie));
}

QTEST_GUILESS_MAIN(TestTableurCarnet)
#include "TestTableurCarnet.moc"
