// The round trips an angler makes: export, open in LibreOffice Calc (the
// CSV with its Text Import dialog's defaults: comma, semicolon and tab
// ticked, French, no special numbers, no formulas; the ODS and XLSX as they
// are), save, bring the file back. Gnumeric reads the same spreadsheet
// files. Each is skipped where its program is not installed.

#include "SupportOctets.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Statut stays -1 unless the program ended on its own, so it can't be mistaken for a success.
// Sortie and Octets hold the same bytes, Sortie decoded as UTF-8, which would damage a spreadsheet
// written to standard output; such output is to be checked through Octets.
struct TResultat {
    int Statut = -1;
    QString Sortie;
    QString Erreurs;
    QByteArray Octets; // the standard output as written
};

// Runs programme to its end inside dossier, with delai in milliseconds. A non-empty chemins
// replaces the PATH the child sees. Relative file names in arguments are resolved in dossier,
// which lets the tests pass names such as "peche.adr" alone.
TResultat Lancer(const QString &programme, const QStringList &arguments, const QString &dossier, int delai,
                 const QString &chemins = {})
{
    QProcess processus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    if (!chemins.isEmpty())
        environnement.insert("PATH", chemins);
    // The configuration, data, state and home folders all lead into the test's own folder, so a
    // run neither reads nor changes the settings of whoever runs the tests. HOME being dossier is
    // also what puts "Documents" and the fake xdg-open's "ouverts" there.
    environnement.insert("XDG_CONFIG_HOME", dossier + "/config");
    environnement.insert("XDG_DATA_HOME", dossier);
    environnement.insert("XDG_STATE_HOME", dossier + "/etat");
    environnement.insert("HOME", dossier);
    // A French angler's session: Calc reads and writes decimal commas.
    environnement.insert("LC_ALL", "fr_FR.UTF-8");
    environnement.insert("LANG", "fr_FR.UTF-8");
    processus.setProcessEnvironment(environnement);
    processus.setWorkingDirectory(dossier);
    // With the null device as input, a program that asks a question reads an end of file at once
    // instead of waiting for the whole delay.
    processus.setStandardInputFile(QProcess::nullDevice());
    processus.start(programme, arguments);
    // waitForFinished is also false when the program could not be started, so a missing program
    // ends here too, with Statut -1.
    if (!processus.waitForFinished(delai)) {
        // The second wait lets the killed process be collected before the QProcess is destroyed at
        // the end of the function.
        processus.kill();
        processus.waitForFinished(5000);
        return {-1, {}, QStringLiteral("%1 n'a pas fini dans les %2 s").arg(programme).arg(delai / 1000), {}};
    }
    const QByteArray sortie = processus.readAllStandardOutput();
    // exitCode means something only after a normal exit. A crash is turned into -1, so that tests
    // comparing Statut with 0 or 1 fail on it.
    return {processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1, QString::fromUtf8(sortie),
            QString::fromUtf8(processus.readAllStandardError()), sortie};
}

// Texts that a spreadsheet's defaults would turn into numbers, dates,
// formulas or logical values, the characters of French text, a memo of two
// lines and an empty entry last, which Calc drops from a CSV.
QByteArray CarnetPiege()
{
    // Each entry is five fields of 256 bytes, one for the length and up to 255 of text, so the 255
    // digits fill a field to its limit. The text is in Windows-1252: \x9c is œ, \x80 the euro
    // sign. Literals are cut after some escapes because a hexadecimal escape takes in every
    // hexadecimal digit that follows: "\xea" joined to "che" would read the c as part of the code.
    return FicheBrute({"007", "1e5", "0,50", "12/05/2024", "=1+1"})
        + FicheBrute({"TRUE", QByteArray(255, '1'),
                      "d\xe9j\xe0 p\xea" "che\r\n\x9c" "uvre \x80 \xab grosse \xbb l\x92" "anguille", "  deux  ", "\t"})
        + FicheBrute({"", "", "", "", ""});
}

