// gravolin-carnet run as a user runs it: arguments, exit status, standard
// output and standard error. Every run names its logbook or a scratch data
// folder, so the machine's own logbook is never touched.

#include "SupportDisqueMemoire.h"
#include "SupportOctets.h"
#include "SupportRoot.h"
#include "TFiche.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <ctime>
#include <memory>
#include <random>
#include <vector>
#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one run left behind, filled by Executer and compared by the tests. Statut starts at -1,
// outside the 0 to 255 a process can exit with, so a run that never ended by itself cannot match
// an expected 0, 1 or 2.
struct TResultat {
    int Statut = -1;
    QString Sortie;
    QString Erreurs;
};

// Waits for a process the caller has already started, then gathers its status and both outputs.
// Lancer, LancerShell and LancerSansPrivileges all end here, so the one-minute limit holds for
// each of them.
TResultat Executer(QProcess &processus)
{
    // waitForFinished is false after a minute and also when the program could not be started; a
    // death by signal shows only in exitStatus. This concerns the process started directly: when
    // bash runs the command and the command is killed, bash itself ends normally, and its script
    // has to report the status.
    if (!processus.waitForFinished(60000) || processus.exitStatus() != QProcess::NormalExit)
        return {-1, {}, QStringLiteral("arrêté par un signal ou trop long")};
    // Both outputs are decoded as UTF-8, which replaces invalid bytes. A test that needs the exact
    // bytes reads the files with LireOctets instead.
    return {processus.exitCode(), QString::fromUtf8(processus.readAllStandardOutput()),
            QString::fromUtf8(processus.readAllStandardError())};
}

// Gives a process its surroundings before it starts: every helper that returns a TResultat calls
// this first. The default logbook is then gravolin/peche.adr under donnees, and what the command
// remembers between runs goes under etat/gravolin, where several tests look for it or plant it.
void Preparer(QProcess &processus, const QString &donnees)
{
    // No controlling terminal, as under CI: a question is never asked on
    // the terminal that runs the tests.
    processus.setChildProcessModifier([] { ::setsid(); });
    // Starts from the whole inherited environment and changes two variables only: PATH must
    // survive, for bash and setpriv to be found by name, and so must ASAN_OPTIONS, which
    // SousStrace extends.
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("XDG_DATA_HOME", donnees);
    environnement.insert("XDG_STATE_HOME", donnees + "/etat");
    processus.setProcessEnvironment(environnement);
    // Relative names in the arguments, such as "c.adr" or "x.csv", are resolved in the scratch
    // folder, not where the test runner was started.
    processus.setWorkingDirectory(donnees);
}

// The plain run: no shell, so each argument reaches the command as written, spaces and quotes
// included. entree is the path of a file to use as standard input, not the text itself.
TResultat Lancer(const QStringList &arguments, const QString &donnees, const QString &entree = {})
{
    QProcess processus;
    Preparer(processus, donnees);
    // Without a redirection, QProcess would give the command a pipe that stays open and empty, and
    // a read of standard input would wait until the time limit in Executer. From the null device
    // it meets the end of input at once.
    if (!entree.isEmpty())
        processus.setStandardInputFile(entree);
    else
        processus.setStandardInputFile(QProcess::nullDevice());
    processus.start(GRAVOLIN_CARNET, arguments);
    return Executer(processus);
}

// Through bash, for what QProcess cannot set up: a reader that leaves, a
// file-size limit.
TResultat LancerShell(const QString &script, const QString &donnees)
{
    // The status returned is that of bash, hence of the last command of the script. In a pipeline
    // that is the last member, so a script that wants the status of an earlier one must print it,
    // as lecteurPartiFinitCommeCat does with PIPESTATUS.
    QProcess processus;
    Preparer(processus, donnees);
    // Taken from the process, not from the system again: setProcessEnvironment replaces
    // everything, and a fresh copy would lose the two folders set by Preparer and send the command
    // to the user's own data.
    QProcessEnvironment environnement = processus.processEnvironment();
    // Scripts call the programs as "$G" and "$F", in double quotes, so that a build path
    // containing a space stays one word.
    environnement.insert("G", GRAVOLIN_CARNET);
    environnement.insert("F", ENREGISTREUR_FENETRE);
    processus.setProcessEnvironment(environnement);
    processus.start("bash", {"-c", script});
    return Executer(processus);
}

// LeakSanitizer stops the world with ptrace, which strace holds: the leak
// checks are the other tests' job.
const QString SousStrace = QStringLiteral("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -o /dev/null ");

// The entry most tests use, in the logbook's own Windows-1252 bytes: \xe8 is è, \xc9 is É and \x80
// is €, a byte that Latin-1 would not read as the euro sign. It also holds a comma, a semicolon
// and a line break, which a CSV export has to quote. The commands show it as « Brème », « Gardon
// », « Étang; nord » and « Orage € ».
QByteArray FicheAccentuee()
{
    return FicheBrute({"15/06/2026", "0,4", "Br\xe8me\r\nGardon", "\xc9tang; nord", "Orage \x80"});
}

// The backups in a sauvegardes/ folder, newest (highest number) first.
QStringList SauvegardesListe(const QString &dossier)
{
    // The number in a backup's name is padded with zeros to six digits, so the order of names is
    // the order of numbers, and reversing it puts the newest first, as the command numbers them.
    // The 0 in the pattern leaves out peche.adr.avant-remplacement.adr, which has no number. A
    // folder that does not exist gives an empty list.
    QStringList noms = QDir(dossier).entryList({"peche.adr.0*.adr"}, QDir::Files, QDir::Name | QDir::Reversed);
    // Full paths, so that callers can read the files or compare them with the paths the command
    // prints.
    for (QString &nom : noms)
        nom = dossier + '/' + nom;
    return noms;
}

// Bytes with a NUL among them.
template <std::size_t N>
QByteArray Octets(const char (&octets)[N])
{
    // N counts the terminating zero of the literal, hence N - 1. Built from the pointer alone, a
    // QByteArray would stop at the first NUL, and the tests on NUL characters would no longer
    // contain one.
    return QByteArray(octets, N - 1);
}

// Every distinct content of the logbook and its numbered backups.
QSet<QByteArray> VersionsDistinctes(const QString &carnet)
{
    // A set counts identical contents once. Comparing its size with the number of backups plus one
    // therefore shows whether a version is kept twice: two backups and a logbook, all different,
    // give 3. The copy named avant-remplacement is not looked at, since SauvegardesListe leaves it
    // out.
    QSet<QByteArray> versions{LireOctets(carnet)};
    for (const QString &chemin : SauvegardesListe(QFileInfo(carnet).path() + "/sauvegardes"))
        versions << LireOctets(chemin);
    return versions;
}

// The command as the unprivileged user when the tests run as root, for
// permission bits to apply.
TResultat LancerSansPrivileges(const QStringList &arguments, const QString &donnees)
{
    // Root ignores permission bits, so a test of a refused write would pass through unnoticed. The
    // files must first be handed to the unprivileged user with DonnerAuSansPrivileges, in a
    // TDossierSansPrivileges, or the command could not even reach them.
    QProcess processus;
    Preparer(processus, donnees);
    // setpriv changes the user and group, drops the supplementary groups, which could otherwise
    // still grant access, then becomes the command itself: the status read afterwards is the
    // command's own.
    if (EstRoot())
        processus.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", GRAVOLIN_CARNET}
                                       + arguments);
    else
        processus.start(GRAVOLIN_CARNET, arguments);
    return Executer(processus);
}

// The byte order mark, then the five columns, as the CSV export writes them with a semicolon. The
// literal is cut after \xbf because the D and the a of « Date » are hexadecimal digits and would
// be taken into the escape.
const QByteArray EnTeteCsv = "\xef\xbb\xbf" "Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n";

}

// Qt Test runs the private slots one after the other; a slot whose name ends in _data fills the
// table of rows for the slot of the same name, which then runs once per row. Each test makes its
// own scratch folder, so none relies on what another left. A new test must be declared here to be
// run.
class TestCommandeCarnet : public QObject {
    Q_OBJECT

private slots:
    void aideEnFrancais_data();
    void aideEnFrancais();
    void exemplesSansRisqueDAbord();
    void erreursSurLaSortieDErreur_data();
    void erreursSurLaSortieDErreur();
    void erreursDuSystemeEnFrancais_data();
    void erreursDuSystemeEnFrancais();
    void verifierCompteEtDitSiLeCarnetSeLit_data();
    void verifierCompteEtDitSiLeCarnetSeLit();
    void verifierDitQuiPeutLireLeCarnet_data();
    void verifierDitQuiPeutLireLeCarnet();
    void carnetParDefautEstCeluiDuProgramme();
    void exportPuisImportParLaCommande();
    void chercherRendLeStatutDeGrep_data();
    void chercherRendLeStatutDeGrep();
    void sortieEcriteSansEtreRemplacee_data();
    void sortieEcriteSansEtreRemplacee();
    void sortieDevNullEnRootDansUnEspaceDeMontagePrive();
    void sortieVersUnTube();
    void echecDitPourquoiSansTuerLaCommande_data();
    void echecDitPourquoiSansTuerLaCommande();
    void echecApresLeRenommageNEstPasUnEchec_data();
    void echecApresLeRenommageNEstPasUnEchec();
    void ecritureTueeNettoyeeParLaSuivante_data();
    void ecritureTueeNettoyeeParLaSuivante();
    void copieDeSecoursJamaisParDessus_data();
    void copieDeSecoursJamaisParDessus();
    void exportPriveOuDroitsGardes_data();
    void exportPriveOuDroitsGardes();
    void ajoutPlusGrandQueLaMemoire();
    void ajoutRefuseEnCoursDeRouteNeLaisseRien();
    void ajoutSurUnDisquePleinNeLaisseRien();
    void importerLEntreeStandardEnWindows1252();
    void importerDUnTube();
    void remplacerSansTerminalDemandeOui();
    void essaiDitToutEtNeChangeRien();
    void importerUnExportJson();
    void memoireBorneeQuelleQueSoitLaTaille();
    void remplacerNeTientQuUneTable();
    void remplacerDemandeSurLeTerminal_data();
    void remplacerDemandeSurLeTerminal();
    void messagesEntiersMalgreNulEtControles();
    void lecteurPartiFinitCommeCat_data();
    void lecteurPartiFinitCommeCat();
    void peripheriqueEnEntreeRefuse_data();
    void peripheriqueEnEntreeRefuse();
    void exporterDitCeQuIlAEcrit_data();
    void exporterDitCeQuIlAEcrit();
    void verrouRefuseOuPasseOutre_data();
    void verrouRefuseOuPasseOutre();
    void carnetDisparuRefuseSaufNouveau();
    void listeDesCarnetsDouteuse_data();
    void listeDesCarnetsDouteuse();
    void listeDesCarnetsEcriteParVingt();
    void sauvegardesListeesEtRestaurees();
    void avertissementApresEnregistrementSansEchec();
    void restaurerRefuseSansGarderLaVersionActuelle();
    void restaurerEtRevenirNeCoutentRien_data();
    void restaurerEtRevenirNeCoutentRien();
    void restaurerRemetLaSauvegardeElleMeme_data();
    void restaurerRemetLaSauvegardeElleMeme();
    void remplacementRateGardeLaVersionDuPrecedent();
    void enregistrementsRatesGardentUneFois();
    void restaurerSansCarnetNElagueQuApres();
    void remplacerUnCarnetNeufNeNommeRienDeGarde();
    void copiesListeesEtSupprimees();
};

void TestCommandeCarnet::aideEnFrancais_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("attendus");
    QTest::newRow("aide") << QStringList{"--help"}
                          << QStringList{"Utilisation\u00A0:", "exporter", "importer", "verifier", "chercher",
                                         "sauvegardes", "restaurer", "Exemple\u00A0: gravolin-carnet chercher brochet",
                                         "affiche cette aide"};
    QTest::newRow("exporter") << QStringList{"exporter", "--help"}
                              << QStringList{"gravolin-carnet exporter [OPTIONS]", "--format", "--separateur",
                                             "--carnet", "--sortie", "Exemples\u00A0:\n  gravolin-carnet exporter --sortie"};
    // The short option -h must give the same help as --help.
    QTest::newRow("importer") << QStringList{"importer", "-h"}
                              << QStringList{"importer FICHIER [OPTIONS]", "ODS ou XLSX", "--remplacer", "--oui", "--carnet"};
    // The command name is accepted with its accent as well as without: other tests call it «
    // verifier ».
    QTest::newRow("vérifier") << QStringList{"vérifier", "--help"} << QStringList{"Compte les fiches", "--carnet"};
    QTest::newRow("version") << QStringList{"--version"} << QStringList{"gravolin-carnet 1.0"};
    QTest::newRow("version d'une commande") << QStringList{"exporter", "--version"}
                                            << QStringList{"gravolin-carnet 1.0"};
}

void TestCommandeCarnet::aideEnFrancais()
{
    // One run per row, with only standard output examined. Asking for help or for the version is a
    // success, so the status is 0.
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, attendus);
    QTemporaryDir donnees;
    const TResultat resultat = Lancer(arguments, donnees.path());
    QCOMPARE(resultat.Statut, 0);
    for (const QString &attendu : attendus)
        QVERIFY2(resultat.Sortie.contains(attendu), qPrintable(resultat.Sortie));
    QVERIFY2(!resultat.Sortie.contains("Afficher") && !resultat.Sortie.contains("Displays"), qPrintable(resultat.Sortie));
    // The help of a command is its own, not the general text again.
    if (arguments.size() > 1 && arguments[0] != "exporter" && !arguments.contains("--version"))
        QVERIFY(!resultat.Sortie.contains("sauvegardes\n"));
    // Asking for help must create neither a logbook nor the folder etat, both of which would
    // appear here.
    QVERIFY(QDir(donnees.path()).isEmpty());
}

// A reader copies the first example he sees: it must change nothing he
// cannot get back, and a replacement is tried before it is made.
void TestCommandeCarnet::exemplesSansRisqueDAbord()
{
    QTemporaryDir donnees;
    // Returns the first example of each group in a help text. Two layouts are recognised: «
    // Exemple : commande » on one line, possibly indented, and a heading at the start of a line
    // with the commands below it, of which only the next line is taken.
    const auto premiers = [&donnees](const QStringList &arguments) {
        const QStringList lignes = Lancer(arguments, donnees.path()).Sortie.split('\n');
        QStringList exemples;
        for (qsizetype n = 0; n < lignes.size(); ++n) {
            // The singular with its no-break space and colon does not match the heading « Exemples
            // », whose s comes first, so each line falls into one branch at most.
            if (lignes[n].trimmed().startsWith(u"Exemple\u00A0: "))
                exemples << lignes[n].section(QStringLiteral("\u00A0: "), 1);
            else if (lignes[n].startsWith(u"Exemple") && n + 1 < lignes.size())
                exemples << lignes[n + 1].trimmed();
        }
        return exemples;
    };
    // The general help first, then the help of nine commands: ten texts in all, gathered in one
    // list.
    QStringList exemples = premiers({"--help"});
    for (const char *commande : {"exporter", "importer", "verifier", "chercher", "sauvegardes", "ouvrir-tableur",
                                    "ouvrir-sauvegardes", "restaurer", "copies"})
        exemples += premiers({commande, "--help"});
    // The exact count keeps the loop below from passing on an empty list, should the layout of the
    // help change and premiers find nothing. It must be updated when a help text gains or loses a
    // group of examples.
    QCOMPARE(exemples.size(), 18);
    for (const QString &exemple : std::as_const(exemples))
        QVERIFY2(!exemple.contains("--remplacer") && !exemple.contains("--supprimer") && !exemple.contains(" restaurer "),
                 qPrintable(exemple));

    // Order is checked as well as presence: in the help of importer, the trial must come before
    // the real replacement.
    const QString importer = Lancer({"importer", "--help"}, donnees.path()).Sortie;
    // indexOf gives -1 for a text it does not find. A missing trial fails the first comparison,
    // and a missing replacement fails the second, since no position is below -1.
    const qsizetype essai = importer.indexOf("importer --remplacer --essai");
    QVERIFY2(essai > 0 && essai < importer.indexOf("importer --remplacer carnet"), qPrintable(importer));
}