QString Soffice()
{
    // findExecutable gives an empty string when the program is not on the PATH; the tests turn
    // that into a skip rather than a failure.
    return QStandardPaths::findExecutable("soffice");
}

// The trap logbook in dossier, exported to exporte; false, said, on failure.
bool Exporter(const QTemporaryDir &dossier, const QString &exporte)
{
    // The logbook is written first under the fixed name peche.adr, so a test has one line to write
    // to get both the logbook and its export. exporte is relative to dossier, and its extension
    // picks the format.
    EcrireOctets(dossier.filePath("peche.adr"), CarnetPiege());
    const TResultat sortie = Lancer(GRAVOLIN_CARNET, {"exporter", "--carnet", "peche.adr", "--sortie", exporte}, dossier.path(), 30000);
    // The caller's QVERIFY would show only that this returned false, so the command's own message
    // is printed here.
    if (sortie.Statut != 0)
        qWarning("%s", qPrintable(sortie.Erreurs));
    return sortie.Statut == 0;
}

// A folder of programs where xdg-open only writes down what it was asked to
// open, in ouverts, beside the user's home.
QString FauxXdgOpen(const QTemporaryDir &dossier)
{
    QDir().mkpath(dossier.filePath("bin"));
    // The script appends one line for each call, so Ouverts can count the calls and check their
    // order.
    EcrireOctets(dossier.filePath("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$HOME/ouverts\"\n");
    // Without the execute permission a search of the PATH would pass over the script.
    QFile::setPermissions(dossier.filePath("bin/xdg-open"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The fake's folder comes first, ahead of any real xdg-open in /usr/bin.
    return dossier.filePath("bin") + ":/usr/bin:/bin";
}

// Gives the permission bits without the file type, as in 0600. A file that can't be examined gives
// 0, which differs from the rights the tests expect, so a missing file fails their comparison.
unsigned Droits(const QString &chemin)
{
    struct stat etat {};
    return ::stat(QFile::encodeName(chemin).constData(), &etat) == 0 ? etat.st_mode & 07777u : 0u;
}

// What the fake xdg-open was given, once it has run on its own.
QStringList Ouverts(const QTemporaryDir &dossier, qsizetype attendus)
{
    // Reads the file again up to 100 times, 100 ms apart, about ten seconds in all, and stops as
    // soon as attendus lines are there. After that delay it returns what it has, so the caller's
    // comparison shows which path is missing.
    QStringList ouverts;
    for (int essai = 0; essai < 100; ++essai) {
        QFile fichier(dossier.filePath("ouverts"));
        if (fichier.open(QIODevice::ReadOnly))
            ouverts = QString::fromUtf8(fichier.readAll()).split(u'\n', Qt::SkipEmptyParts);
        if (ouverts.size() >= attendus)
            break;
        QThread::msleep(100);
    }
    return ouverts;
}

// Gives the text of one field, without the bytes that follow it up to 256. Entries and fields
// count from 0: entry 1, field 2 starts at 1280 + 512 = 1792. The logbook must be long enough to
// hold the entry, since the length byte is read without a check.
QByteArray Texte(const QByteArray &carnet, int fiche, int champ)
{
    const QByteArray brut = carnet.mid(fiche * 1280 + champ * 256, 256);
    // The length goes through unsigned char because one above 127 would turn negative where char
    // is signed.
    return brut.mid(1, static_cast<unsigned char>(brut[0]));
}

}

class TestTableurCarnet : public QObject {
    Q_OBJECT

private slots:
    void allerRetourParLibreOffice();
    void classeurEnregistreParCalc_data();
    void classeurEnregistreParCalc();
    void classeurLuParGnumeric_data();
    void classeurLuParGnumeric();
    void saisieDansCalcGardeLeTexte_data();
    void saisieDansCalcGardeLeTexte();
    void formatDeLExport_data();
    void formatDeLExport();
    void ouvrirTableurEcritUnClasseurPriveSansRienEcraser();
    void ouvrirTableurSansLecteurFinitCommeCat();
    void ouvrirSauvegardesCreeLeDossierPrive();

private:
    // One LibreOffice profile for all: each new one costs a start of Calc.
    QString Profil() const { return "-env:UserInstallation=file://" + Profil_.filePath("profil"); }
    // Lives as long as the test object, so the profile that the first start of Calc fills serves
    // the later ones. The typing script takes its bare path, the soffice runs the -env form from
    // Profil.
    QTemporaryDir Profil_;
};

void TestTableurCarnet::allerRetourParLibreOffice()
{
    const QString soffice = Soffice();
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) n'est pas installé : paquet libreoffice-calc-nogui");
    QTemporaryDir dossier;
    const QString carnet = dossier.filePath("peche.adr");
    // The fields carry what can break a CSV: semicolons, commas, tabs, quotes, and a memo with an
    // empty line in it. Others are texts a spreadsheet likes to reinterpret, such as "0,5",
    // "15/06" and "=1+1".
    const QByteArray avant =
        FicheBrute({"12/06/2026", "0,4 g/l", "3 truites\r\nune \"belle\" carpe\r\n\r\nrel\xe2" "ch\xe9" "es", "Lac; Annecy",
                    "Ensoleill\xe9, 25 \xb0" "C"})
        + FicheBrute({"13/06/2026", "0,5", "rien\tdu tout", "\xc9tang \"du Moulin\"", "Pluie\tfine"})
        + FicheBrute({"14/06/2026", "", "", "", ""})
        + FicheBrute({"15/06", "z\xe9ro", "=1+1", "C\xf4te d'Azur, \xe0 l'est", "\x80 \x9c" "uvre \xab vent \xbb"});
    EcrireOctets(carnet, avant);

    const TResultat exporte =
        Lancer(GRAVOLIN_CARNET, {"exporter", "--carnet", carnet, "--sortie", "export.csv"}, dossier.path(), 30000);
    QVERIFY2(exporte.Statut == 0, qPrintable(exporte.Erreurs));

    // 44/59/9 are the character codes of comma, semicolon and tab. All three split fields on
    // opening, so a text holding one of them survives only if the export quoted it. Calc then
    // saves with the semicolon alone. The three minutes leave room for a first start on a new
    // profile.
    const TResultat calc = Lancer(
        soffice,
        {Profil(), "--headless", "--norestore",
         "--infilter=Text - txt - csv (StarCalc):44/59/9,34,76,1,,1036,false,false,true,false,false,0,false",
         "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1,,1036,false,true,true", "--outdir", "calc",
         "export.csv"},
        dossier.path(), 180000);
    // The file is looked for as well as the status, because a status of 0 alone does not prove
    // that a conversion was written.
    QVERIFY2(calc.Statut == 0 && QFile::exists(dossier.filePath("calc/export.csv")),
             qPrintable(calc.Sortie + calc.Erreurs));
    // What Calc saved is its own file: not a copy of ours.
    QVERIFY(LireOctets(dossier.filePath("calc/export.csv")) != LireOctets(dossier.filePath("export.csv")));

    // The import goes back into the same logbook, over the entries it came from. Lancer gives the
    // command no input to answer with, hence --oui.
    const TResultat import =
        Lancer(GRAVOLIN_CARNET, {"importer", "calc/export.csv", "--carnet", carnet, "--remplacer", "--oui"},
               dossier.path(), 30000);
    QVERIFY2(import.Statut == 0, qPrintable(import.Erreurs));
    const QByteArray apres = LireOctets(carnet);
    // Checked before the texts: an equal size means the same four entries, and keeps Texte within
    // the bytes of apres.
    QCOMPARE(apres.size(), avant.size());
    for (int fiche = 0; fiche < avant.size() / 1280; ++fiche)
        for (int champ = 0; champ < 5; ++champ)
            QCOMPARE(Texte(apres, fiche, champ), Texte(avant, fiche, champ));
    // The command has to reach the same conclusion by itself: after the trip through Calc no entry
    // differs from the logbook.
    QVERIFY2(import.Sortie.contains("rien à remplacer"), qPrintable(import.Sortie));
}

void TestTableurCarnet::classeurEnregistreParCalc_data()
{
    QTest::addColumn<QString>("exporte");
    QTest::addColumn<QString>("filtre");
    QTest::addColumn<QString>("enregistre");
    // The last column is where Calc puts its file: the --outdir folder, the export's base name,
    // then the extension of the filter. It must follow any change to the first two.
    QTest::newRow("ods en ods") << "carnet.ods" << "ods" << "calc/carnet.ods";
    QTest::newRow("xlsx en xlsx") << "carnet.xlsx" << "xlsx:Calc MS Excel 2007 XML" << "calc/carnet.xlsx";
    QTest::newRow("ods en xlsx") << "carnet.ods" << "xlsx:Calc MS Excel 2007 XML" << "calc/carnet.xlsx";
}

// Export, Calc opens the sheet and saves it in its own words, the import of
// that file into a new logbook gives the logbook's bytes.
void TestTableurCarnet::classeurEnregistreParCalc()
{
    QFETCH(QString, exporte);
    QFETCH(QString, filtre);
    QFETCH(QString, enregistre);
    if (Soffice().isEmpty())
        QSKIP("LibreOffice (soffice) n'est pas installé : paquet libreoffice-calc-nogui");
    QTemporaryDir dossier;
    const QByteArray avant = CarnetPiege();
    QVERIFY(Exporter(dossier, exporte));
    const TResultat calc = Lancer(Soffice(), {Profil(), "--headless", "--norestore", "--convert-to", filtre, "--outdir", "calc", exporte},
                                  dossier.path(), 180000);
    QVERIFY2(calc.Statut == 0 && QFile::exists(dossier.filePath(enregistre)), qPrintable(calc.Sortie + calc.Erreurs));
    // Different bytes show that Calc rewrote the workbook, so the import below doesn't just read
    // our own export again.
    QVERIFY(LireOctets(dossier.filePath(enregistre)) != LireOctets(dossier.filePath(exporte)));

    const TResultat import = Lancer(GRAVOLIN_CARNET, {"importer", enregistre, "--carnet", "neuf.adr"}, dossier.path(), 30000);
    QVERIFY2(import.Statut == 0, qPrintable(import.Erreurs));
    // Whole files are compared here, lengths and padding included, not just the texts. The empty
    // last entry must be there too: 3 × 1280 = 3840 bytes.
    QCOMPARE(LireOctets(dossier.filePath("neuf.adr")), avant);
    // Every value has to come back as plain text, so the import has no cell to mention.
    QVERIFY2(!import.Sortie.contains("cellule"), qPrintable(import.Sortie));
}

void TestTableurCarnet::classeurLuParGnumeric_data()
{
    QTest::addColumn<QString>("exporte");
    QTest::newRow("ods") << "carnet.ods";
    QTest::newRow("xlsx") << "carnet.xlsx";
}

// Gnumeric reads every text of the exports: its CSV of them imports back
// to the logbook's bytes.
void TestTableurCarnet::classeurLuParGnumeric()
{
    QFETCH(QString, exporte);
    const QString ssconvert = QStandardPaths::findExecutable("ssconvert");
    if (ssconvert.isEmpty())
        QSKIP("Gnumeric (ssconvert) n'est pas installé : paquet gnumeric");
    QTemporaryDir dossier;
    const QByteArray avant = CarnetPiege();
    QVERIFY(Exporter(dossier, exporte));
    // ssconvert picks CSV from the name of its second argument. The import is then given
    // Gnumeric's reading of the workbook, not the workbook itself.
    const TResultat gnumeric = Lancer(ssconvert, {exporte, "gnumeric.csv"}, dossier.path(), 120000);
    QVERIFY2(gnumeric.Statut == 0, qPrintable(gnumeric.Sortie + gnumeric.Erreurs));
    const TResultat import = Lancer(GRAVOLIN_CARNET, {"importer", "gnumeric.csv", "--carnet", "neuf.adr"}, dossier.path(), 30000);
    QVERIFY2(import.Statut == 0, qPrintable(import.Erreurs));
    // The logbook must come back whole through a CSV here, with its empty last entry and the
    // spaces around "  deux  ".
    QCOMPARE(LireOctets(dossier.filePath("neuf.adr")), avant);
}

void TestTableurCarnet::saisieDansCalcGardeLeTexte_data()
{
    QTest::addColumn<QString>("exporte");
    QTest::newRow("ods") << "carnet.ods";
    QTest::newRow("xlsx") << "carnet.xlsx";
}

// What the angler types in Calc, in a cell of an entry or of a new row,
// stays the text typed: the columns' Text format holds for both.
void TestTableurCarnet::saisieDansCalcGardeLeTexte()
{
    QFETCH(QString, exporte);
    if (Soffice().isEmpty())
        QSKIP("LibreOffice (soffice) n'est pas installé : paquet libreoffice-calc-nogui");
    // The path is fixed because the script is run by /usr/bin/python3, which looks for its modules
    // there; a copy of uno elsewhere would be of no use to it.
    if (!QFile::exists("/usr/lib/python3/dist-packages/uno.py"))
        QSKIP("Le pont Python de LibreOffice n'est pas installé : paquet python3-uno");
    QTemporaryDir dossier;
    const QByteArray avant = CarnetPiege();
    QVERIFY(Exporter(dossier, exporte));
    // Each argument after the workbook is a cell, an equals sign, and the text to type. In
    // "F5==1+1" the first sign separates and the second belongs to the text. Columns B to F are
    // the five fields and row 1 is the header, so C2 is the second field of entry 1 and row 5 is a
    // fourth entry after the three of the logbook. The workbook is changed in place, and the
    // import below reads that same file.
    const TResultat saisie = Lancer("/usr/bin/python3",
                                    {QStringLiteral(GRAVOLIN_SOURCES) + "/taper-dans-calc.py", Profil_.filePath("profil"), exporte,
                                     "B5=007", "C5=1e5", "D5=0,50", "E5=12/05/2024", "F5==1+1", "F3=1,5", "C2=2024-05-12"},
                                    dossier.path(), 180000);
    QVERIFY2(saisie.Statut == 0, qPrintable(saisie.Sortie + saisie.Erreurs));

    const TResultat import = Lancer(GRAVOLIN_CARNET, {"importer", exporte, "--carnet", "neuf.adr"}, dossier.path(), 30000);
    QVERIFY2(import.Statut == 0, qPrintable(import.Erreurs));
    QVERIFY2(!import.Sortie.contains("cellule"), qPrintable(import.Sortie));
    const QByteArray apres = LireOctets(dossier.filePath("neuf.adr"));
    QCOMPARE(apres.size(), 4 * 1280);
    // Only the second field has changed, from "1e5". The date typed as 2024-05-12 must keep that
    // form and not become 12/05/2024 like a real date cell.
    QCOMPARE(apres.first(1280), FicheBrute({"007", "2024-05-12", "0,50", "12/05/2024", "=1+1"}));
    // F3 replaces the lone tab of entry 2 with "1,5"; its other four fields must be untouched by
    // Calc's saving.
    QCOMPARE(apres.sliced(1280, 1280), FicheBrute({"TRUE", QByteArray(255, '1'),
                      "d\xe9j\xe0 p\xea" "che\r\n\x9c" "uvre \x80 \xab grosse \xbb l\x92" "anguille", "  deux  ", "1,5"}));
    QCOMPARE(apres.sliced(3 * 1280), FicheBrute({"007", "1e5", "0,50", "12/05/2024", "=1+1"}));
}

void TestTableurCarnet::formatDeLExport_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("debut");
    QTest::addColumn<QByteArray>("membre"); // a zip member's name, after the start
    // PK\x03\x04 opens a zip entry. An OpenDocument file starts with an uncompressed "mimetype"
    // entry, so its name and its content stand side by side in the bytes and can be found as one
    // string.
    QTest::newRow("extension .ods") << QStringList{"--sortie", "a.ods"} << QByteArray("PK\x03\x04") << QByteArray("mimetypeapplication/vnd.oasis.opendocument.spreadsheet");
    QTest::newRow("extension .XLSX") << QStringList{"--sortie", "a.XLSX"} << QByteArray("PK\x03\x04") << QByteArray("[Content_Types].xml");
    QTest::newRow("--format l'emporte") << QStringList{"--format", "ods", "--sortie", "a.csv"} << QByteArray("PK\x03\x04") << QByteArray("mimetype");
    // --format wins over the extension in this direction too. The empty member is found in any
    // output, so only the start is really checked, a UTF-8 byte order mark and then the header.
    QTest::newRow("--format csv en .ods") << QStringList{"--format", "csv", "--sortie", "a.ods"} << QByteArray("\xef\xbb\xbf" "Date;") << QByteArray();
    QTest::newRow("xlsx sur la sortie standard") << QStringList{"--format", "xlsx"} << QByteArray("PK\x03\x04") << QByteArray("xl/worksheets/sheet1.xml");
}

// The format comes from --format, else from the extension; a spreadsheet
// goes to a pipe as well as to a file.
void TestTableurCarnet::formatDeLExport()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, debut);
    QFETCH(QByteArray, membre);
    QTemporaryDir dossier;
    EcrireOctets(dossier.filePath("peche.adr"), CarnetPiege());
    const TResultat sortie = Lancer(GRAVOLIN_CARNET, QStringList{"exporter", "--carnet", "peche.adr"} + options, dossier.path(), 30000);
    QVERIFY2(sortie.Statut == 0, qPrintable(sortie.Erreurs));
    // The output's name is taken as the last option, so a row with --sortie must put it at the
    // end. Without --sortie the bytes come from standard output, undecoded.
    const QByteArray octets = options.contains("--sortie") ? LireOctets(dossier.filePath(options.constLast())) : sortie.Octets;
    QVERIFY(octets.startsWith(debut));
    QVERIFY(octets.contains(membre));
    if (options.contains("--sortie") && debut.startsWith("PK")) {
        const TResultat import = Lancer(GRAVOLIN_CARNET, {"importer", options.constLast(), "--carnet", "neuf.adr"}, dossier.path(), 30000);
        QVERIFY2(import.Statut == 0, qPrintable(import.Erreurs));
        QCOMPARE(LireOctets(dossier.filePath("neuf.adr")), CarnetPiege());
        // From standard input too, which is copied before it is read.
        const TResultat tube = Lancer("/bin/sh", {"-c", QStringLiteral("'%1' importer - --carnet tube.adr < '%2'").arg(GRAVOLIN_CARNET, options.constLast())},
                                      dossier.path(), 30000);
        QVERIFY2(tube.Statut == 0, qPrintable(tube.Erreurs));
        QCOMPARE(LireOctets(dossier.filePath("tube.adr")), CarnetPiege());
    }
    // The same options with a separator added: a spreadsheet format must refuse it with status 1,
    // whether chosen by --format or by the extension. For the CSV row the result is not checked.
    const TResultat refus = Lancer(GRAVOLIN_CARNET, QStringList{"exporter", "--carnet", "peche.adr", "--separateur", ","} + options, dossier.path(), 30000);
    if (debut.startsWith("PK"))
        QVERIFY2(refus.Statut == 1 && refus.Erreurs.contains("--separateur ne s'applique qu'au format csv"), qPrintable(refus.Erreurs));
}