// Each row is a command line that must fail, with part of the message expected. The rows with
// x.csv name a file that is never created: the conflict between options has to be reported rather
// than the missing file.
void TestCommandeCarnet::erreursSurLaSortieDErreur_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("option inconnue") << QStringList{"exporter", "--couleur"} << "option inconnue «\u00A0--couleur\u00A0»";
    QTest::newRow("valeur manquante") << QStringList{"exporter", "--sortie"} << "valeur manquante après «\u00A0--sortie\u00A0».";
    // An option known to the program but foreign to this command gets its own message, distinct
    // from « option inconnue ».
    QTest::newRow("option d'une autre commande") << QStringList{"verifier", "--remplacer"}
                                                 << "l'option «\u00A0--remplacer\u00A0» ne s'applique pas à «\u00A0verifier\u00A0»";
    QTest::newRow("sans commande") << QStringList{} << "indiquez une commande\u00A0:";
    QTest::newRow("commande inconnue") << QStringList{"ranger"} << "commande inconnue «\u00A0ranger\u00A0»\u00A0: exporter";
    QTest::newRow("format inconnu") << QStringList{"exporter", "--format", "xml"} << "format inconnu «\u00A0xml\u00A0»";
    QTest::newRow("séparateur refusé") << QStringList{"exporter", "--separateur", "|"} << "séparateur «\u00A0|\u00A0» refusé";
    QTest::newRow("importer sans fichier") << QStringList{"importer"} << "un seul fichier (CSV, JSON, ODS ou XLSX)";
    QTest::newRow("essai sans remplacer") << QStringList{"importer", "x.csv", "--essai"}
                                          << "--essai montre ce que changerait un remplacement\u00A0: ajoutez --remplacer. "
                                             "Le carnet est inchangé.";
    QTest::newRow("ajouter et remplacer") << QStringList{"importer", "x.csv", "--ajouter", "--remplacer"}
                                          << "--ajouter ou --remplacer, pas les deux. Le carnet est inchangé.";
    QTest::newRow("fichier CSV absent") << QStringList{"importer", "absent.csv"}
                                        << "lecture de «\u00A0absent.csv\u00A0» impossible\u00A0: fichier introuvable. "
                                           "Le carnet est inchangé.";
    QTest::newRow("carnet absent") << QStringList{"exporter"} << "aucun carnet à «\u00A0";
    // The dot is the working directory, which Preparer sets to the scratch folder.
    QTest::newRow("dossier en guise de carnet") << QStringList{"exporter", "--carnet", "."}
                                                << "«\u00A0.\u00A0» est un dossier\u00A0: indiquez le fichier du carnet";
    // The same file spelled in two ways, c.adr and ./c.adr: comparing the texts would not be
    // enough to see that the export would overwrite the logbook it reads.
    QTest::newRow("sortie sur le carnet") << QStringList{"exporter", "--carnet", "c.adr", "--sortie", "./c.adr"}
                                          << "«\u00A0./c.adr\u00A0» est le carnet lui-même";
}

void TestCommandeCarnet::erreursSurLaSortieDErreur()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir donnees;
    // The logbook exists for every row, but only a row that passes --carnet c.adr uses it. The
    // default logbook is not created, which is what « carnet absent » relies on.
    EcrireOctets(donnees.filePath("c.adr"), FicheAccentuee());
    const TResultat resultat = Lancer(arguments, donnees.path());
    QCOMPARE(resultat.Statut, 1);
    QVERIFY2(resultat.Erreurs.contains(message), qPrintable(resultat.Erreurs));
    QVERIFY2(resultat.Erreurs.startsWith(u"gravolin-carnet\u00A0: "), qPrintable(resultat.Erreurs));
    // The typography of all messages is checked in one place: no doubled full stop, and no
    // ordinary space before a colon or inside French quotation marks, where a no-break space
    // belongs.
    QVERIFY2(!resultat.Erreurs.contains("..") && !resultat.Erreurs.contains(" :") && !resultat.Erreurs.contains("« ")
                 && !resultat.Erreurs.contains(" »"),
             qPrintable(resultat.Erreurs));
    // Only a file export, replaced in one step, had something to write.
    const qsizetype sortie = arguments.indexOf("--sortie");
    // The comparison works both ways: the sentence must be there when --sortie has a value and
    // absent otherwise. In the row « valeur manquante », --sortie is the last argument, so no
    // destination was ever given.
    QCOMPARE(resultat.Erreurs.contains("Rien n'a été écrit"), sortie >= 0 && sortie + 1 < arguments.size());
    // An error leaves standard output empty, so a script reading it gets no half-made result.
    QCOMPARE(resultat.Sortie, QString());
}

// Each script puts the command under a limit of the system and expects the French reason in the
// message.
void TestCommandeCarnet::erreursDuSystemeEnFrancais_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    // Descriptors inherited from the test runner closed first: with 0, 1
    // and 2 open, the fourth is the dynamic loader's, then the file's.
    QTest::newRow("trop de fichiers ouverts")
        << "for fd in /proc/$$/fd/*; do n=${fd##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; done; ulimit -n 4; "
           "\"$G\" importer a.csv --carnet c.adr"
                                              << "lecture de «\u00A0a.csv\u00A0» impossible\u00A0: trop de fichiers ouverts";
    // tr turns 300,000 zero bytes into as many letters a. The limit of 100,000 bytes applies to
    // the command alone, through prlimit, and head and tr run without it. The failure then comes
    // while standard input is being copied, which is what the message names.
    QTest::newRow("entrée standard plus grande que la limite")
        << "head -c 300000 /dev/zero | tr '\\0' a | prlimit --fsize=100000 \"$G\" importer - --carnet c.adr"
        << "copie de l'entrée standard impossible\u00A0: fichier trop grand pour la limite de taille fixée à ce programme";
}

// What the system said, in French: never the library's English text, never
// « accès refusé » for what was not a refusal.
void TestCommandeCarnet::erreursDuSystemeEnFrancais()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' own checks need free descriptors: out of them, they
    // report faults that are not there.
    if (script.contains(u"ulimit -n"))
        QSKIP("ulimit -n et les sanitizers ne vont pas ensemble : essayé dans la construction ordinaire");
#endif
    QTemporaryDir donnees;
    EcrireOctets(donnees.filePath("c.adr"), FicheAccentuee());
    EcrireOctets(donnees.filePath("a.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    // The failure must be the command's own exit with 1. Were it killed by the signal that goes
    // with the size limit, the shell would report more than 128.
    const TResultat resultat = LancerShell(script, donnees.path());
    QCOMPARE(resultat.Statut, 1);
    QVERIFY2(resultat.Erreurs.contains(message), qPrintable(resultat.Erreurs));
    // Whatever limit was met, the logbook keeps its bytes.
    QCOMPARE(LireOctets(donnees.filePath("c.adr")), FicheAccentuee());
}

void TestCommandeCarnet::verifierCompteEtDitSiLeCarnetSeLit_data()
{
    // An entry is 1280 bytes long, which gives the offsets in the rows below: two entries end at
    // 2560, or a00 in hexadecimal. Of the 19 bytes added there, 16 fill one line and 3 the next,
    // whose 13 missing bytes leave 13 × 3 = 39 spaces of padding. Bytes outside printable ASCII
    // appear as dots in the right-hand column.
    const QByteArray pleine = FicheAccentuee();
    const QByteArray vide = FicheBrute({"", "", "", "", ""}, "restes");
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<bool>("dossier");
    QTest::addColumn<int>("statut");
    QTest::addColumn<QStringList>("lignes");
    // An empty entry counts among the entries and is also counted on its own: three in all, one of
    // them empty.
    QTest::newRow("bon") << pleine + vide + pleine << false << 0
                         << QStringList{"Fiches\u00A0: 3", "Fiches vides\u00A0: 1",
                                        "Octets après la dernière fiche entière\u00A0: 0", "Lisible\u00A0: oui"};
    // The 100 bytes left of a third entry are not an entry. They are reported, and the logbook is
    // still readable, with status 0.
    QTest::newRow("fiche incomplète au bout") << pleine + vide + pleine.left(100) << false << 0
                                              << QStringList{"Fiches\u00A0: 2", "Fiches vides\u00A0: 1",
                                                             "Octets après la dernière fiche entière\u00A0: 100"};
    // The bytes themselves, where they lie in the file: what a notice of
    // the window sends the user here to see.
    QTest::newRow("octets après la dernière fiche montrés")
        << pleine + vide + QByteArrayLiteral("Lac\0\x7f\xe9zzzzzzzzzzzzz") << false << 0
        << QStringList{"Octets après la dernière fiche entière\u00A0: 19",
                       "  00000a00  4c 61 63 00 7f e9 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a |Lac...zzzzzzzzzz|",
                       "  00000a10  7a 7a 7a" + QString(39, u' ') + " |zzz|"};
    QTest::newRow("comptes en milliers") << vide.repeated(1001) + pleine.left(1279) << false << 0
                                         << QStringList{"Fiches\u00A0: 1\u202F001", "Fiches vides\u00A0: 1\u202F001",
                                                        "Octets après la dernière fiche entière\u00A0: 1\u202F279"};
    // No bytes are needed: dossier is true, and a folder is put where the logbook should be.
    QTest::newRow("illisible") << QByteArray() << true << 1 << QStringList{"Lisible\u00A0: non"};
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

    const TResultat resultat = Lancer({"vérifier", "--carnet", chemin}, donnees.path());
    QCOMPARE(resultat.Statut, statut);
    // The output is cut into lines and each expected line must be there whole. Searching the text
    // would let « Fiches : 3 » match « Fiches : 30 », and would not see a change in the
    // indentation of the hexadecimal lines.
    for (const QString &ligne : lignes)
        QVERIFY2(resultat.Sortie.split('\n').contains(ligne), qPrintable(resultat.Sortie));
    // Standard error speaks if and only if the check fails. Incomplete bytes at the end are a
    // result, told on standard output.
    QCOMPARE(resultat.Erreurs.isEmpty(), statut == 0);
    // Nothing is ever written by a check: it never says so.
    QVERIFY2(!resultat.Erreurs.contains("Rien n'a été") && !resultat.Erreurs.contains("inchangé"),
             qPrintable(resultat.Erreurs));
    // A check leaves the logbook byte for byte as it was.
    if (!dossier)
        QCOMPARE(LireOctets(chemin), octets);
}

// The two expectations are separate because logbook and folder are judged separately: each may be
// open while the other is private.
void TestCommandeCarnet::verifierDitQuiPeutLireLeCarnet_data()
{
    QTest::addColumn<int>("droitsCarnet");
    QTest::addColumn<int>("droitsDossier");
    QTest::addColumn<bool>("carnetOuvert");
    QTest::addColumn<bool>("dossierOuvert");
    QTest::newRow("privés") << 0600 << 0700 << false << false;
    QTest::newRow("carnet lisible par tous") << 0644 << 0700 << true << false;
    // Reading by the group is enough for the notice; it need not be open to everyone.
    QTest::newRow("carnet lisible par le groupe") << 0640 << 0700 << true << false;
    QTest::newRow("dossier ouvert") << 0600 << 0755 << false << true;
    // 0711 lets others pass through the folder without listing it. That counts as open too.
    QTest::newRow("dossier traversable") << 0600 << 0711 << false << true;
}

void TestCommandeCarnet::verifierDitQuiPeutLireLeCarnet()
{
    QFETCH(int, droitsCarnet);
    QFETCH(int, droitsDossier);
    QFETCH(bool, carnetOuvert);
    QFETCH(bool, dossierOuvert);
    QTemporaryDir donnees;
    const QString dossier = donnees.filePath("gravolin");
    const QString chemin = dossier + "/peche.adr";
    QVERIFY(QDir().mkpath(dossier));
    EcrireOctets(chemin, FicheAccentuee());
    // The rights are set explicitly, because those given at creation depend on the umask of
    // whoever runs the tests.
    QCOMPARE(::chmod(QFile::encodeName(chemin).constData(), static_cast<mode_t>(droitsCarnet)), 0);
    QCOMPARE(::chmod(QFile::encodeName(dossier).constData(), static_cast<mode_t>(droitsDossier)), 0);

    const TResultat resultat = Lancer({"verifier", "--carnet", chemin}, donnees.path());
    // Rights that are too wide are pointed out on standard output; they do not make the check
    // fail.
    QCOMPARE(resultat.Statut, 0);
    // The rights are printed in octal after a 0, so 0640 appears as « 0640 », and the command
    // suggested ends with the path. Comparing with carnetOuvert also demands silence when the
    // logbook is private.
    QCOMPARE(resultat.Sortie.contains(QStringLiteral("le carnet peut être lu par d'autres utilisateurs (droits 0")
                                      + QString::number(droitsCarnet, 8) + QStringLiteral(")\u00A0; «\u00A0chmod 600 ") + chemin),
             carnetOuvert);
    QCOMPARE(resultat.Sortie.contains(QStringLiteral("le dossier du carnet est ouvert aux autres utilisateurs (droits 0")
                                      + QString::number(droitsDossier, 8) + QStringLiteral(")\u00A0; «\u00A0chmod 700 ") + dossier),
             dossierOuvert);
}

// The only argument is the command name: the logbook must be found from XDG_DATA_HOME, at
// gravolin/peche.adr.
void TestCommandeCarnet::carnetParDefautEstCeluiDuProgramme()
{
    QTemporaryDir donnees;
    const QString chemin = donnees.filePath("gravolin/peche.adr");
    QVERIFY(QDir().mkpath(donnees.filePath("gravolin")));
    EcrireOctets(chemin, FicheAccentuee());

    const TResultat bilan = Lancer({"verifier"}, donnees.path());
    QCOMPARE(bilan.Statut, 0);
    QVERIFY2(bilan.Sortie.contains(QStringLiteral("Carnet\u00A0: ") + chemin) && bilan.Sortie.contains(u"Fiches\u00A0: 1"),
             qPrintable(bilan.Sortie));
    // The trailing underscore is needed: export is a keyword of C++.
    const TResultat export_ = Lancer({"exporter"}, donnees.path());
    QCOMPARE(export_.Statut, 0);
    // One row shows the rules of the export. A field with a semicolon, a comma or a line break is
    // quoted, even « 0,4 » when the separator is a semicolon; « Orage € » is not. The line break
    // stays CR LF, and byte \x80 comes out as €.
    QVERIFY2(export_.Sortie.contains(u"15/06/2026;\"0,4\";\"Brème\r\nGardon\";\"Étang; nord\";Orage €\r\n"),
             qPrintable(export_.Sortie));
}

// The round trip: logbook to CSV, CSV to a second logbook, then that one to JSON.
void TestCommandeCarnet::exportPuisImportParLaCommande()
{
    QTemporaryDir donnees;
    const QString source = donnees.filePath("source.adr");
    const QString copie = donnees.filePath("copie.adr");
    const QString csv = donnees.filePath("carnet.csv");
    // The second entry is mostly empty, so that empty fields have to survive the trip and keep
    // their columns.
    EcrireOctets(source, FicheAccentuee() + FicheBrute({"", "x", "", "", "y"}));

    // The export uses a comma. The import below is not told so: it must recognise the separator by
    // itself.
    QCOMPARE(Lancer({"exporter", "--separateur", ",", "--carnet", source, "--sortie", csv}, donnees.path()).Statut, 0);
    QVERIFY(LireOctets(csv).startsWith("\xef\xbb\xbf" "Date,Taux d'alcool,"));
    const TResultat import = Lancer({"importer", csv, "--carnet", copie}, donnees.path());
    QCOMPARE(import.Statut, 0);
    QVERIFY2(import.Sortie.contains(QStringLiteral("2\u00A0fiches ajoutées à «\u00A0") + copie + QStringLiteral("\u00A0» (2 en tout).")),
             qPrintable(import.Sortie));
    // Equality is on bytes, not on text: accents, the euro sign and line breaks must return
    // exactly as the logbook held them.
    QCOMPARE(LireOctets(copie), LireOctets(source));

    const TResultat json = Lancer({"exporter", "--format", "json", "--carnet", copie}, donnees.path());
    QCOMPARE(json.Statut, 0);
    const QJsonArray tableau = QJsonDocument::fromJson(json.Sortie.toUtf8()).array();
    QCOMPARE(tableau.size(), 2);
    QCOMPARE(tableau[0][u"Résultats"].toString(), u"Brème\r\nGardon");
    QCOMPARE(tableau[0][u"Météo"].toString(), u"Orage €");
    // The order of the keys is looked for in the text, since the parsed object sorts its keys and
    // no longer knows the order in which they were written.
    QVERIFY(json.Sortie.indexOf(u"\"Taux d'alcool\"") < json.Sortie.indexOf(u"\"Résultats\""));
}

// The statuses follow grep: 0 when something is found, 1 when nothing is, 2 for an error. This
// differs from the other commands tested here, whose errors give 1.
void TestCommandeCarnet::chercherRendLeStatutDeGrep_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("statut");
    QTest::addColumn<QString>("sortie");
    // The search ignores case and accents: « breme » finds « Brème ». A result is one line, with
    // the number of the entry, its date, its place and the fields that matched, separated by tabs.
    // A line break inside a field is shown as ⏎, which keeps the result on a single line.
    QTest::newRow("trouvé") << QStringList{"chercher", "breme"} << 0
                            << QStringLiteral("1\t15/06/2026\tÉtang; nord\tRésultats\u00A0: Brème ⏎ Gardon\n");
    QTest::newRow("rien") << QStringList{"chercher", "silure"} << 1 << QString();
    // The words may be found in different fields, here « nord » in the place and « gardon » in the
    // results, and each field that matched is shown. The two spaces in a row do not make an empty
    // word.
    QTest::newRow("deux mots, deux champs") << QStringList{"chercher", "nord  gardon"} << 0
                                            << QStringLiteral("1\t15/06/2026\tÉtang; nord\tRésultats\u00A0: Brème ⏎ Gardon\u00A0; "
                                                              "Lieu\u00A0: Étang; nord\n");
    QTest::newRow("--champ lieu") << QStringList{"chercher", "nord", "--champ", "lieu"} << 0
                                  << QStringLiteral("1\t15/06/2026\tÉtang; nord\tLieu\u00A0: Étang; nord\n");
    // « nord » is in the logbook but not in the field asked for, so this is a search without
    // result, not an error.
    QTest::newRow("--champ Météo") << QStringList{"chercher", "nord", "--champ", "Météo"} << 1 << QString();
    QTest::newRow("--champ inconnu") << QStringList{"chercher", "nord", "--champ", "poisson"} << 2 << QString();
    QTest::newRow("sans texte") << QStringList{"chercher"} << 2 << QString();
    QTest::newRow("carnet absent") << QStringList{"chercher", "breme", "--carnet", "absent.adr"} << 2 << QString();
    QTest::newRow("option inconnue") << QStringList{"chercher", "breme", "--toto"} << 2 << QString();
}