void TestTableurCarnet::ouvrirTableurEcritUnClasseurPriveSansRienEcraser()
{
    QTemporaryDir dossier;
    EcrireOctets(dossier.filePath("peche.adr"), CarnetPiege());
    const QString chemins = FauxXdgOpen(dossier);
    // Lancer makes dossier the home folder, so the command's Documents folder is inside it.
    const QString nom = dossier.filePath("Documents/Carnet de pêche " + QDate::currentDate().toString(Qt::ISODate));
    // The second run finds the first one's file and must take the name with " (2)" instead of
    // writing over it.
    for (int fois = 1; fois <= 2; ++fois) {
        const TResultat ouvrir = Lancer(GRAVOLIN_CARNET, {"ouvrir-tableur", "--carnet", "peche.adr"}, dossier.path(), 30000, chemins);
        QVERIFY2(ouvrir.Statut == 0, qPrintable(ouvrir.Erreurs));
        QVERIFY2(ouvrir.Sortie.contains("importer --remplacer"), qPrintable(ouvrir.Sortie));
    }
    QCOMPARE(Ouverts(dossier, 2), (QStringList{nom + ".ods", nom + " (2).ods"}));
    // 0600 lets the owner alone read and write the copy of the logbook.
    for (const QString &classeur : {nom + ".ods", nom + " (2).ods"})
        QCOMPARE(Droits(classeur), 0600u);
    // The first workbook still holds the logbook as it is, so importing it finds no difference.
    const TResultat retour = Lancer(GRAVOLIN_CARNET, {"importer", "--remplacer", "--oui", nom + ".ods", "--carnet", "peche.adr"}, dossier.path(), 30000);
    QVERIFY2(retour.Sortie.contains("rien à remplacer"), qPrintable(retour.Sortie + retour.Erreurs));

    // Without xdg-open, the sheet is written and the user told how to open it.
    const TResultat sansXdg = Lancer(GRAVOLIN_CARNET, {"ouvrir-tableur", "--carnet", "peche.adr"}, dossier.path(), 30000, dossier.filePath("vide"));
    QCOMPARE(sansXdg.Statut, 1);
    QVERIFY2(sansXdg.Erreurs.contains("xdg-open n'a pas pu être lancé"), qPrintable(sansXdg.Erreurs));
    // The number 3 shows that the workbook was written although the command ended with 1, and
    // again beside the two earlier ones.
    QVERIFY(QFile::exists(nom + " (3).ods"));
}