void TestCommandeCarnet::chercherRendLeStatutDeGrep()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, statut);
    QFETCH(QString, sortie);
    QTemporaryDir donnees;
    QVERIFY(QDir().mkpath(donnees.filePath("gravolin")));
    // The second entry has only a date and matches none of the searches, so a result for it would
    // show up as an extra line.
    EcrireOctets(donnees.filePath("gravolin/peche.adr"), FicheAccentuee() + FicheBrute({"16/06", "", "", "", ""}));
    const TResultat resultat = Lancer(arguments, donnees.path());
    QCOMPARE(resultat.Statut, statut);
    QCOMPARE(resultat.Sortie, sortie);
    // Status 1 says nothing on standard error: finding nothing is an answer. Only status 2 comes
    // with a message.
    QCOMPARE(resultat.Erreurs.isEmpty(), statut < 2);
}

// Destinations that must be written to as they are. Elsewhere an export builds a temporary file
// and renames it, which would put a regular file in the place of these.
void TestCommandeCarnet::sortieEcriteSansEtreRemplacee_data()
{
    QTest::addColumn<QString>("sortie");
    QTest::addColumn<bool>("sansPrivileges");
    QTest::newRow("- : la sortie standard") << "-" << false;
    QTest::newRow("/dev/stdout, un tube") << "/dev/stdout" << false;
    QTest::newRow("/dev/null, utilisateur sans privilèges") << "/dev/null" << true;
}

void TestCommandeCarnet::sortieEcriteSansEtreRemplacee()
{
    QFETCH(QString, sortie);
    QFETCH(bool, sansPrivileges);
    // This folder can be handed to the unprivileged user, as the row with /dev/null needs when the
    // tests run as root.
    TDossierSansPrivileges donnees;
    const QString carnet = donnees.Chemin("peche.adr");
    EcrireOctets(carnet, FicheAccentuee());
    ::chmod(QFile::encodeName(carnet).constData(), 0644);
    DonnerAuSansPrivileges(carnet);

    const QStringList arguments{"exporter", "--carnet", carnet, "--sortie", sortie};
    const TResultat resultat = sansPrivileges ? LancerSansPrivileges(arguments, donnees.Chemin())
                                              : Lancer(arguments, donnees.Chemin());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    // What goes to /dev/null cannot be read back. The other two rows must deliver the export on
    // standard output.
    if (sortie != "/dev/null")
        QVERIFY(resultat.Sortie.contains(u"Brème\r\nGardon"));
    // « - » means standard output: no file of that name may appear in the working directory.
    QVERIFY(!QFile::exists(donnees.Chemin("-")));
    struct stat etat {};
    // The device must still be a character device once the export is over.
    QCOMPARE(::stat("/dev/null", &etat), 0);
    QVERIFY(S_ISCHR(etat.st_mode));
}

// As root, a replace through a temporary file would put a regular file in
// the device's place: here in a private /dev, so that the machine's own is
// never at stake. stat and unshare speak the C locale, whatever the caller's.
void TestCommandeCarnet::sortieDevNullEnRootDansUnEspaceDeMontagePrive()
{
    GRAVOLIN_EXIGER_ROOT("un /dev privé se monte en root");
    if (QStandardPaths::findExecutable("unshare").isEmpty())
        QSKIP("unshare absent");
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    EcrireOctets(carnet, FicheAccentuee());
    // The steps run in a new mount namespace, where an empty /dev gets a null device of its own.
    // They are joined by &&, so stat speaks only if the export succeeded. The path given after the
    // script is its $0, which is why --carnet reads "$0".
    const TResultat resultat = LancerShell(
        "LC_ALL=C unshare -m --propagation private sh -c 'mount -t tmpfs none /dev && mknod -m 666 /dev/null c 1 3 "
        "&& \"$G\" exporter --carnet \"$0\" --sortie /dev/null && stat -c %F /dev/null' "
            + carnet,
        donnees.path());
    // Even root may be denied a mount inside a container. The test is then skipped, not failed.
    if (resultat.Erreurs.contains("Operation not permitted") || resultat.Erreurs.contains("unshare failed"))
        QSKIP("pas d'espace de montage privé ici (conteneur)");
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    // stat names the type of the file in words. After a rename over the device it would say «
    // regular file ».
    QCOMPARE(resultat.Sortie.trimmed(), QString("character special file"));
}

void TestCommandeCarnet::sortieVersUnTube()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    const QString tube = donnees.filePath("tube");
    EcrireOctets(carnet, FicheAccentuee());
    // The pipe has to exist before cat is started on it.
    QCOMPARE(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
    // The reader comes first: opening a named pipe for writing waits until someone reads it. Were
    // the export started alone, it would block until the time limit.
    QProcess lecteur;
    lecteur.start("cat", {tube});
    QVERIFY(lecteur.waitForStarted());
    const TResultat resultat = Lancer({"exporter", "--carnet", carnet, "--sortie", tube}, donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    // cat ends once the writer has closed the pipe, so its output is complete after this wait.
    QVERIFY(lecteur.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(lecteur.readAllStandardOutput()).contains(u"Brème\r\nGardon"));
    struct stat etat {};
    QCOMPARE(::stat(QFile::encodeName(tube).constData(), &etat), 0);
    // The pipe is still a pipe: the export was written into it and did not replace it by a file.
    QVERIFY(S_ISFIFO(etat.st_mode));
}

// Three resources run out in turn: the file size allowed, the memory and the disk. Each time the
// command must live long enough to say so and exit with 1.
void TestCommandeCarnet::echecDitPourquoiSansTuerLaCommande_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("fichierAbsent");
    // bash counts ulimit -f in blocks of 1024 bytes, so the limit is 4096 bytes, far below the
    // export of 3000 entries. Going past it sends SIGXFSZ, which kills a process that does nothing
    // about it.
    QTest::newRow("limite de taille des fichiers (SIGXFSZ)")
        << "ulimit -f 4; \"$G\" exporter --carnet grand.adr --sortie export.csv"
        << "écriture de «\u00A0export.csv\u00A0» impossible\u00A0: fichier trop grand pour la limite de taille fixée "
           "à ce programme. Rien n'a été écrit."
        << true;
    // A replacement compares whole tables: the one for 300,000 rows does
    // not fit under the limit.
    QTest::newRow("mémoire insuffisante")
        << "ulimit -v 250000; \"$G\" importer --remplacer --oui grand.csv --carnet grand.adr"
        << "gravolin-carnet\u00A0: mémoire insuffisante. Le carnet est inchangé." << true;
    // Every write to /dev/full fails as on a full disk. The output belongs to the shell here, so
    // there is no file of the command's own to account for.
    QTest::newRow("disque plein")
        << "\"$G\" exporter --carnet grand.adr > /dev/full"
        << "écriture sur la sortie standard impossible\u00A0: disque plein." << false;
}

void TestCommandeCarnet::echecDitPourquoiSansTuerLaCommande()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    QFETCH(bool, fichierAbsent);
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer reserves terabytes of address space at start: under
    // ulimit -v the command cannot even begin.
    if (script.startsWith(u"ulimit -v"))
        QSKIP("ulimit -v et AddressSanitizer ne vont pas ensemble : essayé dans la construction ordinaire");
#endif
    QTemporaryDir donnees;
    QByteArray grand;
    for (int i = 0; i < 3000; ++i)
        grand += FicheAccentuee();
    EcrireOctets(donnees.filePath("grand.adr"), grand);
    // The table for its 300,000 rows is larger than the memory the limit leaves.
    EcrireOctets(donnees.filePath("grand.csv"), EnTeteCsv + QByteArray("a;;;;\r\n").repeated(300000));
    // Both files exist for every row, though a row may use only one of them.
    const TResultat resultat = LancerShell(script, donnees.path());
    QCOMPARE(resultat.Statut, 1);
    QVERIFY2(resultat.Erreurs.contains(message), qPrintable(resultat.Erreurs));
    // The list includes hidden files: a temporary file left by the failed write would appear in
    // it, as would an export.csv only partly written.
    if (fichierAbsent)
        QCOMPARE(QDir(donnees.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"grand.adr", "grand.csv"}));
    QCOMPARE(LireOctets(donnees.filePath("grand.adr")), grand);
}

// A file is put in place by one rename. A memory failure just after it
// (the first allocation that follows) must not turn into a failure told to
// the user while the file is changed.
void TestCommandeCarnet::echecApresLeRenommageNEstPasUnEchec_data()
{
    QTest::addColumn<QString>("commande");
    // The path is handed to a preloaded library through GRAVOLIN_ECHEC_APRES.
    QTest::addColumn<QString>("cible"); // the file whose rename is followed by the failure
    QTest::newRow("importer") << "importer ajout.csv --carnet peche.adr" << "peche.adr";
    QTest::newRow("exporter") << "exporter --carnet peche.adr --sortie sortie.csv" << "sortie.csv";
}

void TestCommandeCarnet::echecApresLeRenommageNEstPasUnEchec()
{
    QFETCH(QString, commande);
    QFETCH(QString, cible);
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer veut être chargé avant toute autre bibliothèque : essayé dans la construction ordinaire");
#endif
    QTemporaryDir donnees;
    // The canonical path, with no symbolic link left in it, serves both for the variable read by
    // the library and for the working folder.
    const QString dossier = QFileInfo(donnees.path()).canonicalFilePath();
    EcrireOctets(dossier + "/peche.adr", FicheAccentuee());
    EcrireOctets(dossier + "/ajout.csv", EnTeteCsv + "17/06;;;Mer;\r\n");
    // The two variables are set for the command only, so bash itself runs without the preloaded
    // library. All four values are put in by a single arg call, so a percent sign in a path is not
    // taken for a placeholder.
    const TResultat resultat = LancerShell(
        QStringLiteral("GRAVOLIN_ECHEC_APRES='%1/%2' LD_PRELOAD='%3' \"$G\" %4").arg(dossier, cible, ECHEC_APRES_RENOMMAGE, commande),
        dossier);
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    QVERIFY2(!resultat.Erreurs.contains(u"mémoire"), qPrintable(resultat.Erreurs));
    // Exactly the file meant to change did so: the export exists only in the row that exports.
    QVERIFY(QFile::exists(dossier + "/sortie.csv") == (cible == u"sortie.csv"));
    // The import brings the logbook to two entries, 2 × 1280 = 2560 bytes, whereas the export
    // leaves it at one. Success is therefore both told and true on disk.
    QCOMPARE(QFileInfo(dossier + "/peche.adr").size(), (cible == u"peche.adr" ? 2 : 1) * TailleFiche);
}

// A write killed at its rename leaves its temporary file; the next write
// in that folder removes it, whichever of the program's writers it was.
void TestCommandeCarnet::ecritureTueeNettoyeeParLaSuivante_data()
{
    // A row gives a command to kill, the system call at which it dies, and the command that must
    // clean up after it. One row for each way of writing: an export, the copy made before a
    // replacement, the list of known logbooks, a recovery copy, and a backup made without links.
    QTest::addColumn<QString>("tuee");
    QTest::addColumn<QString>("appel");     // killed at the first one
    QTest::addColumn<QString>("injection"); // strace's, for both runs: the file system they meet
    QTest::addColumn<QString>("suivante");
    QTest::addColumn<QString>("dossier");   // where the leftover was
    QTest::addColumn<QString>("ancien");    // what an earlier version's writer left there, killed
    // The next export goes to another name, z.csv: cleaning up must not depend on writing the same
    // file again.
    QTest::newRow("export") << "\"$G\" exporter --carnet peche.adr --sortie y.csv" << "rename" << ""
                            << "\"$G\" exporter --carnet peche.adr --sortie z.csv" << "." << "";
    QTest::newRow("copie avant remplacement") << "\"$G\" importer --remplacer --oui ajout.csv --carnet peche.adr"
                                              << "rename" << ""
                                              << "\"$G\" importer --remplacer --oui ajout.csv --carnet peche.adr"
                                              << "sauvegardes" << "";
    // Checking a logbook for the first time writes it into the list of known ones. autre.adr and
    // troisieme.adr are both new, so each of the two runs does write the list.
    QTest::newRow("carnets retenus") << "\"$G\" verifier --carnet autre.adr" << "rename" << ""
                                     << "\"$G\" verifier --carnet troisieme.adr" << "etat/gravolin"
                                     << "carnets.tmp-4242";
    QTest::newRow("copie de secours") << "\"$F\" secours peche.adr rapport" << "renameat2" << ""
                                      << "\"$F\" secours peche.adr rapport" << "etat/gravolin/secours" << "";
    // Without hard links (a FAT drive), a backup is a copy.
    QTest::newRow("sauvegarde copiée") << "\"$G\" importer ajout.csv --carnet peche.adr" << "renameat2"
                                       << "-e inject=link:error=EPERM"
                                       << "\"$G\" importer ajout.csv --carnet peche.adr" << "sauvegardes" << "";
}