// Its message goes out as every command's does: a reader that left ends it
// as cat, with nothing said, the sheet written.
void TestTableurCarnet::ouvrirTableurSansLecteurFinitCommeCat()
{
    QTemporaryDir dossier;
    EcrireOctets(dossier.filePath("peche.adr"), CarnetPiege());
    const TResultat ouvrir = Lancer("/bin/bash",
                                    {"-c", QStringLiteral("(sleep 0.5; exec '%1' ouvrir-tableur --carnet peche.adr) | true; "
                                                          "echo \"statut ${PIPESTATUS[0]}\"")
                                               .arg(GRAVOLIN_CARNET)},
                                    dossier.path(), 30000, FauxXdgOpen(dossier));
    QCOMPARE(ouvrir.Sortie, u"statut 141\n"_qs);
    // bash may warn of the locale, not found on every machine.
    QVERIFY2(!ouvrir.Erreurs.contains("gravolin-carnet"), qPrintable(ouvrir.Erreurs));
    QCOMPARE(QDir(dossier.filePath("Documents")).entryList(QDir::Files).size(), 1);
}

void TestTableurCarnet::ouvrirSauvegardesCreeLeDossierPrive()
{
    QTemporaryDir dossier;
    const QString chemins = FauxXdgOpen(dossier);
    // Nothing has been created under "carnets", neither the logbook nor its folder, so the command
    // has to make the whole path.
    const TResultat ouvrir =
        Lancer(GRAVOLIN_CARNET, {"ouvrir-sauvegardes", "--carnet", dossier.filePath("carnets/peche.adr")}, dossier.path(), 30000, chemins);
    QVERIFY2(ouvrir.Statut == 0, qPrintable(ouvrir.Erreurs));
    QCOMPARE(Ouverts(dossier, 1), QStringList{dossier.filePath("carnets/sauvegardes")});
    // For a folder the owner also needs the execute bit to enter it, hence 0700 where the
    // workbooks have 0600.
    QCOMPARE(Droits(dossier.filePath("carnets/sauvegardes")), 0700u);
}

// Makes a core application without a window system, so the tests run on a machine with no display.
QTEST_GUILESS_MAIN(TestTableurCarnet)
#include "TestTableurCarnet.moc"