void TestCommandeCarnet::ecritureTueeNettoyeeParLaSuivante()
{
    QFETCH(QString, tuee);
    QFETCH(QString, appel);
    QFETCH(QString, injection);
    QFETCH(QString, suivante);
    QFETCH(QString, dossier);
    QFETCH(QString, ancien);
    if (QStandardPaths::findExecutable("strace").isEmpty())
        QSKIP("strace n'est pas installé");
    QTemporaryDir donnees;
    EcrireOctets(donnees.filePath("peche.adr"), FicheAccentuee());
    EcrireOctets(donnees.filePath("autre.adr"), FicheAccentuee());
    EcrireOctets(donnees.filePath("troisieme.adr"), FicheAccentuee());
    EcrireOctets(donnees.filePath("ajout.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    // The logbook is known: its memory is not written again.
    QCOMPARE(Lancer({"verifier", "--carnet", "peche.adr"}, donnees.path()).Statut, 0);
    // Everything in the folder the row names, hidden entries included. It is called before the
    // killed run and after it, and gives an empty list while the folder does not exist.
    const auto contenu = [&] {
        return QDir(donnees.filePath(dossier)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // Taken after the first check, so the files that a normal run leaves are not mistaken for
    // leftovers.
    const QStringList avant = contenu();

    // strace dies of the same signal as the command: the shell says so.
    const TResultat tue = LancerShell(SousStrace + QStringLiteral("-e inject=%1:signal=KILL:when=1 %2 %3; echo $?")
                                          .arg(appel, injection, tuee),
                                      donnees.path());
    // SIGKILL is 9, so the shell prints 128 + 9 = 137. This proves the call was reached and the
    // process killed there; otherwise the test would be looking for the leftovers of a command
    // that had ended normally.
    QVERIFY2(tue.Sortie.trimmed().endsWith(QString::number(128 + SIGKILL)), qPrintable(tue.Sortie + tue.Erreurs));
    // The leftovers are what is there now, less what was there before, less the names that do not
    // begin with a dot.
    QStringList restes = contenu();
    for (const QString &nom : avant)
        restes.removeAll(nom);
    // What the killed command did put in place is no leftover (the
    // version kept before the replacement, a backup): only what its
    // writer hid.
    restes.removeIf([](const QString &nom) { return !nom.startsWith(u'.'); });
    QVERIFY2(!restes.isEmpty(), qPrintable(contenu().join(u' ')));
    // Planted after the kill, and added after the filter on hidden names, which would have dropped
    // it: this name has no leading dot.
    if (!ancien.isEmpty()) {
        EcrireOctets(donnees.filePath(dossier + u'/' + ancien), "1 1280 /ailleurs/peche.adr\n");
        restes << ancien;
    }

    // When the row imitates a file system, the second command meets the same one, so strace is
    // used again with the same injection but without the kill. Otherwise it runs directly.
    const TResultat suite = LancerShell(injection.isEmpty() ? suivante : SousStrace + injection + ' ' + suivante,
                                        donnees.path());
    QVERIFY2(suite.Statut == 0, qPrintable(suite.Erreurs));
    // Only the leftovers have to be gone. What the second command itself put in place may stay.
    for (const QString &reste : restes)
        QVERIFY2(!QFile::exists(donnees.filePath(dossier + u'/' + reste)), qPrintable(reste));
}

// A recovery copy takes the first free name, with its companion, and
// leaves nothing else; where the file system refuses an exclusive rename,
// a link then the removal do the same.
void TestCommandeCarnet::copieDeSecoursJamaisParDessus_data()
{
    QTest::addColumn<QString>("injection");
    QTest::newRow("renommage exclusif") << "";
    QTest::newRow("renommage exclusif refusé") << "-e inject=renameat2:error=EINVAL";
}

void TestCommandeCarnet::copieDeSecoursJamaisParDessus()
{
    QFETCH(QString, injection);
    // The second row needs strace to make the exclusive rename fail, and both rows run under it.
    if (QStandardPaths::findExecutable("strace").isEmpty())
        QSKIP("strace n'est pas installé");
    QTemporaryDir donnees;
    EcrireOctets(donnees.filePath("peche.adr"), FicheAccentuee());
    const QDir secours(donnees.filePath("etat/gravolin/secours"));
    QVERIFY(secours.mkpath("."));
    // The names of this second and the next few are taken.
    const QDateTime maintenant = QDateTime::currentDateTime();
    // Recovery copies are named by the second they are written in. That second and the next four
    // are taken in advance, so the copy still meets a taken name if the program starts a little
    // late.
    QStringList prises;
    for (int s = 0; s < 5; ++s) {
        prises << secours.filePath("peche.adr." + maintenant.addSecs(s).toString("yyyy-MM-dd-HHmmss") + ".adr");
        EcrireOctets(prises.last(), "à moi");
    }

    // mkdir comes first in the script, since TMPDIR must name a folder that exists. The folder is
    // inside the scratch one and goes away with it.
    const TResultat resultat =
        LancerShell("mkdir tmp && TMPDIR=\"$PWD/tmp\" " + SousStrace + injection + " \"$F\" secours peche.adr rapport",
                    donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    // The program writes its outcome into the file named by its last argument: the word « secours
    // », a space, then the path of the copy.
    const QString rapport = QString::fromUtf8(LireOctets(donnees.filePath("rapport"))).trimmed();
    // With the plain name taken, the copy gets the suffix -2, added before the extension.
    QVERIFY2(rapport.startsWith("secours ") && rapport.endsWith("-2.adr"), qPrintable(rapport));
    // « secours » and its space make 8 characters; the path starts right after them.
    const QString copie = QFileInfo(rapport.mid(8)).fileName();
    for (const QString &prise : prises)
        QCOMPARE(LireOctets(prise), QByteArray("à moi"));
    // The folder must hold exactly seven names: the five taken ones, the copy, and its companion
    // ending in .origine. A temporary file, or the extra link of the fallback, would make eight.
    QStringList attendus{copie, copie + ".origine"};
    for (const QString &prise : prises)
        attendus << QFileInfo(prise).fileName();
    // Sorted in the same way as the listing, which comes back ordered by name.
    attendus.sort();
    QCOMPARE(secours.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), attendus);
}

// An export holds what the private logbook holds: a new one is private,
// one the user made private stays so.
void TestCommandeCarnet::exportPriveOuDroitsGardes_data()
{
    // The value 0 cannot be confused with real rights here, as no row asks for a file without any.
    QTest::addColumn<int>("avant"); // 0: no file yet
    QTest::addColumn<int>("apres");
    QTest::newRow("nouveau") << 0 << 0600;
    QTest::newRow("rendu privé") << 0600 << 0600;
    QTest::newRow("lisible par le groupe") << 0640 << 0640;
    QTest::newRow("lisible par tous") << 0644 << 0644;
}

void TestCommandeCarnet::exportPriveOuDroitsGardes()
{
    QFETCH(int, avant);
    QFETCH(int, apres);
    QTemporaryDir donnees;
    EcrireOctets(donnees.filePath("peche.adr"), FicheAccentuee());
    // An existing export gets its rights explicitly, so that they do not depend on the umask.
    if (avant != 0) {
        EcrireOctets(donnees.filePath("x.csv"), "ancien");
        QCOMPARE(::chmod(QFile::encodeName(donnees.filePath("x.csv")).constData(), mode_t(avant)), 0);
    }
    // Under a umask of 022 a file created in the ordinary way would be 0644. Finding 0600 on a new
    // export thus shows that the command chose it. For a file already there, whose replacement is
    // a new file, the rights have to be carried over.
    const TResultat resultat = LancerShell("umask 022; \"$G\" exporter --carnet peche.adr --sortie x.csv", donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    struct stat etat {};
    QCOMPARE(::stat(QFile::encodeName(donnees.filePath("x.csv")).constData(), &etat), 0);
    // The mask removes the type of the file from st_mode and keeps the permission bits.
    QCOMPARE(int(etat.st_mode & 07777), apres);
}

// An add writes its rows as it reads them: it never holds the table, and
// a logbook larger than the memory left to the command still grows.
void TestCommandeCarnet::ajoutPlusGrandQueLaMemoire()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("ulimit -v et AddressSanitizer ne vont pas ensemble : essayé dans la construction ordinaire");
#endif
    QTemporaryDir donnees;
    const QByteArray avant = FicheAccentuee().repeated(3);
    EcrireOctets(donnees.filePath("grand.adr"), avant);
    constexpr int Lignes = 60000; // 77 MB of entries, where the limit leaves about 40
    EcrireOctets(donnees.filePath("grand.csv"), EnTeteCsv + QByteArray("a;;;;\r\n").repeated(Lignes));
    // ulimit -v counts in units of 1024 bytes and limits the address space, program and libraries
    // included, to about 100 MB. The new rows alone make 60,000 × 1280 bytes, or 76.8 MB.
    const TResultat resultat = LancerShell("ulimit -v 100000; \"$G\" importer grand.csv --carnet grand.adr", donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    QFile carnet(donnees.filePath("grand.adr"));
    // Three entries and 60,000 more, 1280 bytes each: the size shows that no row was lost on the
    // way.
    QCOMPARE(carnet.size(), qint64(3 + Lignes) * TailleFiche);
    QVERIFY(carnet.open(QIODevice::ReadOnly));
    // The entries already present come first and are unchanged; the imported rows follow them.
    QCOMPARE(carnet.read(avant.size()), avant);
    // A field starts with a byte giving the length of its text, here 1, then the text. The literal
    // is cut in two because a is a hexadecimal digit and would join the escape.
    QCOMPARE(carnet.read(TailleFiche).left(2), QByteArray("\x01" "a"));
}

// The rows already written when a later one is refused go nowhere: the
// logbook and its folder stay as they were.
void TestCommandeCarnet::ajoutRefuseEnCoursDeRouteNeLaisseRien()
{
    QTemporaryDir donnees;
    const QByteArray avant = FicheAccentuee().repeated(3);
    EcrireOctets(donnees.filePath("peche.adr"), avant);
    // The faulty row comes last, when 5000 good ones have already been handled.
    QByteArray csv = EnTeteCsv + QByteArray("a;;;;\r\n").repeated(5000);
    csv += "b;;;" + QByteArray(300, 'x') + ";\r\n"; // too long for « Lieu »
    EcrireOctets(donnees.filePath("long.csv"), csv);
    const TResultat resultat = Lancer({"importer", "long.csv", "--carnet", "peche.adr"}, donnees.path());
    QCOMPARE(resultat.Statut, 1);
    QVERIFY2(resultat.Erreurs.contains(u"ligne 5\u202F002"), qPrintable(resultat.Erreurs));
    QCOMPARE(LireOctets(donnees.filePath("peche.adr")), avant);
    // Hidden files are listed too, so a partly written logbook left under a temporary name would
    // be seen.
    QCOMPARE(QDir(donnees.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"long.csv", "peche.adr"}));
}

// The disk fills while the rows are being written: the same.
void TestCommandeCarnet::ajoutSurUnDisquePleinNeLaisseRien()
{
    GRAVOLIN_EXIGER_ROOT("monte un petit disque tmpfs");
    // A disk of 4 MiB held in memory. The three entries fit, but the 10,000 to add need 12.8 MB,
    // so it fills up partway through the writing.
    TDisqueMemoire disque(4 << 20);
    QVERIFY2(disque.EstMonte(), qPrintable(disque.Erreur()));
    const QString carnet = disque.Chemin("peche.adr");
    const QByteArray avant = FicheAccentuee().repeated(3);
    EcrireOctets(carnet, avant);
    // The CSV file lies in an ordinary folder: the small disk holds only the logbook and what the
    // command writes beside it.
    QTemporaryDir donnees;
    EcrireOctets(donnees.filePath("grand.csv"), EnTeteCsv + QByteArray("a;;;;\r\n").repeated(10000)); // 12.8 MB
    const TResultat resultat = Lancer({"importer", "grand.csv", "--carnet", carnet}, donnees.path());
    QCOMPARE(resultat.Statut, 1);
    QVERIFY2(resultat.Erreurs.contains(u"disque plein") && resultat.Erreurs.contains(u"Le carnet est inchangé."),
             qPrintable(resultat.Erreurs));
    QCOMPARE(LireOctets(carnet), avant);
    // What had been written must be removed as well, or the disk would stay full after the
    // failure.
    QCOMPARE(QDir(disque.Chemin()).entryList(QDir::Files | QDir::Hidden), QStringList{"peche.adr"});
}

void TestCommandeCarnet::importerLEntreeStandardEnWindows1252()
{
    QTemporaryDir donnees;
    const QString csv = donnees.filePath("excel.csv");
    const QString carnet = donnees.filePath("peche.adr");
    // There is no byte order mark, and \xe9 followed by a letter is not valid UTF-8: these bytes
    // can only be read in a single-byte encoding. \x80 then stands for the euro sign.
    EcrireOctets(csv, "Date;Taux d'alcool;R\xe9sultats;Lieu;M\xe9t\xe9o\r\n12/06/2026;0,4 g/l;;\xc9tang;\x80\r\n");
    const TResultat resultat = Lancer({"importer", "-", "--carnet", carnet}, donnees.path(), csv);
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    // The change of encoding is told on standard error, but it is a notice: the status stays 0 and
    // the rows are imported.
    QCOMPARE(resultat.Erreurs, u"gravolin-carnet\u00A0: l'entrée standard n'est pas en UTF-8\u00A0; elle est lue en "
                               u"Windows-1252.\n");
    // Since the logbook uses the same encoding, the bytes of the CSV file are found again in its
    // fields.
    QCOMPARE(LireOctets(carnet), FicheBrute({"12/06/2026", "0,4 g/l", "", "\xc9tang", "\x80"}));
}

// A file that cannot be read twice (process substitution, a FIFO).
void TestCommandeCarnet::importerDUnTube()
{
    QTemporaryDir donnees;
    EcrireOctets(donnees.filePath("ajout.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    // Process substitution is a feature of bash: the command receives the path of a pipe, which
    // can be read once and not rewound.
    const TResultat resultat = LancerShell("\"$G\" importer <(cat ajout.csv) --carnet peche.adr", donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    QCOMPARE(LireOctets(donnees.filePath("peche.adr")), FicheBrute({"17/06", "", "", "Mer", ""}));
}

void TestCommandeCarnet::remplacerSansTerminalDemandeOui()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    const QString csv = donnees.filePath("modifie.csv");
    const QByteArray avant = FicheAccentuee() + FicheBrute({"16/06", "", "", "Lac", ""});
    EcrireOctets(carnet, avant);
    // The only row repeats the first entry, but in UTF-8 and with a bare LF where the logbook has
    // CR LF. This must count as no change: after the replacement, the entry keeps its original
    // bytes.
    EcrireOctets(csv, EnTeteCsv + "15/06/2026;0,4;\"Br\xc3\xa8me\nGardon\";\"\xc3\x89tang; nord\";Orage \xe2\x82\xac\r\n");

    // Standard input is the null device and Preparer detached the terminal, so nobody can be
    // asked. Without --oui the command must refuse and not assume an answer.
    const TResultat sansOui = Lancer({"importer", csv, "--carnet", carnet, "--remplacer"}, donnees.path());
    QCOMPARE(sansOui.Statut, 1);
    QVERIFY2(sansOui.Erreurs.contains(u"un remplacement demande --oui. Le carnet est inchangé."),
             qPrintable(sansOui.Erreurs));
    QCOMPARE(LireOctets(carnet), avant);

    const TResultat avecOui = Lancer({"importer", csv, "--carnet", carnet, "--remplacer", "--oui"}, donnees.path());
    QVERIFY2(avecOui.Statut == 0, qPrintable(avecOui.Erreurs));
    // The summary comes with the result: how many entries before and after, and which of the old
    // ones is gone.
    QVERIFY2(avecOui.Sortie.contains(u"Le carnet passe de 2\u00A0fiches à 1\u00A0fiche.")
                 && avecOui.Sortie.contains(u"\n  fiche 2 supprimée\n")
                 && avecOui.Sortie.contains(u"Carnet remplacé\u00A0: 1\u00A0fiche au lieu de 2\u00A0fiches."),
             qPrintable(avecOui.Sortie));
    QCOMPARE(LireOctets(carnet), FicheAccentuee());
}

// The whole summary, however long, and not a byte written nor a lock left:
// the folder of the logbook is as it was.
void TestCommandeCarnet::essaiDitToutEtNeChangeRien()
{
    QTemporaryDir donnees;
    QVERIFY(QDir(donnees.path()).mkdir("carnet"));
    const QString carnet = donnees.filePath("carnet/peche.adr");
    // The first column, « Fiche », carries the number each entry had when it was exported. With it
    // the command can tell which rows were removed from the file.
    QByteArray avant, csv = "Fiche;Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n";
    for (int i = 1; i <= 50; ++i) {
        avant += FicheBrute({QByteArray::number(i) + "/06", "", "", "Lac", ""});
        // Every other row dropped, and the numbers of the export kept.
        if (i % 2 == 1)
            csv += QByteArray::number(i) + ";" + QByteArray::number(i) + "/06;;;Lac;\r\n";
    }
    EcrireOctets(carnet, avant);
    EcrireOctets(donnees.filePath("modifie.csv"), csv);
    // Open in the window meanwhile: a trial does not need the lock.
    QProcess tenant;
    tenant.start(TIENT_VERROU, {carnet});
    // The holder writes a word once it has the lock. Without this wait, the trial could run before
    // the lock exists and prove nothing.
    QVERIFY(tenant.waitForReadyRead(10000));
    // Listed with the lock already taken, so the lock file is expected in both lists. QDir::System
    // also shows entries that are neither files nor folders.
    const QStringList dossier = QDir(donnees.filePath("carnet")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    const TResultat essai = Lancer({"importer", "modifie.csv", "--carnet", carnet, "--remplacer", "--essai"}, donnees.path());
    // Listed before the holder is stopped: its lock file goes away with it, and the two lists
    // would then differ for no fault of the command.
    const QStringList dossierApres =
        QDir(donnees.filePath("carnet")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // close ends the holder. The real replacement further down needs the lock to be free.
    tenant.close();
    tenant.waitForFinished(5000);
    QVERIFY2(essai.Statut == 0, qPrintable(essai.Erreurs));
    // The whole output is pinned down: it starts with the counts, goes as far as entry 50 without
    // being cut, and ends by saying that nothing changed.
    QVERIFY2(essai.Sortie.startsWith(u"Le carnet passe de 50\u00A0fiches à 25\u00A0fiches.\n  fiche 2 supprimée\n")
                 && essai.Sortie.contains(u"\n  fiche 50 supprimée\n") && !essai.Sortie.contains(u"autres changements")
                 && essai.Sortie.endsWith(QStringLiteral("Essai seulement\u00A0: le carnet «\u00A0%1\u00A0» est inchangé.\n")
                                              .arg(carnet)),
             qPrintable(essai.Sortie));
    QCOMPARE(LireOctets(carnet), avant);
    QCOMPARE(dossierApres, dossier);

    // Asked for real, the same summary is cut short.
    const TResultat pourDeBon = Lancer({"importer", "modifie.csv", "--carnet", carnet, "--remplacer", "--oui"}, donnees.path());
    QVERIFY2(pourDeBon.Statut == 0, qPrintable(pourDeBon.Erreurs));
    // 25 entries are removed; 20 are listed and the other 5 are counted in one line, which points
    // to --essai for the full list.
    QVERIFY2(pourDeBon.Sortie.contains(u"  et 5\u00A0autres changements\n«\u00A0importer --essai\u00A0» les montre tous"),
             qPrintable(pourDeBon.Sortie));
}

// The way back from « exporter --format json », from a file or a pipe.
void TestCommandeCarnet::importerUnExportJson()
{
    QTemporaryDir donnees;
    // The entries hold what JSON has to escape, quotation marks, a backslash and a line break, and
    // the last entry is entirely empty: it must come back as an entry, not vanish.
    const QByteArray carnet = FicheAccentuee() + FicheBrute({"16/06", "", "", "Lac \"du\" \\ Bourget", ""})
        + FicheBrute({"", "", "", "", ""});
    EcrireOctets(donnees.filePath("peche.adr"), carnet);
    // The third step sends the export straight into an import reading standard input. The status
    // checked is that of this last import, which is reached only if the first two commands
    // succeeded.
    const TResultat resultat = LancerShell(
        "\"$G\" exporter --format json --sortie carnet.json --carnet peche.adr"
        " && \"$G\" importer carnet.json --carnet neuf.adr"
        " && \"$G\" exporter --format json --carnet peche.adr | \"$G\" importer - --carnet tube.adr",
        donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    QVERIFY2(resultat.Sortie.contains(u"3\u00A0fiches ajoutées à «\u00A0neuf.adr\u00A0»"), qPrintable(resultat.Sortie));
    QCOMPARE(LireOctets(donnees.filePath("neuf.adr")), carnet);
    QCOMPARE(LireOctets(donnees.filePath("tube.adr")), carnet);

    // The file describes the logbook exactly as it is. There is then nothing to confirm, so the
    // command succeeds without --oui even with no terminal.
    const TResultat remplace = Lancer({"importer", "carnet.json", "--carnet", "peche.adr", "--remplacer"}, donnees.path());
    QVERIFY2(remplace.Statut == 0 && remplace.Sortie.contains(u"rien à remplacer"), qPrintable(remplace.Sortie + remplace.Erreurs));
}

namespace {

// The peak resident memory of one run of the command, in kilobytes, its
// output thrown away.
long PicKo(const QStringList &arguments)
{
    // Through time(1): a child started here would count this process's own
    // peak (its memory at the fork, the kernel keeps the highest).
    QTemporaryFile mesure;
    // Opening the temporary file creates it and fixes its name, which is handed to time as the
    // place to write the measure.
    if (!mesure.open())
        return -1;
    QProcess commande;
    commande.setStandardOutputFile(QProcess::nullDevice());
    commande.setStandardErrorFile(QProcess::nullDevice());
    // %M is the peak resident memory in kilobytes, and -o keeps it apart from what the command
    // itself writes.
    commande.start(QStringLiteral("/usr/bin/time"),
                   QStringList{"-f", "%M", "-o", mesure.fileName(), QStringLiteral(GRAVOLIN_CARNET)} + arguments);
    // time passes on the status of the command. 1 is accepted because a search without result ends
    // that way; anything higher means the measure is worth nothing. There is no time limit, as the
    // large runs may be slow.
    if (!commande.waitForFinished(-1) || commande.exitStatus() != QProcess::NormalExit || commande.exitCode() > 1)
        return -1;
    bool lu = false;
    // After « Command exited with non-zero status 1 », when it did.
    const long pic = QString::fromLatin1(mesure.readAll()).trimmed().split(u'\n').constLast().toLong(&lu);
    return lu ? pic : -1;
}

// Why the peak memory of a command cannot be measured here; nullptr when it
// can.
const char *SansMesureDuPic()
{
#ifdef __SANITIZE_ADDRESS__
    // The text returned is the reason that the callers hand to QSKIP.
    return "AddressSanitizer garde la mémoire libérée en quarantaine : mesuré dans la construction ordinaire";
#else
    return QFile::exists(QStringLiteral("/usr/bin/time")) ? nullptr : "time(1) absent : pas de mesure du pic de mémoire";
#endif
}

}

// The exports, the search and the JSON import read a slice at a time: 16 MB
// of entries all different cost no more memory than one entry (8 MB of
// margin, half of what holding them would take).
void TestCommandeCarnet::memoireBorneeQuelleQueSoitLaTaille()
{
    // Asked before anything is built, so that the test costs nothing where the measure is
    // impossible.
    if (const char *raison = SansMesureDuPic())
        QSKIP(raison);
    QTemporaryDir donnees;
    const QString petit = donnees.filePath("petit.adr");
    const QString grand = donnees.filePath("grand.adr");
    EcrireOctets(petit, FicheAccentuee());
    // A fixed seed gives the same bytes at every run, so a failure can be reproduced.
    std::mt19937 hasard(27);
    // 12,500 entries of 1280 bytes make 16,000,000 bytes. They are left uninitialised because the
    // loop writes each one.
    QByteArray octets(12'500 * TailleFiche, Qt::Uninitialized);
    // Every 256th byte is the length of a field, set to 255, its maximum. The others run from 0x20
    // to 0x20 + 0xdf = 0xff, which leaves out NUL and the control characters below the space.
    for (qsizetype i = 0; i < octets.size(); ++i)
        octets[i] = i % 256 == 0 ? char(255) : char(0x20 + hasard() % 0xe0);
    EcrireOctets(grand, octets);

    constexpr long MargeKo = 8 * 1024;
    // The same command is measured on one entry and on 12,500. The first figure covers the program
    // and its libraries, so the difference is what the size of the logbook costs.
    for (const QStringList &commande : {QStringList{"exporter", "--format", "csv"}, QStringList{"exporter", "--format", "json"},
                                        QStringList{"chercher", "introuvable"}}) {
        const QString sortie = donnees.filePath("sortie");
        // Exports go to a file; a search has no --sortie option and writes to standard output,
        // which PicKo discards.
        const QStringList vers = commande[0] == u"exporter" ? QStringList{"--sortie", sortie} : QStringList{};
        const long avecPetit = PicKo(commande + vers + QStringList{"--carnet", petit});
        const long avecGrand = PicKo(commande + vers + QStringList{"--carnet", grand});
        QVERIFY2(avecPetit > 0 && avecGrand > 0 && avecGrand - avecPetit < MargeKo,
                 qPrintable(QStringLiteral("%1 : %2 Ko pour une fiche, %3 Ko pour 16 Mo")
                                .arg(commande.join(u' ')).arg(avecPetit).arg(avecGrand)));
    }

    // Nor does the import of their JSON export, read an object at a time.
    for (const QString &nom : {u"petit"_qs, u"grand"_qs})
        QCOMPARE(PicKo({"exporter", "--format", "json", "--sortie", donnees.filePath(nom + ".json"), "--carnet",
                        donnees.filePath(nom + ".adr")})
                     > 0,
                 true);
    // The two imports create logbooks of their own, p2.adr and g2.adr, and leave the sources
    // alone.
    const long avecPetit = PicKo({"importer", donnees.filePath("petit.json"), "--carnet", donnees.filePath("p2.adr")});
    const long avecGrand = PicKo({"importer", donnees.filePath("grand.json"), "--carnet", donnees.filePath("g2.adr")});
    QVERIFY2(avecPetit > 0 && avecGrand > 0 && avecGrand - avecPetit < MargeKo,
             qPrintable(QStringLiteral("importer JSON : %1 Ko pour une fiche, %2 Ko pour 16 Mo").arg(avecPetit).arg(avecGrand)));
    // Low memory use must not come from skipping rows: the logbook rebuilt from the JSON file
    // equals the original to the byte.
    QCOMPARE(LireOctets(donnees.filePath("g2.adr")), octets);
}

// A replacement holds the rows read, and of the logbook only its digests:
// never both tables. The fields kept are still the logbook's own bytes,
// those after each text included.
void TestCommandeCarnet::remplacerNeTientQuUneTable()
{
    if (const char *raison = SansMesureDuPic())
        QSKIP(raison);
    QTemporaryDir donnees;
    constexpr qsizetype FichesDuGrand = 12'500; // 16 MB
    // Names the files of one size: .adr for the logbook, .csv for its export once edited, .attendu
    // for the bytes the logbook must have after the replacement.
    const auto chemin = [&donnees](bool grand, const char *extension) {
        return donnees.filePath(QLatin1StringView(grand ? "grand" : "petit") + QLatin1StringView(extension));
    };
    for (const bool grand : {false, true}) {
        // The generator starts again from the same seed for each size, so the small logbook is the
        // first entry of the large one.
        std::mt19937 hasard(27);
        QByteArray octets((grand ? FichesDuGrand : 1) * TailleFiche, Qt::Uninitialized);
        // Only letters from a to z, so that no field of the CSV file is quoted and the edit below
        // can find the end of the first one by its semicolon.
        for (qsizetype i = 0; i < octets.size(); ++i)
            octets[i] = i % 256 == 0 ? char(255) : char(u'a' + hasard() % 26);
        EcrireOctets(chemin(grand, ".adr"), octets);
        QCOMPARE(Lancer({"exporter", "--format", "csv", "--sortie", chemin(grand, ".csv"), "--carnet", chemin(grand, ".adr")},
                        donnees.path())
                     .Statut,
                 0);
        // The first field of the first row loses its last letter.
        QByteArray csv = LireOctets(chemin(grand, ".csv"));
        // From the inside out: the end of the header line, then the first semicolon after it,
        // which closes the first field of the first row. The character just before it is the last
        // letter of that field, and it is the one removed.
        csv.remove(csv.indexOf(';', csv.indexOf('\n')) - 1, 1);
        EcrireOctets(chemin(grand, ".csv"), csv);
        // The edited text has 254 letters instead of 255: the length byte says so, the letters
        // stay in bytes 1 to 254, and byte 255, which held the lost letter, becomes zero.
        octets[0] = char(254);
        octets[255] = 0; // a field imported anew has nothing after its text
        EcrireOctets(chemin(grand, ".attendu"), octets);
    }
    long pics[2] = {};
    for (const bool grand : {false, true}) {
        // A bool serves as index: pics[0] is the small logbook, pics[1] the large one.
        pics[grand] = PicKo({"importer", chemin(grand, ".csv"), "--remplacer", "--oui", "--carnet", chemin(grand, ".adr")});
        // All the other fields must keep the logbook's own bytes, though they came back through a
        // CSV file.
        QCOMPARE(LireOctets(chemin(grand, ".adr")), LireOctets(chemin(grand, ".attendu")));
    }
    constexpr long MargeKo = 8 * 1024;
    // One table is 16,000,000 / 1024 = 15,625 KB, and the margin adds 8192, so the limit is 23,817
    // KB. Holding both tables would add some 31,250 KB and go beyond it.
    QVERIFY2(pics[0] > 0 && pics[1] > 0 && pics[1] - pics[0] < FichesDuGrand * TailleFiche / 1024 + MargeKo,
             qPrintable(QStringLiteral("%1 Ko pour une fiche, %2 Ko pour 16 Mo").arg(pics[0]).arg(pics[1])));
}

void TestCommandeCarnet::remplacerDemandeSurLeTerminal_data()
{
    QTest::addColumn<QString>("reponse");
    QTest::addColumn<int>("statut");
    QTest::addColumn<QString>("fin"); // the last words, on the terminal or in the file
    QTest::addColumn<bool>("sortieFichier"); // standard output in a file
    const QString remplace = QStringLiteral("Carnet remplacé\u00A0:");
    const QString abandonne = QStringLiteral("remplacement abandonné");
    QTest::newRow("o") << "o" << 0 << remplace << false;
    QTest::newRow("O majuscule") << "O" << 0 << remplace << false;
    QTest::newRow("oui en toutes lettres") << "oui" << 0 << remplace << false;
    QTest::newRow("non") << "n" << 1 << abandonne << false;
    // An empty answer is the default, the capital N of [o/N]: nothing is replaced.
    QTest::newRow("Entrée") << "" << 1 << abandonne << false;
    // With standard output in a file, the question must still reach the terminal, and the answer
    // must still be read from it.
    QTest::newRow("o, sortie dans un fichier") << "o" << 0 << remplace << true;
    QTest::newRow("non, sortie dans un fichier") << "n" << 1 << abandonne << true;
}

// A terminal through script(1): the question is asked there, the answer read there.
void TestCommandeCarnet::remplacerDemandeSurLeTerminal()
{
    QFETCH(QString, reponse);
    QFETCH(int, statut);
    QFETCH(QString, fin);
    QFETCH(bool, sortieFichier);
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("script (util-linux) absent : pas de terminal à simuler");
    QTemporaryDir donnees;
    const QByteArray avant = FicheAccentuee() + FicheBrute({"16/06", "", "", "Lac", ""});
    EcrireOctets(donnees.filePath("peche.adr"), avant);
    // One row for two entries: the first entry disappears, and the second keeps its date but
    // changes its place. It becomes entry 1, which the message tells as « ancienne fiche 2 ».
    EcrireOctets(donnees.filePath("modifie.csv"), EnTeteCsv + "16/06;;;Lac du Bourget;\r\n");

    // The pause lets the command reach its question before the answer is typed. script gives it a
    // pseudo-terminal; -e makes script end with the status of the command, and being last in the
    // pipeline, script gives that status to the shell.
    const TResultat resultat = LancerShell(
        "(sleep 1; printf '" + reponse + "\\n') | script -qec '\"$G\" importer modifie.csv --carnet peche.adr --remplacer"
            + (sortieFichier ? " > sortie.txt" : "") + "' /dev/null",
        donnees.path());
    const QString changement =
        QStringLiteral("fiche 1 (ancienne fiche 2)\u00A0: «\u00A0Lieu\u00A0» «\u00A0Lac\u00A0» → «\u00A0Lac du Bourget\u00A0»");
    QVERIFY2(resultat.Sortie.contains(u"Remplacer le carnet\u00A0? [o/N]"), qPrintable(resultat.Sortie));
    QVERIFY2(resultat.Sortie.contains(changement), qPrintable(resultat.Sortie));
    // The file keeps a record of what was asked; the answer is its own.
    const QString fichier =
        sortieFichier ? QString::fromUtf8(LireOctets(donnees.filePath("sortie.txt"))) : QString();
    // When output goes to a file, the list of changes is written there as well as on the terminal,
    // but the question is not.
    QVERIFY2(fichier.contains(changement) == sortieFichier && !fichier.contains(u"[o/N]"), qPrintable(fichier));
    QVERIFY2((resultat.Sortie + fichier).contains(fin), qPrintable(resultat.Sortie + fichier));
    QCOMPARE(resultat.Statut, statut);
    // The logbook differs from before exactly when the status is 0: no refusal that writes, no
    // agreement without effect.
    QCOMPARE(LireOctets(donnees.filePath("peche.adr")) == avant, statut != 0);
}

// A NUL or a control character in a name or a field is shown, and cuts
// nothing after it.
void TestCommandeCarnet::messagesEntiersMalgreNulEtControles()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    QByteArray avant;
    // Four entries alike but for the place, so each one can be told apart in the summary below.
    for (const char *lieu : {"Lac", "Mer", "Rade", "Port"})
        avant += FicheBrute({"16/06", "", "", lieu, ""});
    EcrireOctets(carnet, avant);

    EcrireOctets(donnees.filePath("entete.csv"),
                 Octets("Date;Taux d'alcool;R\xc3\xa9sultats;Li\0eu\x1b[2J;M\xc3\xa9t\xc3\xa9o\r\n") + "1;;;;\r\n");
    const TResultat refus = Lancer({"importer", "entete.csv", "--carnet", carnet}, donnees.path());
    QCOMPARE(refus.Statut, 1);
    // The NUL and the escape character appear as \x00 and \x1b, so the terminal receives no
    // control sequence. The end of the message is compared, which shows that the NUL did not cut
    // the sentence.
    QVERIFY2(refus.Erreurs.endsWith(u"«\u00A0Li\\x00eu\\x1b[2J\u00A0» n'est pas une colonne du carnet, qui a «\u00A0Date\u00A0», "
                                    u"«\u00A0Taux d'alcool\u00A0», «\u00A0Résultats\u00A0», «\u00A0Lieu\u00A0», «\u00A0Météo\u00A0». "
                                    u"Le carnet est inchangé.\n"),
             qPrintable(refus.Erreurs));

    EcrireOctets(donnees.filePath("modifie.csv"),
                 EnTeteCsv + Octets("16/06;;;L\0ac;\r\n16/06;;;M\x07r;\r\n16/06;;;Ra\tde;\r\n16/06;;;Pont;\r\n"));
    const TResultat remplace = Lancer({"importer", "modifie.csv", "--carnet", carnet, "--remplacer", "--oui"}, donnees.path());
    QVERIFY2(remplace.Statut == 0, qPrintable(remplace.Erreurs));
    // Each row changes the place of the entry with the same number. The fourth has no special
    // character: it shows that the lines after a NUL, a bell or a tab are still printed.
    for (const QString &ligne : {u"fiche 1\u00A0: «\u00A0Lieu\u00A0» «\u00A0Lac\u00A0» → «\u00A0L\\x00ac\u00A0»"_qs,
                                 u"fiche 2\u00A0: «\u00A0Lieu\u00A0» «\u00A0Mer\u00A0» → «\u00A0M\\x07r\u00A0»"_qs,
                                 u"fiche 3\u00A0: «\u00A0Lieu\u00A0» «\u00A0Rade\u00A0» → «\u00A0Ra\\x09de\u00A0»"_qs,
                                 u"fiche 4\u00A0: «\u00A0Lieu\u00A0» «\u00A0Port\u00A0» → «\u00A0Pont\u00A0»"_qs,
                                 u"Carnet remplacé\u00A0: 4\u00A0fiches"_qs})
        QVERIFY2(remplace.Sortie.contains(ligne), qPrintable(remplace.Sortie));
}

// Three readers at the end of an ordinary pipe, then one on a named pipe, started in the
// background because each side waits for the other to open it.
void TestCommandeCarnet::lecteurPartiFinitCommeCat_data()
{
    QTest::addColumn<QString>("commande");
    QTest::newRow("exporter | head") << "\"$G\" exporter --carnet grand.adr | head -c 10";
    QTest::newRow("exporter json | head") << "\"$G\" exporter --format json --carnet grand.adr | head -c 10";
    QTest::newRow("chercher | head -1") << "\"$G\" chercher perche --carnet grand.adr | head -1";
    QTest::newRow("exporter vers un tube nommé") << "mkfifo t; head -c 10 t > /dev/null & \"$G\" exporter --carnet grand.adr --sortie t";
}

// The status the shell gives cat when its reader leaves (128 + SIGPIPE),
// and nothing said.
void TestCommandeCarnet::lecteurPartiFinitCommeCat()
{
    QFETCH(QString, commande);
    QTemporaryDir donnees;
    // 3000 entries with more than 200 characters each export to over 600,000 bytes. This is well
    // beyond the 64 KiB a Linux pipe normally holds, so the command is still writing when its
    // reader leaves.
    QByteArray grand;
    for (int i = 0; i < 3000; ++i)
        grand += FicheBrute({"16/06/2026", "0,2", QByteArray(200, 'x') + " perche", "Lac", ""});
    EcrireOctets(donnees.filePath("grand.adr"), grand);
    // PIPESTATUS[0] is the status of the first member of the pipeline, the command and not head.
    // What head prints goes to /dev/null, leaving only the echo on standard output.
    const TResultat resultat = LancerShell(commande + " > /dev/null; echo \"statut ${PIPESTATUS[0]}\"", donnees.path());
    // SIGPIPE is 13, and 128 + 13 = 141.
    QCOMPARE(resultat.Sortie, u"statut 141\n"_qs);
    QCOMPARE(resultat.Erreurs, QString());
    QCOMPARE(LireOctets(donnees.filePath("grand.adr")), grand);
}

void TestCommandeCarnet::peripheriqueEnEntreeRefuse_data()
{
    QTest::addColumn<QString>("commande");
    QTest::addColumn<QString>("message");
    // The device is refused under both ways of giving it: as a named file here, and as redirected
    // standard input in the next row. The message names the one that was used.
    QTest::newRow("fichier") << "\"$G\" importer /dev/zero --carnet peche.adr"
                             << "«\u00A0/dev/zero\u00A0» est un périphérique, pas un fichier CSV. Le carnet est inchangé.\n";
    QTest::newRow("entrée standard") << "\"$G\" importer - --carnet peche.adr < /dev/zero"
                                     << "l'entrée standard est un périphérique, pas un fichier CSV. Le carnet est inchangé.\n";
}

// A device never ends: it is refused at once, not copied until the disk is
// full (the limit only keeps a failing test from filling it).
void TestCommandeCarnet::peripheriqueEnEntreeRefuse()
{
    QFETCH(QString, commande);
    QFETCH(QString, message);
    QTemporaryDir donnees;
    const TResultat resultat = LancerShell("ulimit -f 20000; " + commande, donnees.path());
    QCOMPARE(resultat.Statut, 1);
    QVERIFY2(resultat.Erreurs.endsWith(message), qPrintable(resultat.Erreurs));
    // A refused import does not leave a new, empty logbook behind.
    QVERIFY(!QFile::exists(donnees.filePath("peche.adr")));
}

// The sentence agrees with the count, singular for one entry, and separates thousands. It is
// expected in full, so the quiet rows demand an empty standard error.
void TestCommandeCarnet::exporterDitCeQuIlAEcrit_data()
{
    QTest::addColumn<int>("fiches");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("fichier") << 2 << QStringList{"--sortie", "e.csv"} << "2\u00A0fiches exportées vers «\u00A0e.csv\u00A0».\n";
    QTest::newRow("une fiche") << 1 << QStringList{"--format", "json", "-o", "e.json"}
                               << "1\u00A0fiche exportée vers «\u00A0e.json\u00A0».\n";
    // Standard output carries the export itself here, so the sentence has to go to standard error,
    // or it would end up inside the CSV data.
    QTest::newRow("sortie standard, milliers") << 1234 << QStringList{}
                                               << "1\u202F234\u00A0fiches exportées vers la sortie standard.\n";
    QTest::newRow("-q") << 2 << QStringList{"-q", "--sortie", "e.csv"} << "";
    QTest::newRow("--silencieux") << 2 << QStringList{"--silencieux"} << "";
}

void TestCommandeCarnet::exporterDitCeQuIlAEcrit()
{
    QFETCH(int, fiches);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir donnees;
    EcrireOctets(donnees.filePath("c.adr"), FicheAccentuee().repeated(fiches));
    const TResultat resultat = Lancer(QStringList{"exporter", "--carnet", "c.adr"} + arguments, donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    QCOMPARE(resultat.Erreurs, message);
    // The export appears on standard output only when no file was named.
    QCOMPARE(resultat.Sortie.isEmpty(), arguments.contains("e.csv") || arguments.contains("e.json"));
}

// The rule behind the rows: --malgre-verrou passes over a lock whose holder cannot be checked, one
// from another machine or an empty one, but not over a holder running on this machine.
void TestCommandeCarnet::verrouRefuseOuPasseOutre_data()
{
    QTest::addColumn<QString>("verrou"); // ici (by a link too), autre machine, tube
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("statut");
    QTest::addColumn<QString>("message");
    const QString ouvert = QStringLiteral("est ouvert dans Le Gravolin");
    QTest::newRow("fenêtre ouverte, importer") << "ici" << QStringList{"importer", "ajout.csv"} << 1 << ouvert;
    QTest::newRow("fenêtre ouverte, restaurer") << "ici" << QStringList{"restaurer", "1"} << 1 << ouvert;
    // The holder opened the logbook through a symbolic link in another folder. The lock must still
    // be found when the command is given the real path.
    QTest::newRow("fenêtre ouverte par un lien, importer") << "lien" << QStringList{"importer", "ajout.csv"} << 1
                                                           << ouvert;
    QTest::newRow("fenêtre ouverte, malgré le verrou") << "ici" << QStringList{"importer", "ajout.csv", "--malgre-verrou"}
                                                      << 1 << ouvert;
    QTest::newRow("autre machine")
        << "autre" << QStringList{"importer", "ajout.csv"} << 1
        << "est ouvert dans un autre Gravolin, sur «\u00A0vieux-pc\u00A0» depuis le ";
    QTest::newRow("autre machine, malgré le verrou")
        << "autre" << QStringList{"importer", "ajout.csv", "--malgre-verrou"} << 0 << "";
    QTest::newRow("verrou en tube") << "tube" << QStringList{"importer", "ajout.csv"} << 1
                                    << "n'est pas un fichier ordinaire";
    // Left empty by a power cut, then the clock set back.
    QTest::newRow("verrou vide daté dans le futur") << "futur" << QStringList{"importer", "ajout.csv"} << 1
                                                    << "est ouvert dans un autre Gravolin";
    QTest::newRow("verrou vide daté dans le futur, malgré le verrou")
        << "futur" << QStringList{"importer", "ajout.csv", "--malgre-verrou"} << 0 << "";
    QTest::newRow("autre commande") << "commande" << QStringList{"importer", "ajout.csv"} << 1
                                    << "est ouvert par une autre commande gravolin-carnet";
}

void TestCommandeCarnet::verrouRefuseOuPasseOutre()
{
    QFETCH(QString, verrou);
    QFETCH(QStringList, arguments);
    QFETCH(int, statut);
    QFETCH(QString, message);
    QTemporaryDir donnees;
    // Two spaces in a row: the messages quote the path as it is.
    const QDir dossier(donnees.filePath("mes  carnets"));
    const QString carnet = dossier.filePath("peche.adr");
    const QString cheminVerrou = dossier.filePath(".peche.adr.lock");
    const QByteArray avant = FicheAccentuee();
    QVERIFY(dossier.mkpath("sauvegardes"));
    EcrireOctets(carnet, avant);
    EcrireOctets(donnees.filePath("ajout.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    // Gives « restaurer 1 » a backup to restore, so that the lock is the only reason left to
    // refuse.
    EcrireOctets(dossier.filePath("sauvegardes/peche.adr.000001.2026-12-01-080000.adr"), avant);

    QProcess tenant;
    if (verrou == "ici" || verrou == "lien" || verrou == "commande") {
        // The lock names its holder by its executable.
        const QString executable = donnees.filePath("gravolin-carnet");
        // The holder is copied under the name gravolin-carnet, so that the lock appears to belong
        // to another run of the command, not to the window.
        QVERIFY(QFile::copy(TIENT_VERROU, executable));
        // The window may hold the logbook through a link in another folder.
        const QString lien = donnees.filePath("lien.adr");
        QVERIFY(verrou != "lien" || QFile::link(carnet, lien));
        tenant.start(verrou == "commande" ? executable : QString(TIENT_VERROU), {verrou == "lien" ? lien : carnet});
        QVERIFY(tenant.waitForReadyRead(10000));
        // The word « pris » confirms that the lock is held before the command under test starts.
        QCOMPARE(tenant.readAllStandardOutput().trimmed(), QByteArray("pris"));
    } else if (verrou == "autre") {
        // The lock of a program on another machine, written by hand. The third line is the name of
        // the host, « vieux-pc », which the message must quote.
        EcrireOctets(cheminVerrou, "4242\ngravolin\nvieux-pc\nune-autre-machine\n");
    } else if (verrou == "futur") {
        EcrireOctets(cheminVerrou, {});
        // The access time is left alone, and the modification time is put three hours ahead: 3 ×
        // 3600 = 10,800 seconds. The age of such a lock is negative, so it cannot be judged old
        // enough to ignore.
        const timespec futur[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 3 * 3600, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(cheminVerrou).constData(), futur, 0), 0);
    } else {
        // What remains is the row « tube »: the lock is a named pipe, and opening it to read its
        // holder could block.
        QCOMPARE(::mkfifo(QFile::encodeName(cheminVerrou).constData(), 0600), 0);
    }
    const TResultat resultat = Lancer(arguments + QStringList{"--carnet", carnet}, donnees.path());
    // In the rows without a holder, the process was never started and these two lines do nothing.
    tenant.close();
    tenant.waitForFinished(5000);
    QCOMPARE(resultat.Statut, statut);
    if (statut != 0) {
        QVERIFY2(resultat.Erreurs.contains(message) && resultat.Erreurs.contains("Le carnet est inchangé."),
                 qPrintable(resultat.Erreurs));
        // The lock that is a pipe says nothing about who holds the logbook, and its message is
        // worded differently.
        if (verrou != "tube")
            QVERIFY2(resultat.Erreurs.contains(QStringLiteral("le carnet «\u00A0%1\u00A0» est ouvert").arg(carnet)),
                     qPrintable(resultat.Erreurs));
        QCOMPARE(LireOctets(carnet), avant);
    } else {
        QVERIFY2(resultat.Sortie.contains(u"1\u00A0fiche ajoutée"), qPrintable(resultat.Sortie));
    }
}

// Two wordings are expected. When the list of known logbooks cannot be used, the command says only
// that the logbook may have existed; when its line can be read, it also tells the number of
// entries.
void TestCommandeCarnet::listeDesCarnetsDouteuse_data()
{
    QTest::addColumn<QString>("liste");
    QTest::addColumn<QString>("message");
    const QString peutEtre = QStringLiteral("est introuvable\u00A0; il existait peut-être");
    QTest::newRow("liste en tube") << "tube" << peutEtre;
    QTest::newRow("liste de plus d'un mégaoctet") << "grande" << peutEtre;
    QTest::newRow("dossier d'état en lecture seule") << "lecture seule" << peutEtre;
    // Edited on another system: still read.
    QTest::newRow("fins de ligne CR LF") << "crlf" << QStringLiteral("est introuvable\u00A0; il contenait 1\u00A0fiche");
}

void TestCommandeCarnet::listeDesCarnetsDouteuse()
{
    QFETCH(QString, liste);
    QFETCH(QString, message);
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    const QString etat = donnees.filePath("etat/gravolin");
    // A line of the list holds the number of entries, the size in bytes and the path in
    // percent-encoding with its slashes kept. Here it is one entry of 1280 bytes.
    const QByteArray ligne = "1 1280 " + QFile::encodeName(carnet).toPercentEncoding("/");
    std::unique_ptr<TDisqueMemoire> disque;
    if (liste == "tube") {
        QVERIFY(QDir().mkpath(etat));
        // Reading a pipe without a writer would wait forever, so the list must be recognised as
        // unusable before it is read.
        QCOMPARE(::mkfifo(QFile::encodeName(etat + "/carnets").constData(), 0600), 0);
    } else if (liste == "grande") {
        QVERIFY(QDir().mkpath(etat));
        // The line of the logbook is correct and comes first, yet the answer expected is «
        // peut-être »: a file of more than 2 MiB is not used at all.
        EcrireOctets(etat + "/carnets", ligne + '\n' + QByteArray(2 << 20, 'x') + '\n');
    } else if (liste == "crlf") {
        QVERIFY(QDir().mkpath(etat));
        // The logbook is on the second line, and each line ends in CR LF. A carriage return left
        // at the end of the path would keep it from matching.
        EcrireOctets(etat + "/carnets", "3 3840 /ailleurs/autre.adr\r\n" + ligne + "\r\n");
    } else {
        // A list kept by earlier runs, then its folder can no longer be
        // written: a read-only disk under root, a 0500 folder otherwise.
        QString dossier = etat;
        // Root can write in a folder without write permission, so only a disk mounted read-only
        // refuses it. The link makes that disk appear as the state folder, etat.
        if (EstRoot()) {
            disque = std::make_unique<TDisqueMemoire>(1 << 20);
            QVERIFY2(disque->EstMonte(), qPrintable(disque->Erreur()));
            dossier = disque->Chemin("gravolin");
            QVERIFY(QDir().mkpath(dossier));
            QVERIFY(QFile::link(disque->Chemin(), donnees.filePath("etat")));
        }
        QVERIFY(QDir().mkpath(dossier));
        // The list knows another logbook but not this one, and from now on it cannot be completed.
        EcrireOctets(dossier + "/carnets", "3 3840 /ailleurs/autre.adr\n");
        if (EstRoot())
            QVERIFY2(disque->PasserEnLectureSeule(), qPrintable(disque->Erreur()));
        else
            QVERIFY(QFile::setPermissions(dossier, QFile::ReadOwner | QFile::ExeOwner));
        // The logbook is checked while its line cannot be added to the list, then it disappears.
        // The check must succeed all the same. The later refusal can then say only « peut-être ».
        EcrireOctets(carnet, FicheAccentuee());
        QCOMPARE(Lancer({"verifier", "--carnet", carnet}, donnees.path()).Statut, 0);
        QVERIFY(QFile::remove(carnet));
    }

    const TResultat refus = Lancer({"exporter", "--carnet", carnet}, donnees.path());
    // Write permission is given back before the first comparison that could end the test, so that
    // the scratch folder can be deleted in any case.
    if (!EstRoot())
        QFile::setPermissions(etat, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(refus.Statut, 1);
    QVERIFY2(refus.Erreurs.contains(message), qPrintable(refus.Erreurs));
    // A refused export does not create the logbook it could not find.
    QVERIFY(!QFile::exists(carnet));
}

void TestCommandeCarnet::listeDesCarnetsEcriteParVingt()
{
    // Twenty commands at once, each on its logbook: none forgets another's.
    QTemporaryDir donnees;
    // Pointers, because a QProcess can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<QProcess>> commandes;
    QStringList carnets;
    for (int i = 0; i < 20; ++i) {
        carnets << donnees.filePath(QStringLiteral("peche-%1.adr").arg(i));
        EcrireOctets(carnets.back(), FicheAccentuee());
        // All twenty are started before the first is waited for, so that their updates of the
        // shared list overlap.
        commandes.push_back(std::make_unique<QProcess>());
        Preparer(*commandes.back(), donnees.path());
        commandes.back()->setStandardInputFile(QProcess::nullDevice());
        commandes.back()->start(GRAVOLIN_CARNET, {"verifier", "--carnet", carnets.back()});
    }
    for (const auto &commande : commandes) {
        QVERIFY(commande->waitForFinished(30000));
        QCOMPARE(commande->exitCode(), 0);
    }
    // Each logbook is deleted and then asked for. The command can give its count only from the
    // line written by that logbook's own check, so an update overwritten by another process would
    // show here.
    for (const QString &carnet : std::as_const(carnets)) {
        QVERIFY(QFile::remove(carnet));
        const TResultat refus = Lancer({"exporter", "--carnet", carnet}, donnees.path());
        QCOMPARE(refus.Statut, 1);
        QVERIFY2(refus.Erreurs.contains(QStringLiteral("il contenait 1\u00A0fiche")), qPrintable(refus.Erreurs));
    }
}

void TestCommandeCarnet::carnetDisparuRefuseSaufNouveau()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    EcrireOctets(carnet, FicheAccentuee());
    EcrireOctets(donnees.filePath("ajout.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    // This check makes the command remember the logbook, with its one entry. Without it, the
    // deletion would be an ordinary absence.
    QCOMPARE(Lancer({"verifier", "--carnet", carnet}, donnees.path()).Statut, 0);
    QVERIFY(QFile::remove(carnet));

    const QString introuvable = QStringLiteral("Le carnet «\u00A0%1\u00A0» est introuvable\u00A0; il contenait 1\u00A0fiche "
                                               "(disque non monté, fichier déplacé\u00A0?).")
                                    .arg(carnet);
    const QStringList essai{"importer", "--remplacer", "--essai", "ajout.csv"};
    // Reading, adding and even trying a replacement are refused: an import that started a new
    // logbook would hide the loss of the old one.
    for (const QStringList &arguments : {QStringList{"exporter"}, QStringList{"importer", "ajout.csv"}, essai}) {
        const TResultat refus = Lancer(arguments + QStringList{"--carnet", carnet}, donnees.path());
        QCOMPARE(refus.Statut, 1);
        QVERIFY2(refus.Erreurs.contains(introuvable), qPrintable(refus.Erreurs));
        QVERIFY(!QFile::exists(carnet));
    }
    // With --nouveau-carnet the absence is accepted, and the trial counts from zero entries. It is
    // still a trial, so no logbook may appear.
    const TResultat essaiNeuf = Lancer(essai + QStringList{"--carnet", carnet, "--nouveau-carnet"}, donnees.path());
    QVERIFY2(essaiNeuf.Statut == 0, qPrintable(essaiNeuf.Erreurs));
    QVERIFY2(essaiNeuf.Sortie.contains(QStringLiteral("Le carnet passe de 0\u00A0fiche à 1\u00A0fiche.")),
             qPrintable(essaiNeuf.Sortie));
    QVERIFY(!QFile::exists(carnet));
    // The real import creates a logbook with the imported row alone.
    const TResultat nouveau = Lancer({"importer", "ajout.csv", "--carnet", carnet, "--nouveau-carnet"}, donnees.path());
    QVERIFY2(nouveau.Statut == 0, qPrintable(nouveau.Erreurs));
    QCOMPARE(LireOctets(carnet), FicheBrute({"17/06", "", "", "Mer", ""}));
}

void TestCommandeCarnet::sauvegardesListeesEtRestaurees()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    // The nine bytes of « partielle » follow the last whole entry, and have to be kept and counted
    // through the saves.
    const QByteArray v1 = FicheAccentuee() + "partielle";
    EcrireOctets(carnet, v1);
    const TResultat aucune = Lancer({"sauvegardes", "--carnet", carnet}, donnees.path());
    QCOMPARE(aucune.Statut, 0);
    QVERIFY2(aucune.Sortie.startsWith("Aucune sauvegarde de"), qPrintable(aucune.Sortie));

    EcrireOctets(donnees.filePath("ajout.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    QCOMPARE(Lancer({"importer", "ajout.csv", "--carnet", carnet}, donnees.path()).Statut, 0);
    const QByteArray v2 = LireOctets(carnet);
    // The new entry goes between the last whole entry and the nine extra bytes, which stay at the
    // end. Appended after them, it would be out of step with the 1280-byte entries.
    QCOMPARE(v2, FicheAccentuee() + FicheBrute({"17/06", "", "", "Mer", ""}) + "partielle");
    EcrireOctets(donnees.filePath("seule.csv"), EnTeteCsv + "18/06;;;Lac;\r\n");
    QCOMPARE(Lancer({"importer", "seule.csv", "--carnet", carnet, "--remplacer", "--oui"}, donnees.path()).Statut, 0);
    const QByteArray v3 = LireOctets(carnet);

    const TResultat liste = Lancer({"sauvegardes", "--carnet", carnet}, donnees.path());
    QCOMPARE(liste.Statut, 0);
    const QStringList lignes = liste.Sortie.split('\n', Qt::SkipEmptyParts);
    // The version kept before the replacement is also the newest backup: once.
    QCOMPARE(lignes.size(), 4);
    const QStringList plusRecente = SauvegardesListe(donnees.filePath("sauvegardes"));
    // Number 1 is the newest backup, the logbook as it was before the replacement: two entries and
    // the nine bytes. Its path ends the line, after a tab.
    QVERIFY2(lignes[1].startsWith("  1\tgardée le ")
                 && lignes[1].contains(u"2\u00A0fiches et 9\u00A0octets après la dernière (avant le dernier")
                 && lignes[1].endsWith('\t' + plusRecente.value(0)),
             qPrintable(liste.Sortie));
    QVERIFY2(lignes[2].startsWith("  2\tgardée le ") && lignes[2].contains(u"1\u00A0fiche et 9"),
             qPrintable(liste.Sortie));

    // Number 2 is the oldest of the two, the starting logbook v1.
    const TResultat restaure = Lancer({"restaurer", "2", "--carnet", carnet}, donnees.path());
    QVERIFY2(restaure.Statut == 0, qPrintable(restaure.Erreurs));
    QCOMPARE(LireOctets(carnet), v1);
    QVERIFY2(restaure.Sortie.contains("la version remplacée est gardée"), qPrintable(restaure.Sortie));
    // The version it replaced is the newest backup now; the one restored
    // is the logbook, not kept twice.
    QCOMPARE(LireOctets(SauvegardesListe(donnees.filePath("sauvegardes")).value(0)), v3);
    // Three distinct versions remain: v1 as the logbook, v3 and v2 as backups. That is 2 + 1, so
    // nothing was lost and nothing is kept twice.
    QCOMPARE(VersionsDistinctes(carnet).size(), SauvegardesListe(donnees.filePath("sauvegardes")).size() + 1);

    // There are still two backups, since one left the list and another joined it. The message
    // tells the numbers that can be used.
    const TResultat horsListe = Lancer({"restaurer", "9", "--carnet", carnet}, donnees.path());
    QCOMPARE(horsListe.Statut, 1);
    QVERIFY2(horsListe.Erreurs.contains("de 1 à 2"), qPrintable(horsListe.Erreurs));
}

// Nothing is replaced that cannot be kept first, as for --remplacer.
void TestCommandeCarnet::restaurerRefuseSansGarderLaVersionActuelle()
{
    TDossierSansPrivileges donnees;
    const QString carnet = donnees.Chemin("peche.adr");
    const QString sauvegardes = donnees.Chemin("sauvegardes");
    QVERIFY(QDir().mkpath(sauvegardes));
    const QString ancienne = sauvegardes + "/peche.adr.000001.2026-12-01-080000.adr";
    EcrireOctets(ancienne, FicheAccentuee());
    const QByteArray actuelle = FicheBrute({"17/06", "", "", "Mer", ""});
    EcrireOctets(carnet, actuelle);
    // The logbook, the backup and their folder are handed over before the folder is closed to
    // writing below.
    for (const QString &chemin : {carnet, ancienne, sauvegardes})
        DonnerAuSansPrivileges(chemin);
    // The folder can be read and entered but not written: the backup to restore is found, and the
    // current version cannot be added beside it.
    QVERIFY(QFile::setPermissions(sauvegardes, QFile::ReadOwner | QFile::ExeOwner));
    const TResultat resultat = LancerSansPrivileges({"restaurer", "1", "--carnet", carnet}, donnees.Chemin());
    // Writing is allowed again before any comparison, so that a failed test can still delete its
    // folder.
    QVERIFY(QFile::setPermissions(sauvegardes, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QCOMPARE(resultat.Statut, 1);
    QVERIFY2(resultat.Erreurs.contains(u"la version actuelle du carnet ne peut pas être gardée"),
             qPrintable(resultat.Erreurs));
    // Standard output must not claim that a version was kept.
    QVERIFY2(!resultat.Sortie.contains(u"gardée"), qPrintable(resultat.Sortie));
    QCOMPARE(LireOctets(carnet), actuelle);
    QCOMPARE(SauvegardesListe(sauvegardes), QStringList{ancienne});
}

// The numbers are those valid at the time of each restore. After « 10 », the version just replaced
// is the newest backup, so « 1 » undoes the restore.
void TestCommandeCarnet::restaurerEtRevenirNeCoutentRien_data()
{
    QTest::addColumn<QStringList>("restaurations");
    QTest::addColumn<bool>("carnetRendu");
    QTest::addColumn<bool>("remplacementAvant");
    QTest::newRow("la plus ancienne, puis retour") << QStringList{"10", "1"} << true << false;
    QTest::newRow("une du milieu") << QStringList{"5"} << false << false;
    QTest::newRow("deux fois la même") << QStringList{"3", "1", "1"} << false << false;
    // Kept apart by the replacement and numbered too: one version, two
    // files, and neither may stay beside the logbook it became.
    QTest::newRow("celle d'avant le remplacement") << QStringList{"1"} << false << true;
}

// Eleven saves keep eleven distinct versions: a restore, or its undo,
// removes none of them and keeps none twice.
void TestCommandeCarnet::restaurerEtRevenirNeCoutentRien()
{
    QFETCH(QStringList, restaurations);
    QFETCH(bool, carnetRendu);
    QFETCH(bool, remplacementAvant);
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    EcrireOctets(carnet, FicheAccentuee());
    // Eleven imports on top of the starting logbook make twelve versions, of which ten numbered
    // backups and the logbook remain. The last import can be a replacement, which also keeps its
    // previous version under the name avant-remplacement.
    for (int n = 1; n <= 11; ++n) {
        EcrireOctets(donnees.filePath("ajout.csv"), EnTeteCsv + QByteArray::number(n) + "/06;;;Mer;\r\n");
        const QStringList remplacer = remplacementAvant && n == 11 ? QStringList{"--remplacer", "--oui"} : QStringList{};
        QCOMPARE(Lancer(QStringList{"importer", "ajout.csv", "--carnet", carnet} + remplacer, donnees.path()).Statut, 0);
    }
    const QByteArray avant = LireOctets(carnet);
    const QSet<QByteArray> versions = VersionsDistinctes(carnet);
    // Ten backups and the logbook, all different. This set is the reference: the restores may move
    // versions between the two places but must not change it.
    QCOMPARE(versions.size(), 11);

    for (const QString &numero : restaurations) {
        const TResultat resultat = Lancer({"restaurer", numero, "--carnet", carnet}, donnees.path());
        QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    }
    if (carnetRendu)
        QCOMPARE(LireOctets(carnet), avant);
    // The restored version had this second name. It has become the logbook, so the name must not
    // stay beside it.
    if (remplacementAvant)
        QVERIFY(!QFileInfo::exists(donnees.filePath("sauvegardes/peche.adr.avant-remplacement.adr")));
    QCOMPARE(VersionsDistinctes(carnet), versions);
    // The set alone would not show a duplicate, so the number of files is checked as well.
    QCOMPARE(SauvegardesListe(donnees.filePath("sauvegardes")).size(), 10);
}

// The situations the logbook or its backup may be in when the restore begins, one for each row of
// the test below.
enum class Remise { MemesDroits, DroitsChanges, SansCarnet, AvantRemplacement, DeuxNoms };

void TestCommandeCarnet::restaurerRemetLaSauvegardeElleMeme_data()
{
    QTest::addColumn<Remise>("remise");
    QTest::newRow("mêmes droits") << Remise::MemesDroits;
    QTest::newRow("droits changés depuis") << Remise::DroitsChanges;
    QTest::newRow("carnet supprimé") << Remise::SansCarnet;
    // Its second name, kept apart by the replacement, goes too.
    QTest::newRow("celle d'avant le remplacement") << Remise::AvantRemplacement;
    // Another name would still hold it: written anew.
    QTest::newRow("sauvegarde à deux noms") << Remise::DeuxNoms;
}

// The backup put back becomes the logbook in one rename: no moment when
// it is both, which a restore killed there would leave behind.
void TestCommandeCarnet::restaurerRemetLaSauvegardeElleMeme()
{
    QFETCH(Remise, remise);
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    EcrireOctets(carnet, FicheAccentuee());
    const bool avantRemplacement = remise == Remise::AvantRemplacement;
    // Three imports give three backups: number 3 holds the starting logbook, number 1 the version
    // before the last import.
    for (int n = 1; n <= 3; ++n) {
        EcrireOctets(donnees.filePath("ajout.csv"), EnTeteCsv + QByteArray::number(n) + "/06;;;Mer;\r\n");
        const QStringList remplacer = avantRemplacement && n == 3 ? QStringList{"--remplacer", "--oui"} : QStringList{};
        QCOMPARE(Lancer(QStringList{"importer", "ajout.csv", "--carnet", carnet} + remplacer, donnees.path()).Statut, 0);
    }
    // The version that a replacement keeps apart is also the newest backup, number 1. The other
    // rows take one from the middle.
    const QString numero = avantRemplacement ? "1" : "2";
    // The list is newest first, like the command's own numbering, so the backup with number n is
    // at index n - 1.
    const QString chemin = SauvegardesListe(donnees.filePath("sauvegardes")).at(numero.toInt() - 1);
    if (remise == Remise::DroitsChanges)
        QCOMPARE(::chmod(QFile::encodeName(carnet).constData(), 0640), 0);
    else if (remise == Remise::SansCarnet)
        QVERIFY(QFile::remove(carnet));
    else if (remise == Remise::DeuxNoms)
        QCOMPARE(::link(QFile::encodeName(chemin).constData(), QFile::encodeName(donnees.filePath("ailleurs.adr")).constData()), 0);
    const QByteArray octets = LireOctets(chemin);
    // The backup gets a modification time far in the past. Were this date carried over to the
    // restored logbook, the comparison with debut would show it.
    const timespec ancienne[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(chemin).constData(), ancienne, 0), 0);
    struct stat avant {};
    // Read after the optional second link is made. The inode number identifies the file itself,
    // whatever its name.
    QCOMPARE(::stat(QFile::encodeName(chemin).constData(), &avant), 0);

    // Taken just before the run, as the earliest date the restored logbook may bear.
    const std::time_t debut = std::time(nullptr);
    const TResultat resultat = Lancer({"restaurer", numero, "--carnet", carnet}, donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    QCOMPARE(LireOctets(carnet), octets);
    // The backup has left the folder: it is now the logbook, not a copy of it.
    QVERIFY(!QFileInfo::exists(chemin));
    QVERIFY(!QFileInfo::exists(donnees.filePath("sauvegardes/peche.adr.avant-remplacement.adr")));
    // Dated as any save, not as the old version.
    QVERIFY(QFileInfo(carnet).lastModified().toSecsSinceEpoch() >= debut);
    struct stat apres {};
    QCOMPARE(::stat(QFile::encodeName(carnet).constData(), &apres), 0);
    // The same inode means the backup was renamed into place. With two names, the rename would
    // leave the other one pointing at the live logbook, so a new file is expected there.
    QCOMPARE(apres.st_ino == avant.st_ino, remise != Remise::DeuxNoms);
    // The backup dates from before the change of rights. The restored logbook must take those the
    // user has chosen since, not bring back the old ones.
    if (remise == Remise::DroitsChanges)
        QCOMPARE(apres.st_mode & 0777, 0640u);
}

// The version kept by a replacement stays until the next one is on disk:
// one that fails after the question (a file size limit) leaves it, and
// leaves nothing of its own.
void TestCommandeCarnet::remplacementRateGardeLaVersionDuPrecedent()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    const QByteArray v1 = FicheAccentuee();
    EcrireOctets(carnet, v1);
    EcrireOctets(donnees.filePath("un.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    QCOMPARE(Lancer({"importer", "un.csv", "--carnet", carnet, "--remplacer", "--oui"}, donnees.path()).Statut, 0);
    // The name under which a replacement keeps the version it replaces, apart from the numbered
    // backups.
    const QString garde = donnees.filePath("sauvegardes/peche.adr.avant-remplacement.adr");
    QCOMPARE(LireOctets(garde), v1);
    // Not a copy of the logbook: a second name of the backup that holds it.
    const auto inode = [](const QString &chemin) {
        struct stat etat {};
        return ::stat(QFile::encodeName(chemin).constData(), &etat) == 0 ? etat.st_ino : ino_t(0);
    };
    QCOMPARE(inode(garde), inode(SauvegardesListe(donnees.filePath("sauvegardes")).value(0)));
    const QByteArray v2 = LireOctets(carnet);
    const QStringList avant = QDir(donnees.filePath("sauvegardes")).entryList(QDir::Files | QDir::Hidden);

    // Ten rows make a logbook of 12,800 bytes, over the limit of 8000 set below, while the current
    // one, with a single entry, is well under it.
    QByteArray dix = EnTeteCsv;
    for (int n = 1; n <= 10; ++n)
        dix += QByteArray::number(n) + "/07;;;Lac;\r\n";
    EcrireOctets(donnees.filePath("dix.csv"), dix);
    // The import reads its file and has its confirmation from --oui, so the failure comes only
    // when the new logbook is written.
    const TResultat rate = LancerShell(
        "prlimit --fsize=8000 \"$G\" importer dix.csv --carnet peche.adr --remplacer --oui", donnees.path());
    QCOMPARE(rate.Statut, 1);
    QVERIFY2(rate.Erreurs.contains(u"Le carnet est inchangé"), qPrintable(rate.Erreurs));
    QCOMPARE(LireOctets(carnet), v2);
    QCOMPARE(LireOctets(garde), v1);
    // The folder is compared name by name, hidden ones included: the failed replacement may leave
    // neither a new backup nor a temporary file.
    QCOMPARE(QDir(donnees.filePath("sauvegardes")).entryList(QDir::Files | QDir::Hidden), avant);
}

// A save killed after keeping the logbook, before its rename, leaves the
// logbook and a backup that is the same file: the next save finds it kept
// already, instead of keeping it twice and pushing a distinct version out
// of the ten.
void TestCommandeCarnet::enregistrementsRatesGardentUneFois()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    const QByteArray v1 = FicheAccentuee();
    EcrireOctets(carnet, v1);
    QVERIFY(QDir(donnees.path()).mkdir("sauvegardes"));
    // Builds the state a killed save leaves: the backup is a hard link to the logbook, one file
    // with two names.
    const QString laissee = donnees.filePath("sauvegardes/peche.adr.000001.2026-01-01-000000.adr");
    QCOMPARE(::link(QFile::encodeName(carnet).constData(), QFile::encodeName(laissee).constData()), 0);
    EcrireOctets(donnees.filePath("un.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    QCOMPARE(Lancer({"importer", "un.csv", "--carnet", carnet}, donnees.path()).Statut, 0);

    const QStringList gardees = SauvegardesListe(donnees.filePath("sauvegardes"));
    // A single backup, under the name it already had: no second one was made for the same version.
    QCOMPARE(gardees, QStringList{laissee});
    // The import must put a new file in the logbook's place. Writing into the old one would have
    // changed this backup too, as they were the same file.
    QCOMPARE(LireOctets(laissee), v1);
}

// Eleven numbered versions (a killed save leaves one more than ten) and
// the logbook deleted: restoring one leaves ten, and the prune has nothing
// to take.
void TestCommandeCarnet::restaurerSansCarnetNElagueQuApres()
{
    QTemporaryDir donnees;
    QVERIFY(QDir(donnees.path()).mkdir("sauvegardes"));
    QSet<QByteArray> versions;
    for (int n = 1; n <= 11; ++n) {
        const QByteArray version = FicheBrute({QByteArray::number(n), "", "", "Mer", ""});
        // The number is padded to six digits, 000001 to 000011, so that the order of names follows
        // the order of versions.
        EcrireOctets(donnees.filePath(QString("sauvegardes/peche.adr.%1.2026-01-01-000000.adr").arg(n, 6, 10, QChar('0'))),
                     version);
        versions << version;
    }
    const QString carnet = donnees.filePath("peche.adr");
    // Counting from the newest, the fifth of eleven is number 000007. With no current logbook,
    // there is nothing to keep before it is put in place.
    const TResultat resultat = Lancer({"restaurer", "5", "--carnet", carnet}, donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    QCOMPARE(SauvegardesListe(donnees.filePath("sauvegardes")).size(), 10);
    // Ten backups and the logbook make up the same eleven versions. Pruning to ten before the
    // restore would have lost the oldest.
    QCOMPARE(VersionsDistinctes(carnet), versions);
}

void TestCommandeCarnet::remplacerUnCarnetNeufNeNommeRienDeGarde()
{
    QTemporaryDir donnees;
    EcrireOctets(donnees.filePath("un.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    // The logbook does not exist, and the command has never met it, so there is no need for
    // --nouveau-carnet.
    const TResultat resultat =
        Lancer({"importer", "un.csv", "--carnet", donnees.filePath("neuf.adr"), "--remplacer", "--oui"}, donnees.path());
    QVERIFY2(resultat.Statut == 0, qPrintable(resultat.Erreurs));
    QVERIFY2(resultat.Sortie.contains(u"Carnet remplacé\u00A0: 1\u00A0fiche au lieu de "), qPrintable(resultat.Sortie));
    // Nothing was replaced, so the output must not speak of a version kept, and the folder of
    // backups must not be created for nothing.
    QVERIFY(!resultat.Sortie.contains(u"gardée"));
    QVERIFY(!QFileInfo::exists(donnees.filePath("sauvegardes")));
}

void TestCommandeCarnet::copiesListeesEtSupprimees()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    EcrireOctets(carnet, FicheAccentuee());
    const QString secours = donnees.filePath("etat/gravolin/secours");
    QVERIFY(QDir().mkpath(secours));
    QStringList copies; // newest first
    for (int n = 1; n <= 2; ++n) {
        const QString copie = secours + QStringLiteral("/peche-2026-12-0%1-080000.adr").arg(n);
        // The first copy holds one entry and the second two, which lets the counts in the listing
        // tell them apart.
        EcrireOctets(copie, QByteArray(n * TailleFiche, 'x'));
        // The companion file names the logbook that the copy comes from, in percent-encoding. It
        // is what ties the copy to the --carnet given below.
        EcrireOctets(copie + ".origine", "carnet=" + QFile::encodeName(carnet).toPercentEncoding("/") + "\nxxh3-128=\n");
        // The date is set once the content is written, as writing would change it again.
        QFile fichier(copie);
        QVERIFY(fichier.open(QIODevice::ReadWrite)
                && fichier.setFileTime(QDateTime(QDate(2026, 12, n), QTime(8, 0)), QFileDevice::FileModificationTime));
        copies.prepend(copie);
    }
    const TResultat liste = Lancer({"copies", "--carnet", carnet}, donnees.path());
    QCOMPARE(liste.Statut, 0);
    const QStringList lignes = liste.Sortie.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lignes.size(), 4);
    // Number 1 is the newest copy. Each line gives the date to the second, the number of entries
    // and, after a tab, the path.
    QVERIFY2(lignes[1].startsWith(QStringLiteral("  1\técrite le 02/12/2026 à 8\u00A0h\u00A000\u00A0min\u00A000\u00A0s, 2\u00A0fiches\t")
                                   + copies[0]),
             qPrintable(liste.Sortie));
    QVERIFY2(lignes[2].startsWith(QStringLiteral("  2\técrite le 01/12/2026 à 8\u00A0h\u00A000\u00A0min\u00A000\u00A0s, 1\u00A0fiche\t")
                                   + copies[1]),
             qPrintable(liste.Sortie));

    // The companion must go with its copy, and the other copy must stay.
    const TResultat efface = Lancer({"copies", "--supprimer", "1", "--carnet", carnet}, donnees.path());
    QVERIFY2(efface.Statut == 0, qPrintable(efface.Erreurs));
    QVERIFY(!QFile::exists(copies[0]) && !QFile::exists(copies[0] + ".origine"));
    QVERIFY(QFile::exists(copies[1]));
    // The remaining copy is now number 1, so 2 no longer exists and the message gives the range «
    // de 1 à 1 ».
    const TResultat horsListe = Lancer({"copies", "--supprimer", "2", "--carnet", carnet}, donnees.path());
    QCOMPARE(horsListe.Statut, 1);
    QVERIFY2(horsListe.Erreurs.contains("de 1 à 1"), qPrintable(horsListe.Erreurs));
    // Neither the deletion nor the refusal touches the logbook.
    QCOMPARE(LireOctets(carnet), FicheAccentuee());
}

// What cannot be done once the new logbook is in place is told, and the
// command still succeeds: retrying would import the rows twice.
void TestCommandeCarnet::avertissementApresEnregistrementSansEchec()
{
    QTemporaryDir donnees;
    const QString carnet = donnees.filePath("peche.adr");
    EcrireOctets(carnet, FicheAccentuee());
    // A plain file has the name that the folder of backups needs, so the folder cannot be created,
    // even by root.
    EcrireOctets(donnees.filePath("sauvegardes"), "un fichier, pas un dossier");
    EcrireOctets(donnees.filePath("ajout.csv"), EnTeteCsv + "17/06;;;Mer;\r\n");
    const TResultat resultat = Lancer({"importer", "ajout.csv", "--carnet", carnet}, donnees.path());
    QCOMPARE(resultat.Statut, 0);
    // The two outputs say different things: the import succeeded, on standard output, and the
    // previous version was not kept, on standard error.
    QVERIFY2(resultat.Sortie.contains(u"1\u00A0fiche ajoutée"), qPrintable(resultat.Sortie));
    QVERIFY2(resultat.Erreurs.contains(u"gravolin-carnet\u00A0: Le carnet est enregistré, mais sa version précédente "
                                      u"n'a pas pu être gardée dans les sauvegardes."),
             qPrintable(resultat.Erreurs));
    // The new row is really in the logbook, as the status 0 says.
    QCOMPARE(LireOctets(carnet), FicheAccentuee() + FicheBrute({"17/06", "", "", "Mer", ""}));
}

// Supplies main with a core application and no graphical one, so the tests run without a display.
// The .moc file is included below because the class with Q_OBJECT is defined in this source file,
// not in a header.
QTEST_GUILESS_MAIN(TestCommandeCarnet)
#include "TestCommandeCarnet.moc"
