// Export, import, replacement and search of the logbook, without the command
// around them.

#include "ComparaisonImport.h"
#include "LignesComparaison.h"
#include "CsvCarnet.h"
#include "ERefusCarnet.h"
#include "ExamenUtf8.h"
#include "LecteurCsv.h"
#include "LecteurJson.h"
#include "FichierFiches.h"
#include "SauvegardeAvantRemplacement.h"
#include "ImportCarnet.h"
#include "JsonCarnet.h"
#include "LibellesChamps.h"
#include "OctetsAuHasard.h"
#include "RechercheCarnet.h"
#include "SupportOctets.h"
#include "TexteAnsi.h"
#include "TexteChamp.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <random>

namespace {

using TTextes = std::array<QByteArray, 5>;

const QByteArray EnTete = QByteArrayLiteral("Date,Taux d'alcool,R\xc3\xa9sultats,Lieu,M\xc3\xa9t\xc3\xa9o\r\n");

// Writes the mark FF FE, then each UTF-16 unit low byte first: É, U+00C9, gives C9 00. A character
// beyond the basic plane comes out as its two surrogates, four bytes, which the tests of cut files
// rely on.
QByteArray Utf16LE(const QString &texte)
{
    QByteArray octets("\xff\xfe");
    for (const QChar c : texte) {
        octets += static_cast<char>(c.unicode() & 0xff);
        octets += static_cast<char>(c.unicode() >> 8);
    }
    return octets;
}

// Both bounds are included. CR and LF are left out because an import turns a break in a one-line
// field into a space, and such a text would not come back as it was. The counter is an int, so a
// range ending at 0xff still stops.
QByteArray Octets(int debut, int fin)
{
    QByteArray octets;
    for (int c = debut; c <= fin; ++c)
        if (c != '\r' && c != '\n')
            octets += static_cast<char>(c);
    return octets;
}

// The length byte alone says where the text ends: zeros inside it are kept, and what follows it in
// the field is ignored.
QByteArray Texte(const TChaine255 &champ)
{
    return QByteArray(reinterpret_cast<const char *>(champ.Octets.data() + 1), champ.Octets[0]);
}

// Gives the texts in the order of LibellesChamps, the one in which the rows below are written:
// date, alcohol level, results, place, weather.
TTextes Textes(const TFiche &fiche)
{
    TTextes textes;
    for (std::size_t i = 0; i < LibellesChamps.size(); ++i)
        textes[i] = Texte(fiche.*LibellesChamps[i].Champ);
    return textes;
}

// Entries as a logbook made by hand holds them: every byte value, quotes,
// separators, blank and full fields, line breaks in the results, leftovers
// after each text.
std::vector<TTextes> TextesVaries()
{
    // 85 times three bytes is exactly 255, a full field whose breaks are CR LF already: an import
    // must not lengthen it.
    QByteArray resultatsPleins;
    for (int i = 0; i < 85; ++i)
        resultatsPleins += "x\r\n";
    // Breaks stand only in the third text, the results, and only as CR LF. These texts must
    // therefore come back exactly, without the rule that SelonLaRegle applies to the others.
    return {
        {Octets(0x00, 0x7f), Octets(0x80, 0xff), "ligne 1\r\n\"cit\xe9\x65\", ; fin\r\n\r\n  x ", "  espaces  ", ""},
        {"", "", "", "", ""},
        {QByteArray(255, '\xe9'), QByteArray(255, '"'), resultatsPleins, QByteArray(255, ';'), QByteArray(255, ',')},
        {"=1+1", "0,5 g/l", "\r\n", "\"", "M\xe9t\xe9o \x80 \x9c"},
        {"\t", "a\tb", "sep=;", "Date", "\xa0"},
    };
}

// Each entry gets the same leftovers after its texts, so a test that compares whole files also
// sees whether those bytes were kept.
QByteArray Carnet(const std::vector<TTextes> &textes)
{
    QByteArray octets;
    for (const auto &fiche : textes)
        octets += FicheBrute(fiche, "restes");
    return octets;
}

std::vector<TFiche> Fiches(const QByteArray &octets)
{
    // The division drops a partial entry at the end: 1980 bytes give one entry. The count comes
    // from TailleFiche and the copy from sizeof(TFiche), so the two must stay equal.
    std::vector<TFiche> fiches(static_cast<std::size_t>(octets.size() / TailleFiche));
    std::memcpy(fiches.data(), octets.constData(), fiches.size() * sizeof(TFiche));
    return fiches;
}

QString Refus(const std::function<void()> &code)
{
    // Gives the message of the refusal, or an empty text when code went through. Another kind of
    // exception is not caught here and fails the test that called.
    try {
        code();
    } catch (const ERefusCarnet &refus) {
        return refus.Message();
    }
    return {};
}

bool EstSaut(char c)
{
    return c == '\r' || c == '\n';
}

// What an import gives back for a stored text: in a one-line field each
// break (CR LF, CR or LF) is one space; in the results each break is CR LF
// where that still fits in 255 bytes, else the text is as stored.
QByteArray SelonLaRegle(const QByteArray &stocke, bool plusieursLignes)
{
    QByteArray rendu;
    for (qsizetype i = 0; i < stocke.size(); ++i) {
        if (!EstSaut(stocke[i])) {
            rendu += stocke[i];
            continue;
        }
        // CR LF is one break, while LF CR is two: in the results, a LF CR b becomes a, CR LF, CR
        // LF, b.
        if (stocke[i] == '\r' && i + 1 < stocke.size() && stocke[i + 1] == '\n')
            ++i;
        rendu += plusieursLignes ? QByteArray("\r\n") : QByteArray(" ");
    }
    // The size is judged on the whole converted text, never break by break: 42 times "ligne" with
    // LF, then "fin", is 255 bytes as stored and 297 with CR LF, so it stays wholly as stored.
    if (plusieursLignes && rendu.size() > LongueurMaxTexte)
        return stocke;
    return rendu;
}

FichierFiches::TFiches DepuisJson(const QByteArray &json)
{
    // The buffer is declared before the reader that takes it, so it is destroyed after it; the
    // entries are returned by value and need neither any more. The name given to the reader is the
    // one its refusals quote.
    QBuffer tampon;
    tampon.setData(json);
    tampon.open(QIODevice::ReadOnly);
    TLecteurJson lecteur(tampon, QStringLiteral("«\u00A0carnet.json\u00A0»"));
    return ImportCarnet::FichesDepuis(lecteur);
}

// Damaged and odd logbooks, as the window reads them; the name of each.
std::vector<std::pair<const char *, QByteArray>> CarnetsAbimes()
{
    const QByteArray tous = Octets(0, 255);
    QByteArray tousOctets;
    // Unlike Octets, this keeps CR and LF, so the texts cut from it also hold breaks where the
    // window would not write them.
    for (int c = 0; c < 256; ++c)
        tousOctets += static_cast<char>(c);
    // The last argument puts a CR among the leftovers. Read as part of a text, it would show up as
    // one more line break.
    const QByteArray une = FicheBrute({"14/07/2023", "0,8 g", "3 gardons\r\n1 perche", "\xc9tang", "Orage"}, "\xff\x0d");
    // The first logbook holds no whole entry and the second holds one before its partial one.
    // Texts with a zero byte are given with their length, since a plain literal would end at the
    // zero. The results of 254 letters and a CR would need 256 bytes with CR LF, so they must stay
    // as they are.
    return {
        {"1279 octets", une.left(TailleFiche - 1)},
        {"fiche partielle après une entière", une + une.left(700)},
        {"CR et LF isolés", FicheBrute({"a\rb", "\n", "a\n\rb\r", "\r\n\r\n", "fin\r"})},
        {"résultats de 255 octets coupés entre CR et LF", FicheBrute({"", "", QByteArray(254, 'x') + "\r", "", ""})},
        {"résultats à LF seuls qui ne tiennent plus en CR LF",
         FicheBrute({"", "", QByteArray("ligne\n").repeated(42) + "fin", "", ""})},
        {"résultats à LF seuls qui tiennent en CR LF", FicheBrute({"", "", "a\nb\n\nc", "", ""})},
        {"chaque octet", FicheBrute({tousOctets.left(255), tousOctets.right(1), tousOctets.mid(100, 155), "",
                                     tousOctets.mid(128, 127)})},
        {"zéros dans les textes", FicheBrute({QByteArray("ab\0cd", 5), QByteArray(1, '\0'), QByteArray("l\0\r\ns", 5),
                                              "", QByteArray("\0\0", 2)})},
        {"guillemets et séparateurs", FicheBrute({"\"", "\"\"", "\";\"", ",;\t", "sep=,"}, "\"")},
    };
}

}

// Qt Test runs a slot once for each row that its twin ending in _data adds, and each run starts
// afresh. The tests that write files do so in a temporary directory of their own, so no run
// depends on another. A new test must be declared among the private slots, or it is not run.
class TestCarnetCoeur : public QObject {
    Q_OBJECT

private slots:
    void exportPuisImportRendChaqueTexte_data();
    void exportPuisImportRendChaqueTexte();
    void exportPuisImportSelonLaRegle_data();
    void exportPuisImportSelonLaRegle();
    void exportProtegeTousLesSeparateurs_data();
    void exportProtegeTousLesSeparateurs();
    void exportJsonDansLOrdreDuCarnet();
    void jsonExportePuisImporteALIdentique();
    void jsonIllisibleRefuseAvecSaPlace_data();
    void jsonIllisibleRefuseAvecSaPlace();
    void jsonNumerosDeFicheAlignentLeRemplacement();
    void importeLesFichiersDesTableurs_data();
    void importeLesFichiersDesTableurs();
    void importeCommeLaFenetreStocke_data();
    void importeCommeLaFenetreStocke();
    void refusNommeLigneEtChampSansRienEcrire_data();
    void refusNommeLigneEtChampSansRienEcrire();
    void csvSansFicheNEcritRien();
    void examenUtf8QuelQueSoitLeDecoupage_data();
    void examenUtf8QuelQueSoitLeDecoupage();
    void remplacerDitCeQuiChangeEtGardeLAncien();
    void remplacerRefuseNEcritRien();
    void comparerFicheParFiche_data();
    void comparerFicheParFiche();
    void comparerUnGrandCarnet();
    void comparerUnGrandCarnetFicheParFiche_data();
    void comparerUnGrandCarnetFicheParFiche();
    void relireUnCarnetQuiAChangeRefuse();
    void remplacerParUnLienGardeACoteDuVrai();
    void octetsApresLaDerniereFicheGardes_data();
    void octetsApresLaDerniereFicheGardes();
    void ajouterUnExportModifieEstRefuse();
    void exportRetoucheParUnTableurReconnu();
    void chercherSansCasseNiAccents_data();
    void chercherSansCasseNiAccents();
};

void TestCarnetCoeur::exportPuisImportRendChaqueTexte_data()
{
    // The rows hold each separator in turn, and TextesVaries has texts with commas, semicolons and
    // tabs, so each separator also occurs inside the texts it has to separate.
    QTest::addColumn<QChar>("separateur");
    QTest::newRow("virgule") << QChar(u',');
    QTest::newRow("point-virgule") << QChar(u';');
    QTest::newRow("tabulation") << QChar(u'\t');
}

void TestCarnetCoeur::exportPuisImportRendChaqueTexte()
{
    QFETCH(QChar, separateur);
    const auto textes = TextesVaries();
    // The file does not exist before the import, which creates it. The count returned is compared
    // with the number of rows, and since one row is made of five empty texts, an entry left blank
    // must not be dropped as a blank line.
    const QByteArray csv = CsvCarnet::Ecrire(Fiches(Carnet(textes)), separateur);

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    QCOMPARE(ImportCarnet::ImporterCsv(chemin, csv), qsizetype(textes.size()));

    const FichierFiches::TFiches relues = FichierFiches::Charger(chemin).Fiches;
    QCOMPARE(relues.size(), textes.size());
    // Only the texts are compared: the leftovers put by Carnet have no place in a CSV and cannot
    // come back from it.
    for (std::size_t i = 0; i < textes.size(); ++i)
        QCOMPARE(Textes(relues[i]), textes[i]);
}

void TestCarnetCoeur::exportPuisImportSelonLaRegle_data()
{
    QTest::addColumn<QByteArray>("carnet");
    for (const auto &[nom, octets] : CarnetsAbimes())
        QTest::newRow(nom) << octets;
    // The seed is fixed so that the generator gives the same sequence on each run; a failing row
    // can be run again by its name.
    std::mt19937 hasard(1664);
    for (int i = 0; i < 40; ++i)
        QTest::newRow(qPrintable(QStringLiteral("au hasard %1").arg(i))) << OctetsAuHasard(hasard);
}

// Every text of every logbook the program reads comes back from its export,
// under the rule; and replacing the logbook by its own export changes no
// byte of it.
void TestCarnetCoeur::exportPuisImportSelonLaRegle()
{
    QFETCH(QByteArray, carnet);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    EcrireOctets(chemin, carnet);
    const FichierFiches::TFiches fiches = FichierFiches::Charger(chemin).Fiches;

    // The brace is no separator: it stands for the JSON round trip, so that the three forms share
    // the same checks.
    for (const QChar separateur : {QChar(u';'), QChar(u','), QChar(u'{')}) {
        const FichierFiches::TFiches importees = separateur == u'{' ? DepuisJson(JsonCarnet::Ecrire(fiches))
                                                                    : ImportCarnet::FichesDepuisCsv(CsvCarnet::Ecrire(fiches, separateur));
        QCOMPARE(importees.size(), fiches.size());
        // The expected text is worked out from the stored bytes by SelonLaRegle and not by the
        // code under test, so a fault in Stocker cannot hide in both sides of the comparison.
        for (std::size_t i = 0; i < fiches.size(); ++i)
            for (const TLibelleChamp &libelle : LibellesChamps)
                QCOMPARE(Texte(importees[i].*libelle.Champ),
                         SelonLaRegle(Texte(fiches[i].*libelle.Champ), libelle.PlusieursLignes));
    }

    ImportCarnet::TOptions remplacer;
    remplacer.Remplacer = true;
    // Nothing should be left to confirm, so this is not expected to run. If it does, it prints the
    // changes found, which tells the cause, and its answer stops the replacement.
    remplacer.Confirmer = [](const QString &changements) {
        qWarning("%s", qPrintable(changements));
        return false;
    };
    const ImportCarnet::TBilan bilan = ImportCarnet::Importer(
        chemin, ImportCarnet::FichesDepuisCsv(CsvCarnet::Ecrire(fiches, u';')), remplacer);
    // Even a logbook whose lone LF became CR LF in the entries imported must count as unchanged.
    // The bytes are compared whole, with the leftovers and the partial entry at the end.
    QVERIFY(!bilan.Ecrit);
    QCOMPARE(LireOctets(chemin), carnet);
}

void TestCarnetCoeur::exportProtegeTousLesSeparateurs_data()
{
    // Each row gives a stored text, then its form with a semicolon as separator and with a comma.
    // The two forms are the same in each row: a text with either separator or a tab is quoted
    // whichever one is in use.
    QTest::addColumn<QByteArray>("texte");
    QTest::addColumn<QByteArray>("pointVirgule");
    QTest::addColumn<QByteArray>("virgule");
    QTest::newRow("nu") << QByteArray("12/06") << QByteArray("12/06") << QByteArray("12/06");
    QTest::newRow("virgule décimale") << QByteArray("0,4 g/l") << QByteArray("\"0,4 g/l\"") << QByteArray("\"0,4 g/l\"");
    QTest::newRow("point-virgule") << QByteArray("Lac; Annecy") << QByteArray("\"Lac; Annecy\"")
                                   << QByteArray("\"Lac; Annecy\"");
    QTest::newRow("tabulation") << QByteArray("a\tb") << QByteArray("\"a\tb\"") << QByteArray("\"a\tb\"");
    QTest::newRow("guillemet") << QByteArray("une \"carpe\"") << QByteArray("\"une \"\"carpe\"\"\"")
                               << QByteArray("\"une \"\"carpe\"\"\"");
    QTest::newRow("CR seul") << QByteArray("a\rb") << QByteArray("\"a\rb\"") << QByteArray("\"a\rb\"");
    // The stored byte 80 is the euro sign of Windows-1252 and must come out as its three UTF-8
    // bytes, E2 82 AC, while É and é take two each.
    QTest::newRow("accents et euro") << QByteArray("\xc9t\xe9 \x80") << QByteArray("\xc3\x89t\xc3\xa9 \xe2\x82\xac")
                                     << QByteArray("\xc3\x89t\xc3\xa9 \xe2\x82\xac");
    QTest::newRow("espaces gardés") << QByteArray("  x  ") << QByteArray("  x  ") << QByteArray("  x  ");
}

void TestCarnetCoeur::exportProtegeTousLesSeparateurs()
{
    QFETCH(QByteArray, texte);
    QFETCH(QByteArray, pointVirgule);
    QFETCH(QByteArray, virgule);
    // The text goes in a one-line field and in the results, with empty fields between and after,
    // so an empty field must come out as nothing at all between two separators.
    const std::vector<TFiche> fiches = Fiches(FicheBrute({texte, "", texte, "", ""}));
    // The literal is cut after the mark because a hexadecimal escape takes in each hexadecimal
    // digit that follows: the D of Date would become part of it. The same cut is made elsewhere
    // before an a, an A or a c.
    QCOMPARE(CsvCarnet::Ecrire(fiches, u';'), QByteArray("\xef\xbb\xbf" "Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n")
                                                  + pointVirgule + ";;" + pointVirgule + ";;\r\n");
    QCOMPARE(CsvCarnet::Ecrire(fiches, u','), "\xef\xbb\xbf" + EnTete + virgule + ",," + virgule + ",,\r\n");
}

void TestCarnetCoeur::exportJsonDansLOrdreDuCarnet()
{
    const auto textes = TextesVaries();
    const QByteArray json = JsonCarnet::Ecrire(Fiches(Carnet(textes)));
    QJsonParseError erreur{};
    // Qt's own parser reads the export here, so the JSON is judged by something other than the
    // project's reader.
    const QJsonDocument document = QJsonDocument::fromJson(json, &erreur);
    QCOMPARE(erreur.error, QJsonParseError::NoError);
    QCOMPARE(document.array().size(), qsizetype(textes.size()));
    for (qsizetype i = 0; i < document.array().size(); ++i) {
        // QJsonObject sorts its keys, so this part can check the number of keys and their values
        // but not their order, which is looked for in the raw text further down.
        const QJsonObject objet = document.array()[i].toObject();
        QCOMPARE(objet.size(), qsizetype(LibellesChamps.size()));
        for (std::size_t j = 0; j < LibellesChamps.size(); ++j)
            QCOMPARE(objet.value(LibellesChamps[j].Nom).toString(),
                     TexteAnsi::VersTexte(textes[static_cast<std::size_t>(i)][j]));
    }
    // The keys as the record orders them, in every object.
    const QString texte = QString::fromUtf8(json);
    qsizetype position = 0;
    for (std::size_t i = 0; i < textes.size(); ++i)
        for (const TLibelleChamp &libelle : LibellesChamps) {
            // The colon is part of what is sought: the last entry has « Date » as a value, which a
            // comma follows and which must not pass for a key. Each search starts from the key
            // found before, so a key out of order is missed and gives -1 or a place in a later
            // object.
            const qsizetype suivante = texte.indexOf(u'"' + libelle.Nom.toString() + QStringLiteral("\": "), position);
            QVERIFY2(suivante > position || (i == 0 && suivante > 0), qPrintable(libelle.Nom.toString()));
            position = suivante;
        }
    // An empty logbook is still a whole JSON document, an empty array with its line end.
    QCOMPARE(JsonCarnet::Ecrire({}), QByteArray("[]\n"));
}

void TestCarnetCoeur::importeLesFichiersDesTableurs_data()
{
    QTest::addColumn<QByteArray>("fichier");
    QTest::addColumn<TTextes>("premiere");

    // What each file below must give for its first entry, in stored bytes. The C of « 25 °C » is
    // written \x43 because a plain C would be taken into the escape before it. The results are
    // expected with CR LF, also from the files that have a lone LF there.
    const TTextes attendue{"12/06/2026", "0,4 g/l", "3 truites\r\nune carpe", "\xc9tang de Berre", "Ensoleill\xe9, 25 \xb0\x43"};
    // Windows-1252, ";", CR LF: Excel's « CSV (séparateur: point-virgule) » and LibreOffice's default save in French.
    QTest::newRow("Excel en français, Windows-1252")
        << QByteArray("Date;Taux d'alcool;R\xe9sultats;Lieu;M\xe9t\xe9o\r\n"
                      "12/06/2026;0,4 g/l;\"3 truites\r\nune carpe\";\xc9tang de Berre;\"Ensoleill\xe9, 25 \xb0\x43\"\r\n")
        << attendue;
    // Excel's « Texte Unicode »: UTF-16 LE with its mark, tab-separated.
    const QString unicode = QStringLiteral("Date\tTaux d'alcool\tRésultats\tLieu\tMétéo\r\n"
                                           "12/06/2026\t0,4 g/l\t\"3 truites\r\nune carpe\"\tÉtang de Berre\t"
                                           "Ensoleillé, 25 °C\r\n");
    // Tabs separate the columns here, so the comma in « 0,4 g/l » needs no quotes.
    QTest::newRow("Texte Unicode d'Excel, UTF-16 LE") << Utf16LE(unicode) << attendue;
    // Written by hand with the high byte first, as Utf16LE only does the other order. Its lines
    // end in LF alone, even inside the results, which are still expected with CR LF.
    QByteArray utf16be("\xfe\xff");
    for (const QChar c : QStringLiteral("Date;Taux d'alcool;Résultats;Lieu;Météo\n12/06/2026;\"0,4 g/l\";\"3 truites\nune "
                                        "carpe\";Étang de Berre;\"Ensoleillé, 25 °C\"\n")) {
        utf16be += static_cast<char>(c.unicode() >> 8);
        utf16be += static_cast<char>(c.unicode() & 0xff);
    }
    QTest::newRow("UTF-16 BE") << utf16be << attendue;
    // The first line only names the separator: it must be taken neither for the header nor for an
    // entry.
    QTest::newRow("sep=; d'Excel")
        << QByteArray("sep=;\r\nDate;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n"
                      "12/06/2026;0,4 g/l;\"3 truites\r\nune carpe\";\xc3\x89tang de Berre;\"Ensoleill\xc3\xa9, 25 \xc2\xb0\x43\"\r\n")
        << attendue;
    // Five names and three empty columns make eight columns on each line. Columns empty from the
    // header down are accepted, unlike a sixth text under a header of five, which is refused
    // further down.
    QTest::newRow("colonnes vides au bout de chaque ligne")
        << QByteArray("\xef\xbb\xbf" "Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o;;;\r\n"
                      "12/06/2026;0,4 g/l;\"3 truites\r\nune carpe\";\xc3\x89tang de Berre;\"Ensoleill\xc3\xa9, 25 \xc2\xb0\x43\";;;\r\n"
                      ";;;;;;;\r\n")
        << attendue;
    // Names are matched despite capitals, missing accents, doubled or trailing spaces and a curly
    // apostrophe, which are the differences this header has from the one exported.
    QTest::newRow("en-tête sans accents, apostrophe typographique, casse et espaces")
        << QByteArray("DATE ; Taux  d\xe2\x80\x99" "alcool;Resultats;lieu;Meteo\n"
                      "12/06/2026;0,4 g/l;\"3 truites\r\nune carpe\";\xc3\x89tang de Berre;\"Ensoleill\xc3\xa9, 25 \xc2\xb0\x43\"\n")
        << attendue;
    // The texts must go to their fields by the names in the header and not by their position: here
    // the place comes first and the alcohol level last.
    QTest::newRow("colonnes dans un autre ordre")
        << QByteArray("Lieu,M\xc3\xa9t\xc3\xa9o,Date,R\xc3\xa9sultats,Taux d'alcool\r\n"
                      "\xc3\x89tang de Berre,\"Ensoleill\xc3\xa9, 25 \xc2\xb0\x43\",12/06/2026,\"3 truites\nune carpe\",\"0,4 g/l\"\r\n")
        << attendue;
    // Old Mac line ends: the separator comes from the header alone, not from
    // the decimal commas below it.
    QTest::newRow("CR seuls et virgules décimales")
        << QByteArray("Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r"
                      "12/06/2026;0,4 g/l;\"3 truites\r\nune carpe\";\xc3\x89tang de Berre;Ensoleill\xc3\xa9, 25 \xc2\xb0\x43\r"
                      "13/06/2026;0,5;0,6;0,7;0,8\r")
        << attendue;
    // Without a mark, the encoding has to be told from the bytes themselves: read as Windows-1252,
    // the É of the place would be stored as two characters.
    QTest::newRow("UTF-8 sans marque, tabulations")
        << QByteArray("Date\tTaux d'alcool\tR\xc3\xa9sultats\tLieu\tM\xc3\xa9t\xc3\xa9o\n"
                      "12/06/2026\t0,4 g/l\t\"3 truites\r\nune carpe\"\t\xc3\x89tang de Berre\tEnsoleill\xc3\xa9, 25 \xc2\xb0\x43\n")
        << attendue;
    // The blank line after the header must not become a first entry, and the last line counts
    // although no line end closes it.
    QTest::newRow("ligne blanche et dernière ligne sans fin")
        << QByteArray("Date,Taux d'alcool,R\xc3\xa9sultats,Lieu,M\xc3\xa9t\xc3\xa9o\r\n\r\n"
                      "12/06/2026,\"0,4 g/l\",\"3 truites\r\nune carpe\",\xc3\x89tang de Berre,\"Ensoleill\xc3\xa9, 25 \xc2\xb0\x43\"")
        << attendue;
}

void TestCarnetCoeur::importeLesFichiersDesTableurs()
{
    QFETCH(QByteArray, fichier);
    QFETCH(TTextes, premiere);
    const FichierFiches::TFiches fiches = ImportCarnet::FichesDepuisCsv(fichier);
    // Checked before the first entry is read: on failure QVERIFY leaves the function, so fiches[0]
    // is not reached on an empty list.
    QVERIFY(!fiches.empty());
    QCOMPARE(Textes(fiches[0]), premiere);
    // Only this file has a second entry to look at: its four decimal commas must still be inside
    // their texts, and the CR alone must have ended the line before it.
    if (QByteArray(QTest::currentDataTag()).startsWith("CR seuls")) {
        QCOMPARE(fiches.size(), std::size_t(2));
        QCOMPARE(Textes(fiches[1]), (TTextes{"13/06/2026", "0,5", "0,6", "0,7", "0,8"}));
    }
}

void TestCarnetCoeur::importeCommeLaFenetreStocke_data()
{
    QTest::addColumn<QByteArray>("ligne");
    QTest::addColumn<QByteArray>("lieu");
    QTest::addColumn<QByteArray>("resultats");
    // Three breaks, CR LF, LF and CR, give three spaces. Were CR LF taken as two breaks, there
    // would be two spaces after Étang.
    QTest::newRow("sauts de ligne dans un champ d'une ligne: un espace chacun")
        << QByteArray("a,b,c,\"\xc3\x89tang\r\nde\nBerre\rest\",e") << QByteArray("\xc9tang de Berre est") << QByteArray("c");
    QTest::newRow("LF et CR seul dans les résultats")
        << QByteArray("a,b,\"x\ny\rz\",d,e") << QByteArray("d") << QByteArray("x\r\ny\r\nz");
    // 253 letters and a lone LF are 254 characters in the file and 255 bytes once the LF is
    // written CR LF: the largest case that still takes the longer form.
    QTest::newRow("255 octets, saut de ligne compris")
        << (QByteArray("a,b,\"") + QByteArray(253, 'r') + "\n\",d,e") << QByteArray("d")
        << (QByteArray(253, 'r') + "\r\n");
    // One letter more than the row before: the field is full as read, so the LF stays alone
    // instead of the text being refused.
    QTest::newRow("LF seul gardé quand CR LF ne tient plus")
        << (QByteArray("a,b,\"") + QByteArray(253, 'r') + "\nr\",d,e") << QByteArray("d")
        << (QByteArray(253, 'r') + "\nr");
}

void TestCarnetCoeur::importeCommeLaFenetreStocke()
{
    QFETCH(QByteArray, ligne);
    QFETCH(QByteArray, lieu);
    QFETCH(QByteArray, resultats);
    // The line is joined to a header that ends with its own line end, so it is read as the one and
    // only entry, and has no line end of its own.
    const FichierFiches::TFiches fiches = ImportCarnet::FichesDepuisCsv(EnTete + ligne);
    QCOMPARE(fiches.size(), std::size_t(1));
    // The member names do not match the labels: the place is held in Telephone and the results in
    // Adresse.
    QCOMPARE(Texte(fiches[0].Telephone), lieu);
    QCOMPARE(Texte(fiches[0].Adresse), resultats);
}

void TestCarnetCoeur::refusNommeLigneEtChampSansRienEcrire_data()
{
    // The logbook in place before each refusal, compared with the file afterwards. bon is a row
    // that can be imported: put before or between faulty ones, it shows that a good row is not
    // written when another is refused.
    const QByteArray carnet = Carnet({{"a", "b", "c", "d", "e"}, {"f", "", "", "", "g"}});
    const QByteArray bon = "x,y,z,t,u\r\n";
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");

    QTest::newRow("colonne en trop après une ligne bonne")
        << carnet << EnTete + bon + "a,b,c,d,e,f\r\n" << "ligne 3, colonne 6\u00A0: colonne en trop";
    QTest::newRow("colonne manquante") << carnet << EnTete + "a,b,c,d\r\n" << "ligne 2, champ «\u00A0Météo\u00A0»\u00A0: absent";
    QTest::newRow("hors Windows-1252 après des sauts de ligne cités")
        << carnet << EnTete + "a,b,\"x\r\ny\nz\",d,e\r\na,b,c,\xe2\x9c\x93,e\r\n"
        << "ligne 5, champ «\u00A0Lieu\u00A0»\u00A0: le caractère «\u00A0✓\u00A0»";
    // The fish is two UTF-16 units. The message must show the whole character, not half of a pair.
    QTest::newRow("hors Windows-1252 hors du plan de base")
        << carnet << EnTete + bon + "\xf0\x9f\x8e\xa3,b,c,d,e\n" << "ligne 3, champ «\u00A0Date\u00A0»\u00A0: le caractère «\u00A0🎣\u00A0»";
    // 128 é and 128 x are 384 bytes in the UTF-8 file but 256 in the field: the size told is the
    // one in Windows-1252.
    QTest::newRow("256 octets")
        << carnet << EnTete + "a,b,c,d," + QByteArray("\xc3\xa9").repeated(128) + QByteArray(128, 'x') + "\r\n"
        << "ligne 2, champ «\u00A0Météo\u00A0»\u00A0: 256\u00A0octets";
    // 254 letters, a LF and a letter are 256 characters, too many even as read, so the count told
    // is that of the CR LF form, 257, with the note that explains the difference.
    QTest::newRow("256 octets dans les résultats, saut de ligne compris")
        << carnet << EnTete + "a,b,\"" + QByteArray(254, 'r') + "\nr\",d,e\r\n"
        << "ligne 2, champ «\u00A0Résultats\u00A0»\u00A0: 257\u00A0octets (sauts de ligne comptés pour deux)";
    // The open quote takes in the rest of the file, separators and line end included; the refusal
    // names the field where it was opened.
    QTest::newRow("guillemet jamais refermé")
        << carnet << EnTete + "a,\"b,c,d,e\r\n" << "ligne 2, champ «\u00A0Taux d'alcool\u00A0»\u00A0: guillemet jamais refermé";
    QTest::newRow("texte après le guillemet")
        << carnet << EnTete + "\"a\"b,c,d,e,f\r\n" << "ligne 2, champ «\u00A0Date\u00A0»\u00A0: texte après le guillemet fermant";
    // A file without a header has its first row read as one: « x » is then an unknown column, and
    // no row is imported under guessed names.
    QTest::newRow("sans en-tête") << carnet << bon << "ligne 1 (en-tête), colonne 1\u00A0: «\u00A0x\u00A0» n'est pas une colonne";
    QTest::newRow("colonne inconnue nommée")
        << carnet << QByteArray("Date;Taux;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n") + bon
        << "colonne 2\u00A0: «\u00A0Taux\u00A0» n'est pas une colonne du carnet";
    QTest::newRow("colonne manquante dans l'en-tête")
        << carnet << QByteArray("Date;Taux d'alcool;R\xc3\xa9sultats;Lieu\r\n") + bon
        << "la colonne «\u00A0Météo\u00A0» manque";
    // The name is refused at its second place, column 4, with the place of the first one. The
    // missing alcohol column of the same header is not what is told.
    QTest::newRow("colonne en double")
        << carnet << QByteArray("Date;Lieu;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n") + bon
        << "colonne 4\u00A0: «\u00A0Lieu\u00A0» déjà en colonne 2";
    // The mark settles that the file is UTF-8, so a bad byte is refused and the file is not read
    // again as Windows-1252. Two letters and two commas come before the byte, hence column 5.
    QTest::newRow("UTF-8 marqué mais abîmé")
        << carnet << "\xef\xbb\xbf" + EnTete + "a,b,\xe9,d,e\r\n"
        << "ligne 2, colonne 5\u00A0: l'octet 0xE9 n'est pas de l'UTF-8, le codage du reste du fichier";
    // Read as Windows-1252, each would have stored garbled accents.
    QTest::newRow("UTF-8 coupé dans son dernier caractère")
        << carnet << EnTete + "a,b,c,\xc3\x89tang de la For\xc3"
        << "le fichier est coupé au milieu d'un caractère UTF-8 (ligne 2, colonne 22)";
    // Columns count characters and not bytes: « a,b,c, » is 6, Étang brings it to 11, the comma,
    // Pluie and a space to 18, so the byte is at column 19, though É takes two bytes.
    QTest::newRow("un octet égaré dans de l'UTF-8")
        << carnet << EnTete + "a,b,c,\xc3\x89tang,Pluie \xe9paisse\r\n"
        << "ligne 2, colonne 19\u00A0: l'octet 0xE9 n'est pas de l'UTF-8";
    QTest::newRow("un octet égaré avant tout UTF-8")
        << carnet << QByteArray("Date,Taux d'alcool,Resultats,Lieu,Meteo\r\n\xe9t\xe9,b,c,d,e\r\nx,y,z,\xc3\x89tang,u\r\n")
        << "ligne 2, colonne 1\u00A0: l'octet 0xE9 n'est pas de l'UTF-8";
    // 0x81 cannot start a UTF-8 character and has no character in Windows-1252, so neither reading
    // is left.
    QTest::newRow("ni UTF-8 ni Windows-1252")
        << carnet << QByteArray("Date,Taux d'alcool,Resultats,Lieu,Meteo\r\na,b,c,\x81,e\r\n")
        << "ligne 2, colonne 7\u00A0: l'octet 0x81 n'est ni de l'UTF-8 ni du Windows-1252";
    // Dropping one byte leaves half a unit at the end; the next row drops two and leaves the first
    // half of a surrogate pair. The first shows in the byte count, the second only in the value of
    // the last unit.
    QTest::newRow("UTF-16 coupé à un octet impair")
        << carnet << Utf16LE(u"Date,Taux d'alcool,Résultats,Lieu,Météo\r\na,b,c,d,Forêt"_qs).chopped(1)
        << "le fichier UTF-16 est coupé au milieu d'un caractère";
    QTest::newRow("UTF-16 coupé dans une paire")
        << carnet << Utf16LE(u"Date,Taux d'alcool,Résultats,Lieu,Météo\r\na,b,c,d,🎣"_qs).chopped(2)
        << "le fichier UTF-16 est coupé au milieu d'un caractère";
    QTest::newRow("vide") << carnet << QByteArray() << "le fichier est vide";
    QTest::newRow("toutes les lignes refusées, en une fois")
        << carnet << EnTete + "a,b,c,d\r\n" + bon + "a,b,c,\xe2\x9c\x93,e\r\n" + bon + "a,\"b,c,d,e\r\n"
        << "3\u00A0lignes refusées\u00A0:\n  ligne 2, champ «\u00A0Météo\u00A0»\u00A0: absent (4 colonnes au lieu de 5)\n"
           "  ligne 4, champ «\u00A0Lieu\u00A0»\u00A0: le caractère «\u00A0✓\u00A0»";
    QTest::newRow("les vingt premières, puis leur nombre")
        << carnet << EnTete + QByteArray("a,b,c,d\r\n").repeated(1234)
        << "1\u202F234\u00A0lignes refusées\u00A0:\n  ligne 2, champ «\u00A0Météo\u00A0»\u00A0: absent (4 colonnes au lieu "
           "de 5)\n  ligne 3,";
    // Line numbers and sizes as French writes them, from every reader.
    const QByteArray mille = bon.repeated(1000);
    QTest::newRow("ligne 1 002, colonne en trop")
        << carnet << EnTete + mille + "a,b,c,d,e,f\r\n" << "ligne 1\u202F002, colonne 6\u00A0: colonne en trop";
    QTest::newRow("ligne 1 002, guillemet jamais refermé")
        << carnet << EnTete + mille + "a,\"b,c,d,e\r\n" << "ligne 1\u202F002, champ «\u00A0Taux d'alcool\u00A0»\u00A0: guillemet";
    QTest::newRow("ligne 1 002, octet qui n'est pas de l'UTF-8")
        << carnet << "\xef\xbb\xbf" + EnTete + mille + "a,b,\xe9,d,e\r\n" << "ligne 1\u202F002, colonne 5\u00A0: l'octet 0xE9";
    // The only row here with a size of more than three digits: it checks that sizes are grouped as
    // line numbers are.
    QTest::newRow("1 300 octets")
        << carnet << EnTete + "a,b,c,d," + QByteArray(1300, 'x') + "\r\n" << "ligne 2, champ «\u00A0Météo\u00A0»\u00A0: 1\u202F300\u00A0octets";
}

void TestCarnetCoeur::refusNommeLigneEtChampSansRienEcrire()
{
    QFETCH(QByteArray, avant);
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    EcrireOctets(chemin, avant);

    const QString refus = Refus([&] { ImportCarnet::ImporterCsv(chemin, csv); });
    // The message is only searched for the expected part, so a row may give just its beginning.
    // The two rows that list several lines also have their end checked below.
    QVERIFY2(refus.contains(message), qPrintable(refus));
    if (QByteArray(QTest::currentDataTag()).startsWith("toutes"))
        QVERIFY2(refus.endsWith(u"ligne 6, champ «\u00A0Taux d'alcool\u00A0»\u00A0: guillemet jamais refermé"), qPrintable(refus));
    if (QByteArray(QTest::currentDataTag()).startsWith("les vingt"))
        QVERIFY2(refus.endsWith(u"\n  ligne 21, champ «\u00A0Météo\u00A0»\u00A0: absent (4 colonnes au lieu de 5)\n"
                                u"  et 1\u202F214 de plus"),
                 qPrintable(refus));
    QCOMPARE(LireOctets(chemin), avant);
    // Hidden files are listed too: a refused import must leave neither a temporary file nor a
    // backup directory beside the logbook.
    QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"peche.adr"});
}

void TestCarnetCoeur::examenUtf8QuelQueSoitLeDecoupage_data()
{
    // Each row gives the bytes and the four answers expected: the offset from 0 of the first byte
    // that is not UTF-8, whether the text stops inside a character, whether a valid character of
    // several bytes occurs, and whether each byte has a character in Windows-1252.
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<qint64>("invalide"); // -1: UTF-8
    QTest::addColumn<bool>("coupe");
    QTest::addColumn<bool>("multioctets");
    QTest::addColumn<bool>("windows1252");
    QTest::newRow("deux, trois et quatre octets") << QByteArray("a\xc3\xa9" "b\xe2\x82\xac\xf0\x9f\x8e\xa3") << qint64(-1)
                                                  << false << true << true;
    QTest::newRow("Windows-1252") << QByteArray("For\xeat \x80 \xe9t\xe9") << qint64(3) << false << false << true;
    // The byte E9 at offset 3 is wrong before the unfinished C3 at the end. The first fault wins:
    // the text counts as invalid there and not as cut.
    QTest::newRow("coupé") << QByteArray("\xc3\xa9t\xe9 de la For\xc3") << qint64(3) << false << true << true;
    // The same text made valid up to its end: the first two bytes of a euro sign start at offset
    // 15. This is a cut text, and its offset is the start of the unfinished character, not the end
    // of the file.
    QTest::newRow("coupé seul") << QByteArray("\xc3\xa9t\xc3\xa9 de la For\xe2\x82") << qint64(15) << true << true << true;
    // C0 AF would decode to a slash, which UTF-8 must write in one byte. The longer form is
    // refused at its first byte, and the é after it still counts as a character of several bytes.
    QTest::newRow("forme trop longue") << QByteArray("a\xc0\xaf" "b\xc3\xa9") << qint64(1) << false << true << true;
    // ED A0 80 has the shape of a three-byte character but encodes U+D800, half of a surrogate
    // pair, which UTF-8 does not allow. It must not count as a valid character of several bytes.
    QTest::newRow("demi-paire") << QByteArray("a\xed\xa0\x80") << qint64(1) << false << false << true;
    QTest::newRow("octet sans Windows-1252") << QByteArray("abc\x8f") << qint64(3) << false << false << false;
}

// The blocks of a large file may cut a sequence anywhere: the verdict is
// the same for every place.
void TestCarnetCoeur::examenUtf8QuelQueSoitLeDecoupage()
{
    QFETCH(QByteArray, octets);
    QFETCH(qint64, invalide);
    QFETCH(bool, coupe);
    QFETCH(bool, multioctets);
    QFETCH(bool, windows1252);
    // Two cuts make three blocks, for each pair of places: the four bytes of « abc » and 8F are
    // read in 15 ways. Equal cuts, or a cut at either end, give empty blocks, which must change
    // nothing.
    for (qsizetype coupure = 0; coupure <= octets.size(); ++coupure) {
        for (qsizetype seconde = coupure; seconde <= octets.size(); ++seconde) {
            TExamenUtf8 examen;
            examen.Lire(QByteArrayView(octets).first(coupure));
            examen.Lire(QByteArrayView(octets).sliced(coupure, seconde - coupure));
            examen.Lire(QByteArrayView(octets).sliced(seconde));
            // Only here can an unfinished character be told from one that the next block would
            // have completed, so the answers are read after this call.
            examen.Finir();
            // Both cuts go into the message, so a failure can be replayed with the blocks that
            // caused it.
            const QByteArray ou = QByteArray::number(coupure) + "/" + QByteArray::number(seconde);
            QVERIFY2(examen.PremierInvalide() == invalide, ou + ": " + QByteArray::number(examen.PremierInvalide()));
            QVERIFY2(examen.Coupe() == coupe, ou);
            QVERIFY2(examen.Multioctets() == multioctets, ou);
            QVERIFY2(examen.Windows1252() == windows1252, ou);
        }
    }
}

void TestCarnetCoeur::csvSansFicheNEcritRien()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    // The file has its mark, a header and a blank line. It is accepted with a count of 0, and the
    // logbook must not be created for nothing.
    QCOMPARE(ImportCarnet::ImporterCsv(chemin, "\xef\xbb\xbf" + EnTete + "\r\n"), 0);
    QVERIFY(!QFile::exists(chemin));
}

void TestCarnetCoeur::remplacerDitCeQuiChangeEtGardeLAncien()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    // The first entry has a lone LF in its results and Carnet puts leftovers after each text: two
    // things a rewritten entry would lose. The CSV below has the same text with CR LF.
    const QByteArray avant = Carnet({{"1/06", "0", "rien\nde rien", "\xc9tang", "pluie"},
                                     {"2/06", "0", "", "Lac", ""},
                                     {"3/06", "", "", "Mer", ""}});
    EcrireOctets(chemin, avant);

    QString dit;
    ImportCarnet::TOptions remplacer;
    remplacer.Remplacer = true;
    // Keeps the summary shown to the user for the checks below, then accepts. dit is captured by
    // reference, so it must live as long as the options that hold this function.
    remplacer.Confirmer = [&dit](const QString &changements) {
        dit = changements;
        return true;
    };
    const ImportCarnet::TBilan bilan = ImportCarnet::Importer(
        chemin,
        ImportCarnet::FichesDepuisCsv(EnTete + "1/06,0,\"rien\r\nde rien\",\xc3\x89tang,pluie\r\n2/06,0,,Lac du Bourget,\r\n"),
        remplacer);
    QVERIFY(bilan.Ecrit);
    // The three checks cover the count before and after, an entry gone and a field changed, each
    // by its own line, so the order of the lines is left free.
    QVERIFY2(dit.contains(u"Le carnet passe de 3\u00A0fiches à 2\u00A0fiches."), qPrintable(dit));
    QVERIFY2(dit.contains(u"\n  fiche 3 supprimée\n"), qPrintable(dit));
    QVERIFY2(dit.contains(u"\n  fiche 2\u00A0: «\u00A0Lieu\u00A0» «\u00A0Lac\u00A0» → «\u00A0Lac du Bourget\u00A0»"),
             qPrintable(dit));

    // The unchanged entry keeps its bytes (its lone LF, what follows its texts).
    const QByteArray apres = LireOctets(chemin);
    QCOMPARE(apres.size(), 2 * TailleFiche);
    // The whole entry is compared, not just its texts: the imported one had CR LF and none of the
    // leftovers, and would differ.
    QCOMPARE(apres.left(TailleFiche), avant.left(TailleFiche));
    QCOMPARE(Texte(Fiches(apres)[1].Telephone), QByteArray("Lac du Bourget"));
    // The version kept is the file as it was before the replacement, byte for byte, not an export
    // of it.
    QCOMPARE(LireOctets(SauvegardeAvantRemplacement::Chemin(chemin)), avant);

    // The next replacement keeps the version it replaces instead.
    ImportCarnet::Importer(chemin, ImportCarnet::FichesDepuisCsv(EnTete + "9/06,,,,\r\n"), remplacer);
    // There is one such copy and not a series: it now holds the state after the first replacement,
    // and the oldest version is no longer under this name.
    QCOMPARE(LireOctets(SauvegardeAvantRemplacement::Chemin(chemin)), apres);
}

void TestCarnetCoeur::remplacerRefuseNEcritRien()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    const QByteArray avant = Carnet({{"1/06", "0", "", "\xc9tang", ""}});
    EcrireOctets(chemin, avant);
    ImportCarnet::TOptions remplacer;
    remplacer.Remplacer = true;
    // Answers no. Importer then throws instead of returning with Ecrit false, which is what it
    // does when nothing changes.
    remplacer.Confirmer = [](const QString &) { return false; };
    const QString refus = Refus([&] {
        ImportCarnet::Importer(chemin, ImportCarnet::FichesDepuisCsv(EnTete + "2/06,,,,\r\n"), remplacer);
    });
    QVERIFY2(refus.contains("abandonné"), qPrintable(refus));
    QCOMPARE(LireOctets(chemin), avant);
    // The copy must not be made before the answer: had it been, a refusal would have overwritten
    // the version kept by an earlier replacement.
    QVERIFY(!QFile::exists(SauvegardeAvantRemplacement::Chemin(chemin)));
}

// Through a link to the logbook, the replaced version goes where its
// backups go, beside the real file, named after it.
namespace {

// An entry told from the others by its place, « » being the empty entry.
std::vector<TFiche> Lieux(const QList<QByteArray> &lieux)
{
    // The entries differ only by their place, so a summary can only speak of « Lieu ». The results
    // use CR LF, which an import leaves alone. An empty place gives an entry with five empty
    // texts, the one that the summaries call « vide ».
    std::vector<TTextes> textes;
    for (const QByteArray &lieu : lieux)
        textes.push_back(lieu.isEmpty() ? TTextes{} : TTextes{"1/06", "0", "rien\r\nde rien", lieu, "pluie"});
    return Fiches(Carnet(textes));
}

// Compares as a replacement does: the old entries seen as before their
// export, the new ones as read.
ComparaisonFiches::TComparaison Comparer(std::span<const TFiche> anciennes, std::span<const TFiche> nouvelles,
                                         std::span<const qsizetype> numeros = {})
{
    // The two sides are not prepared alike, so they cannot be swapped. numeros gives, for each new
    // entry in turn, the number from 1 of the old entry it was; left empty, the pairs are found
    // from the texts alone.
    ComparaisonFiches::TEmpreintesFiches avant, apres;
    ComparaisonImport::AjouterAvantExport(anciennes, avant);
    ComparaisonFiches::Ajouter(nouvelles, apres);
    return ComparaisonFiches::Comparer(avant, apres, numeros);
}

QStringList Lignes(const ComparaisonFiches::TComparaison &comparaison, std::span<const TFiche> anciennes,
                   std::span<const TFiche> nouvelles, qsizetype auPlus = -1)
{
    // Old entries are fetched by index through a function. Its return type is written out so that
    // it gives a reference to the entry and not a copy. With auPlus at -1 the lines are not
    // limited.
    return LignesComparaison::Lignes(
        comparaison, [anciennes](qsizetype i) -> const TFiche & { return anciennes[std::size_t(i)]; }, nouvelles, auPlus);
}

}

void TestCarnetCoeur::comparerFicheParFiche_data()
{
    // Each row gives the places before, the places after, the entry numbers if the file has them,
    // and the summary in full. Old entries are named by their old number and new ones by their new
    // number.
    QTest::addColumn<QList<QByteArray>>("avant");
    QTest::addColumn<QList<QByteArray>>("apres");
    QTest::addColumn<QList<qsizetype>>("numeros");
    QTest::addColumn<QStringList>("lignes");
    const QList<QByteArray> cinq{"A", "B", "C", "D", "E"};
    // C, D and E move up by one place, but only because B went: a shift caused by a deletion must
    // not be told as a move.
    QTest::newRow("fiche 2 de 5 supprimée") << cinq << QList<QByteArray>{"A", "C", "D", "E"} << QList<qsizetype>{}
                                           << QStringList{"fiche 2 supprimée"};
    QTest::newRow("fiches ajoutées à la fin") << cinq << QList<QByteArray>{"A", "B", "C", "D", "E", "F", "G"}
                                             << QList<qsizetype>{} << QStringList{"fiches 6 à 7 ajoutées"};
    QTest::newRow("fiche insérée") << cinq << QList<QByteArray>{"A", "X", "B", "C", "D", "E"} << QList<qsizetype>{}
                                  << QStringList{"fiche 2 ajoutée"};
    QTest::newRow("fiche vide que le tableur perd") << QList<QByteArray>{"A", "B", ""} << QList<QByteArray>{"A", "B"}
                                                   << QList<qsizetype>{} << QStringList{"fiche 3 (vide) supprimée"};
    // An empty entry has nothing in common with the one that takes its place, so this is told as a
    // deletion and an addition, not as an edit of each field.
    QTest::newRow("fiche vide remplacée") << QList<QByteArray>{"A", ""} << QList<QByteArray>{"A", "B"} << QList<qsizetype>{}
                                         << QStringList{"fiche 2 (vide) supprimée", "fiche 2 ajoutée"};
    QTest::newRow("champ changé") << cinq << QList<QByteArray>{"A", "B", "C", "D (74)", "E"} << QList<qsizetype>{}
                                 << QStringList{"fiche 4\u00A0: «\u00A0Lieu\u00A0» «\u00A0D\u00A0» → «\u00A0D (74)\u00A0»"};
    // D was entry 4 and is entry 3 once A is gone. The line starts with the new number and gives
    // the old one only because the two differ.
    QTest::newRow("champ changé après une suppression")
        << cinq << QList<QByteArray>{"B", "C", "D (74)", "E"} << QList<qsizetype>{}
        << QStringList{"fiche 1 supprimée",
                       "fiche 3 (ancienne fiche 4)\u00A0: «\u00A0Lieu\u00A0» «\u00A0D\u00A0» → «\u00A0D (74)\u00A0»"};
    QTest::newRow("tri") << QList<QByteArray>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}
                        << QList<QByteArray>{"A", "B", "I", "H", "G", "F", "E", "D", "C", "J"} << QList<qsizetype>{}
                        << QStringList{"fiches 3 à 9 réordonnées"};
    // One entry going past three others is told as the move of that one, not as three entries
    // moving up nor as a range in a new order.
    QTest::newRow("fiche déplacée") << cinq << QList<QByteArray>{"A", "C", "D", "E", "B"} << QList<qsizetype>{}
                                   << QStringList{"fiche 2 déplacée, elle devient la fiche 5"};
    // A moved entry edited on the way is only found by its number.
    const QList<QByteArray> deplaceeChangee{"D2", "A", "B", "C"};
    // A, B and C are paired by their order. D2 at the top cannot then be paired with D at the
    // bottom, and reads as one entry removed and one added.
    QTest::newRow("sans numéros") << QList<QByteArray>{"A", "B", "C", "D"} << deplaceeChangee << QList<qsizetype>{}
                                 << QStringList{"fiche 4 supprimée", "fiche 1 ajoutée"};
    // The same lists with numbers: the 4 on the first new entry ties D2 to D, so the summary can
    // tell both the move and the edit.
    QTest::newRow("numéros de la colonne Fiche")
        << QList<QByteArray>{"A", "B", "C", "D"} << deplaceeChangee << QList<qsizetype>{4, 1, 2, 3}
        << QStringList{"fiche 4 déplacée, elle devient la fiche 1",
                       "fiche 1 (ancienne fiche 4)\u00A0: «\u00A0Lieu\u00A0» «\u00A0D\u00A0» → «\u00A0D2\u00A0»"};
    // Two new entries claim the old entry 4. The summary must be the one of the row without
    // numbers.
    QTest::newRow("numéros en double ignorés")
        << QList<QByteArray>{"A", "B", "C", "D"} << deplaceeChangee << QList<qsizetype>{4, 4, 2, 3}
        << QStringList{"fiche 4 supprimée", "fiche 1 ajoutée"};
    // The length is given because of the zero byte. Printed raw, the escape sequence would act on
    // the terminal that shows the summary, so control bytes are expected as \x and two digits.
    QTest::newRow("octets de contrôle montrés")
        << QList<QByteArray>{"A"} << QList<QByteArray>{QByteArray("a\0b\x1b[31m", 8)} << QList<qsizetype>{}
        << QStringList{"fiche 1\u00A0: «\u00A0Lieu\u00A0» «\u00A0A\u00A0» → «\u00A0a\\x00b\\x1b[31m\u00A0»"};
    QTest::newRow("rien ne change") << cinq << cinq << QList<qsizetype>{} << QStringList{};
}

void TestCarnetCoeur::comparerFicheParFiche()
{
    QFETCH(QList<QByteArray>, avant);
    QFETCH(QList<QByteArray>, apres);
    QFETCH(QList<qsizetype>, numeros);
    QFETCH(QStringList, lignes);
    const std::vector<TFiche> anciennes = Lieux(avant);
    std::vector<TFiche> nouvelles = Lieux(apres);
    const auto comparaison = Comparer(anciennes, nouvelles, numeros);
    // The whole list is compared, so a line too many fails as surely as a missing one.
    QCOMPARE(Lignes(comparaison, anciennes, nouvelles), lignes);
}

// A large logbook reversed is one reordering, as a small one; only entries
// identical by thousands are too alike to align, which the summary says; a
// long summary is cut with the count of the rest.
void TestCarnetCoeur::comparerUnGrandCarnet()
{
    // The places are numbered from 0 here, so « lieu 0 » is entry 1. Each is distinct, which
    // leaves no doubt about which entry became which.
    QList<QByteArray> lieux;
    for (int i = 0; i < 3000; ++i)
        lieux << "lieu " + QByteArray::number(i);
    QList<QByteArray> renverses(lieux.rbegin(), lieux.rend());
    const std::vector<TFiche> anciennes = Lieux(lieux);
    std::vector<TFiche> nouvelles = Lieux(renverses);
    auto comparaison = Comparer(anciennes, nouvelles);
    QCOMPARE(Lignes(comparaison, anciennes, nouvelles),
             QStringList{"fiches 1 à 3\u202F000 réordonnées"});

    // Place 10 of the reversed list held « lieu 2989 », the old entry 2990. With its text gone it
    // is told as removed, and the new one as added at entry 11; the rest is still one reordering.
    renverses[10] = "ailleurs";
    nouvelles = Lieux(renverses);
    comparaison = Comparer(anciennes, nouvelles);
    QStringList lignes = Lignes(comparaison, anciennes, nouvelles);
    QCOMPARE(lignes, (QStringList{"fiche 2\u202F990 supprimée", "fiches 1 à 3\u202F000 réordonnées", "fiche 11 ajoutée"}));

    // With one entry before and one after, the list has 2102 entries, of which 2100 are equal. The
    // changes are put at both ends and in the middle, at index 1000, which is entry 1001.
    QList<QByteArray> pareilles(2100, "même");
    pareilles.prepend("premier");
    pareilles << "dernier";
    QList<QByteArray> uneAutre = pareilles;
    uneAutre.first() = "premier (74)";
    uneAutre[1000] = "autre";
    uneAutre.last() = "dernier (74)";
    const std::vector<TFiche> identiques = Lieux(pareilles);
    nouvelles = Lieux(uneAutre);
    comparaison = Comparer(identiques, nouvelles);
    lignes = Lignes(comparaison, identiques, nouvelles);
    // Giving up the exact alignment must be said in the first line and in Alignee. The changes are
    // still listed after it, the addition in the middle last.
    QVERIFY2(!comparaison.Alignee && lignes.first().startsWith(u"Trop de fiches identiques")
                 && lignes.last() == u"fiche 1\u202F001 ajoutée",
             qPrintable(lignes.join(u'\n')));

    // Keeps one entry in two, so 1500 are removed and no two of them are neighbours that could
    // share a line. With two lines allowed, 1498 changes are left for the closing count.
    QList<QByteArray> unSurDeux;
    for (int i = 0; i < 3000; i += 2)
        unSurDeux << lieux[i];
    nouvelles = Lieux(unSurDeux);
    comparaison = Comparer(anciennes, nouvelles);
    QCOMPARE(Lignes(comparaison, anciennes, nouvelles, 2),
             (QStringList{"fiche 2 supprimée", "fiche 4 supprimée", "et 1\u202F498\u00A0autres changements"}));
}

void TestCarnetCoeur::comparerUnGrandCarnetFicheParFiche_data()
{
    QTest::addColumn<QList<QByteArray>>("avant");
    QTest::addColumn<QList<QByteArray>>("apres");
    QTest::addColumn<QStringList>("lignes");
    QList<QByteArray> lieux;
    // The places are numbered from 1 here, unlike in the test before, so « lieu 10 » is entry 10,
    // at index 9.
    for (int i = 1; i <= 2500; ++i)
        lieux << "lieu " + QByteArray::number(i);
    const QString lieu = QStringLiteral("«\u00A0Lieu\u00A0»");

    // An edit and an addition together: the entry added at the end must not be taken for the one
    // edited. The 2500 entries before it make it number 2501.
    QList<QByteArray> apres = lieux;
    apres[9] = "lieu 10 (74)";
    apres << "nouveau";
    QTest::newRow("modifiée et ajoutée")
        << lieux << apres
        << QStringList{"fiche 10\u00A0: " + lieu + " «\u00A0lieu 10\u00A0» → «\u00A0lieu 10 (74)\u00A0»",
                       "fiche 2\u202F501 ajoutée"};

    // The count stays at 2500, so comparing entry with entry by position would show changes from
    // entry 10 to the end instead of these two.
    apres = lieux;
    apres.removeAt(9);
    apres << "nouveau";
    QTest::newRow("supprimée et ajoutée") << lieux << apres
                                          << QStringList{"fiche 10 supprimée", "fiche 2\u202F500 ajoutée"};

    apres = lieux;
    // The move comes first: it brings the old entry 1250 to index 1248, and the next line edits it
    // there. That is why it is told as entry 1249 with its old number beside it.
    apres.move(9, 2499);
    apres[1248] = "lieu 1250 (74)";
    QTest::newRow("déplacée et modifiée")
        << lieux << apres
        << QStringList{"fiche 10 déplacée, elle devient la fiche 2\u202F500",
                       "fiche 1\u202F249 (ancienne fiche 1\u202F250)\u00A0: " + lieu
                           + " «\u00A0lieu 1250\u00A0» → «\u00A0lieu 1250 (74)\u00A0»"};

    apres = lieux;
    // Indexes 10 to 109 are entries 11 to 110. The edit at entry 2000 lies outside the block and
    // must still be told as an edit.
    std::reverse(apres.begin() + 10, apres.begin() + 110);
    apres[1999] = "lieu 2000 (74)";
    apres << "nouveau";
    QTest::newRow("bloc réordonné, modifiée et ajoutée")
        << lieux << apres
        << QStringList{"fiches 11 à 110 réordonnées",
                       "fiche 2\u202F000\u00A0: " + lieu + " «\u00A0lieu 2000\u00A0» → «\u00A0lieu 2000 (74)\u00A0»",
                       "fiche 2\u202F501 ajoutée"};

    // Of identical entries, the edited one is the one that is no longer there.
    apres = lieux;
    apres[4] = apres[5] = apres[6] = "copie";
    // Copied once the three equal entries are in place and before one of them is edited. The old
    // list therefore has three copies and the new one two.
    QList<QByteArray> avant = apres;
    apres[4] = "copie (74)";
    apres << "nouveau";
    QTest::newRow("une de trois fiches identiques modifiée")
        << avant << apres
        << QStringList{"fiche 5\u00A0: " + lieu + " «\u00A0copie\u00A0» → «\u00A0copie (74)\u00A0»",
                       "fiche 2\u202F501 ajoutée"};

    // Thousands of identical entries are too many pairs to align exactly:
    // the order of the others still pairs the entries edited around them.
    QList<QByteArray> pareilles(2100, "même");
    pareilles.prepend("premier");
    pareilles << "dernier";
    // Unlike the list in the test above, nothing changes in the middle: only the first and the
    // last entry are edited, and both must read as edits.
    apres = pareilles;
    apres.first() = "premier (74)";
    apres.last() = "dernier (74)";
    QTest::newRow("fiches identiques par milliers")
        << pareilles << apres
        << QStringList{"fiche 1\u00A0: " + lieu + " «\u00A0premier\u00A0» → «\u00A0premier (74)\u00A0»",
                       "fiche 2\u202F102\u00A0: " + lieu + " «\u00A0dernier\u00A0» → «\u00A0dernier (74)\u00A0»"};
}

// A logbook too large for a table of every pair of entries is still
// followed entry by entry, an edited entry reading as edited.
void TestCarnetCoeur::comparerUnGrandCarnetFicheParFiche()
{
    QFETCH(QList<QByteArray>, avant);
    QFETCH(QList<QByteArray>, apres);
    QFETCH(QStringList, lignes);
    const std::vector<TFiche> anciennes = Lieux(avant);
    const std::vector<TFiche> nouvelles = Lieux(apres);
    // No limit is given, so the summary must be exactly the lines of the row, without a closing
    // count of the rest.
    QCOMPARE(Lignes(Comparer(anciennes, nouvelles), anciennes, nouvelles), lignes);
}

// The logbook is read again for the bytes of the fields kept: one that no
// longer holds the entries compared is refused, never half given back.
void TestCarnetCoeur::relireUnCarnetQuiAChangeRefuse()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    // The comparison is made in memory on three entries, before the file exists. It remembers a
    // logbook that the file written below does not hold.
    const std::vector<TFiche> anciennes = Lieux({"A", "B", "C"});
    std::vector<TFiche> nouvelles = Lieux({"A", "B", "C (74)"});
    const auto comparaison = Comparer(anciennes, nouvelles);
    // One file has an entry fewer than the logbook compared and the other has one more, although
    // its first three are the same. Both must be refused.
    for (const QList<QByteArray> &entreTemps : {QList<QByteArray>{"A", "B"}, QList<QByteArray>{"A", "B", "C", "D"}}) {
        const std::vector<TFiche> ecrites = Lieux(entreTemps);
        EcrireOctets(chemin, QByteArray(reinterpret_cast<const char *>(ecrites.data()), qsizetype(ecrites.size() * sizeof(TFiche))));
        const QString dit = Refus([&] { ComparaisonImport::Relire(chemin, comparaison, nouvelles, -1); });
        QVERIFY2(dit.contains(u"a été changé par un autre programme"), qPrintable(dit));
    }
}

// A logbook kept as the window writes it comes back from its JSON export
// byte for byte, into a new logbook as in place of itself.
void TestCarnetCoeur::jsonExportePuisImporteALIdentique()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    // The texts hold what JSON has to escape or could trip on: quotes, backslashes, braces,
    // control bytes and a zero. Two entries are empty, one of them the last, and must not be lost.
    const QByteArray avant = Carnet({{"15/06/2026", "0,4", "Br\xe8me\r\nGardon \"1\\2\"\r\n", "\xc9tang; nord }{[\\", "Orage \x80"},
                                     {"", "", "", "", ""},
                                     {QByteArray("\0\x01\x1f", 3), "\t", "\r\n\r\n", "\xff\xa0", QByteArray(255, '\xe9')},
                                     {"", "", "", "", ""}});
    // What the window leaves after each text: zeros.
    QByteArray carnet;
    // Carnet puts leftovers after each text, which JSON does not carry. Only the length byte and
    // the text are copied into an entry of zeros; an import also fills the rest with zeros, so
    // whole files can be compared.
    for (const TFiche &fiche : Fiches(avant)) {
        TFiche nette{};
        for (TChaine255 TFiche::*champ : ChampsEnOrdre)
            std::memcpy((nette.*champ).Octets.data(), (fiche.*champ).Octets.data(), 1 + (fiche.*champ).Octets[0]);
        carnet.append(reinterpret_cast<const char *>(&nette), TailleFiche);
    }
    EcrireOctets(chemin, carnet);
    const QByteArray json = JsonCarnet::Ecrire(FichierFiches::Charger(chemin).Fiches);

    QBuffer tampon;
    tampon.setData(json);
    tampon.open(QIODevice::ReadOnly);
    // Asked on the very device that the reader takes next: looking at it must not lose its
    // beginning.
    QVERIFY(TLecteurJson::EstJson(tampon));
    TLecteurJson lecteur(tampon, QStringLiteral("«\u00A0carnet.json\u00A0»"));
    const QString neuf = dossier.filePath("neuf.adr");
    // The count includes the two empty entries.
    QCOMPARE(ImportCarnet::Importer(neuf, lecteur, {}).Apres, 4);
    QCOMPARE(LireOctets(neuf), carnet);

    ImportCarnet::TOptions remplacer;
    remplacer.Remplacer = true;
    remplacer.Confirmer = [](const QString &changements) {
        qWarning("%s", qPrintable(changements));
        return false;
    };
    // A JSON of the logbook's own entries gives nothing to replace. Should a change be found, the
    // function above prints it, and the refusal that follows fails the test.
    QVERIFY(!ImportCarnet::Importer(chemin, DepuisJson(json), remplacer).Ecrit);
    QCOMPARE(LireOctets(chemin), carnet);
}

void TestCarnetCoeur::jsonIllisibleRefuseAvecSaPlace_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("refus");
    // The reader's fixed beginning for a syntax fault, followed in the rows by a place. Refusals
    // about a field's content do not use it: they begin with the line and the field.
    const QString illisible = QStringLiteral("«\u00A0carnet.json\u00A0» n'est pas un JSON valide, ");
    QTest::newRow("deux-points manquant") << QByteArray("[\n    {\n        \"Date\" \"1/06\"\n    }\n]\n")
                                          << illisible + "ligne 3, colonne 17 (octet 25)\u00A0: «\u00A0:\u00A0» manquant après une clé";
    // The text stops after 15 characters, but É takes two bytes: the place is column 16 and byte
    // 17. Columns count characters, the number in brackets counts bytes.
    QTest::newRow("coupé au milieu d'un texte") << QByteArray("[{\"Lieu\": \"\xc3\x89tan")
                                                << illisible + "ligne 1, colonne 16 (octet 17)\u00A0: texte non fermé par «\u00A0\"\u00A0»";
    QTest::newRow("reste après la fin") << QByteArray("[]\n]") << illisible + "ligne 2, colonne 1 (octet 4)\u00A0: données après la fin du JSON";
    QTest::newRow("virgule manquante") << QByteArray("[{\"Date\": \"\"}\n {\"Date\": \"\"}]")
                                       << illisible + "ligne 2, colonne 2 (octet 16)\u00A0: «\u00A0,\u00A0» manquante";
    QTest::newRow("virgule en trop") << QByteArray("[{\"Date\": \"\"},]") << illisible + "ligne 1, colonne 15 (octet 15)\u00A0: valeur illisible";
    // The brace and the bracket stand inside the text of the date and close nothing, so the array
    // is still open at the end, one past the 15 bytes given.
    QTest::newRow("tableau non fermé") << QByteArray("[{\"Date\": \"}]\"}") << illisible + "ligne 1, colonne 16 (octet 16)\u00A0: tableau non fermé";
    QTest::newRow("pas UTF-8") << QByteArray("[{\"Lieu\": \"\xc9tang\"}]") << illisible + "ligne 1";
    // The JSON is valid and the fault is in a field, so the place is a line and a field. The null
    // of the results draws no refusal here: the date is the first thing told.
    QTest::newRow("un nombre") << QByteArray("[\n{\"Date\": 2, \"Taux d'alcool\": \"\", \"R\xc3\xa9sultats\": null, "
                                             "\"Lieu\": \"\", \"M\xc3\xa9t\xc3\xa9o\": \"\"}]")
                               << QStringLiteral("ligne 2, champ «\u00A0Date\u00A0»\u00A0: un texte entre guillemets est attendu, pas un nombre");
    // Only an entry's number is a number; it is never a field.
    const QByteArray champs = "\"Date\": \"\", \"Taux d'alcool\": \"\", \"R\xc3\xa9sultats\": null, \"Lieu\": \"\", \"M\xc3\xa9t\xc3\xa9o\": \"\"";
    // The part shared by the refusals of an entry number, which end with the value as the file
    // writes it. The rows try a fraction, a negative number and zero.
    const QString numero = QStringLiteral("\u00A0: un numéro de fiche est un nombre entier à partir de 1, pas ");
    const QString fiche = QStringLiteral("ligne 2, champ «\u00A0Fiche\u00A0»");
    QTest::newRow("numéro de fiche fractionnaire") << "[\n{\"Fiche\": 2.5, " + champs + "}]" << fiche + numero + "2.5";
    QTest::newRow("numéro de fiche négatif") << "[{\"Fiche\": 1, " + champs + "},\n{\"Fiche\": -3, " + champs + "}]"
                                             << fiche + numero + "-3";
    // The key is accepted in lower case too, and the refusal quotes it as the file has it.
    QTest::newRow("numéro de fiche nul") << "[\n{\"fiche\": 0, " + champs + "}]"
                                         << QStringLiteral("ligne 2, champ «\u00A0fiche\u00A0»") + numero + "0";
    // champs.mid(12) drops the date and its empty text, exactly 12 bytes, so that the number is
    // the only date of its object. The three objects are on three lines and each one has its own
    // refusal.
    QTest::newRow("chaque ligne refusée, en une fois")
        << "[{\"Date\": 1, " + champs.mid(12) + "},\n{\"Lieu\": \"" + QByteArray(300, 'x') + "\"},\n{\"Fiche\": 0.5}]"
        << "3\u00A0lignes refusées\u00A0:\n  ligne 1, champ «\u00A0Date\u00A0»\u00A0: un texte entre guillemets est attendu, pas un "
           "nombre\u00A0: le carnet garde le texte tel qu'il est écrit, «\u00A0007\u00A0» ou «\u00A00,40\u00A0», qu'un nombre "
           "perd\n  ligne 2, champ «\u00A0Lieu\u00A0»\u00A0: 300\u00A0octets, 255 au plus\n  ligne 3, champ «\u00A0Fiche\u00A0»" + numero
           + "0.5";
    // A text that is JSON once decoded but not in UTF-8. The refusal names the encoding, which
    // helps more than a fault at the first byte would.
    QTest::newRow("UTF-16, le « Unicode » d'un éditeur") << Utf16LE(u"[{\"Lieu\": \"Forêt\"}]"_qs)
                                                     << QStringLiteral("«\u00A0carnet.json\u00A0» est en UTF-16");
    QTest::newRow("pas un objet") << QByteArray("[\"1/06\"]")
                                  << QStringLiteral("«\u00A0carnet.json\u00A0», ligne 1\u00A0: l'élément 1 du tableau n'est pas une fiche");
    // A lone object without an array around it is read as far as its keys: the one refused is the
    // unknown name, not the missing bracket.
    QTest::newRow("clé inconnue") << QByteArray("{\"Date\": \"1/06\", \"Poisson\": \"\"}")
                                  << QStringLiteral("«\u00A0Poisson\u00A0» n'est pas une colonne du carnet");
}

void TestCarnetCoeur::jsonIllisibleRefuseAvecSaPlace()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, refus);
    // Each is told a JSON file, not a CSV whose header would be « [ ».
    QBuffer tampon(&json);
    tampon.open(QIODevice::ReadOnly);
    QVERIFY(TLecteurJson::EstJson(tampon));
    // DepuisJson opens a buffer of its own, so the reading starts at the first byte whatever
    // EstJson did with the one above.
    const QString dit = Refus([&] { DepuisJson(json); });
    QVERIFY2(dit.contains(refus), qPrintable(dit));
}

// The numbers of a JSON export, as those of a spreadsheet's « Fiche »
// column, tell which entry became which.
void TestCarnetCoeur::jsonNumerosDeFicheAlignentLeRemplacement()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    EcrireOctets(chemin, Carnet({{"1/06", "", "", "Lac", ""}, {"2/06", "", "", "Mer", ""}}));
    QBuffer json;
    // The two entries come in reverse order, and the one numbered 1 has a new date. Its number
    // ties it to the old entry 1, so the change is expected on « fiche 2 (ancienne fiche 1) ».
    json.setData("[{\"Fiche\": 2, \"Date\": \"2/06\", \"Taux d'alcool\": null, \"R\xc3\xa9sultats\": null, \"Lieu\": \"Mer\", "
                 "\"M\xc3\xa9t\xc3\xa9o\": null},\n"
                 " {\"Fiche\": 1, \"Date\": \"1/07\", \"Lieu\": \"Lac\"}]");
    json.open(QIODevice::ReadOnly);
    TLecteurJson lecteur(json, QStringLiteral("«\u00A0carnet.json\u00A0»"));
    const QString dit = ImportCarnet::Essai(chemin, lecteur, false);
    QVERIFY2(dit.contains(u"fiche 2 (ancienne fiche 1)\u00A0: «\u00A0Date\u00A0» «\u00A01/06\u00A0» → «\u00A01/07\u00A0»"),
             qPrintable(dit));
}

void TestCarnetCoeur::remplacerParUnLienGardeACoteDuVrai()
{
    QTemporaryDir dossier;
    QVERIFY(QDir(dossier.path()).mkpath("documents"));
    QVERIFY(QDir(dossier.path()).mkpath("gravolin"));
    const QString vrai = dossier.filePath("documents/carnet.adr");
    const QString lien = dossier.filePath("gravolin/peche.adr");
    const QByteArray avant = Carnet({{"1/06", "0", "", "\xc9tang", ""}});
    EcrireOctets(vrai, avant);
    // The target is written relative to the link's own directory, as a symbolic link is resolved
    // from there and not from the current directory.
    QVERIFY(QFile::link("../documents/carnet.adr", lien));
    ImportCarnet::TOptions remplacer;
    remplacer.Remplacer = true;
    remplacer.Confirmer = [](const QString &) { return true; };
    QVERIFY(ImportCarnet::Importer(lien, ImportCarnet::FichesDepuisCsv(EnTete + "2/06,,,,\r\n"), remplacer).Ecrit);

    // Asked for the link, the path is already that of the real file: its directory and its name,
    // carnet.adr, not peche.adr. The next check asks for the real file and finds the same copy.
    QCOMPARE(SauvegardeAvantRemplacement::Chemin(lien), dossier.filePath("documents/sauvegardes/carnet.adr.avant-remplacement.adr"));
    QCOMPARE(LireOctets(SauvegardeAvantRemplacement::Chemin(vrai)), avant);
    // Nothing is added beside the link. That the entry is still listed does not show that it is a
    // link, only that no backup went there.
    QCOMPARE(QDir(dossier.filePath("gravolin")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"peche.adr"});
}

void TestCarnetCoeur::octetsApresLaDerniereFicheGardes_data()
{
    QTest::addColumn<bool>("remplacer");
    QTest::addColumn<QByteArray>("reste");
    // 1279 bytes are one short of an entry: the file has no entry at all, and the import must
    // still keep what it finds. The other two rows have a whole entry before the partial one.
    QTest::newRow("ajout, 1279 octets seuls") << false << QByteArray(1279, '\x7f');
    QTest::newRow("ajout, fiche partielle") << false << FicheBrute({"x", "", "", "", ""}).left(700);
    QTest::newRow("remplacement, fiche partielle") << true << FicheBrute({"x", "", "", "", ""}).left(700);
}

void TestCarnetCoeur::octetsApresLaDerniereFicheGardes()
{
    QFETCH(bool, remplacer);
    QFETCH(QByteArray, reste);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    // Told by the size of reste: only the row of 1279 bytes starts without an entry. A new row of
    // that size would be set up the same way.
    const QByteArray fiches = reste.size() == 1279 ? QByteArray() : FicheBrute({"1/06", "", "", "a", ""});
    EcrireOctets(chemin, fiches + reste);
    ImportCarnet::TOptions options;
    options.Remplacer = remplacer;
    options.Confirmer = [](const QString &) { return true; };
    const ImportCarnet::TBilan bilan =
        ImportCarnet::Importer(chemin, ImportCarnet::FichesDepuisCsv(EnTete + "2/06,,,b,\r\n"), options);
    QVERIFY(bilan.Ecrit);
    const QByteArray nouvelle = FicheBrute({"2/06", "", "", "b", ""});
    // The bytes that make no entry stay at the very end. An added entry goes in before them, at a
    // multiple of 1280, or it would be read shifted by the length of the remainder.
    QCOMPARE(LireOctets(chemin), (remplacer ? nouvelle : fiches + nouvelle) + reste);
}

void TestCarnetCoeur::ajouterUnExportModifieEstRefuse()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    const QByteArray avant = Carnet({{"1/06", "", "", "a", ""}, {"2/06", "", "", "b", ""}, {"3/06", "", "", "c", ""}});
    EcrireOctets(chemin, avant);
    // The export with one field edited: still mostly the logbook.
    const QString refus = Refus([&] {
        ImportCarnet::ImporterCsv(chemin, EnTete + "1/06,,,a,\r\n2/06,,,b,\r\n3/06,,,C,\r\n");
    });
    // The last row has C where the logbook has c, and still counts: the message says 3 of 3.
    // Recognising an entry is looser here than the comparison of bytes made for a replacement.
    QVERIFY2(refus.contains(u"3 des 3 lignes du fichier sont déjà des fiches du carnet"), qPrintable(refus));
    QVERIFY2(refus.contains(u"importer --remplacer"), qPrintable(refus));
    QCOMPARE(LireOctets(chemin), avant);
    // New entries, with one that happens to be there already, are added.
    QCOMPARE(ImportCarnet::ImporterCsv(chemin, EnTete + "1/06,,,a,\r\n5/06,,,e,\r\n6/06,,,f,\r\n"), 3);
}

// What a spreadsheet saves of an export once « détecter les nombres
// spéciaux » has rewritten every date: not one row is byte for byte an
// entry, and all are.
void TestCarnetCoeur::exportRetoucheParUnTableurReconnu()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    // The texts have what may be rewritten on the way: dates with and without leading zeros, a
    // break in the results, an é and an è, and two spaces in a row.
    const QByteArray avant = Carnet({{"15/06/2026", "0,4", "Br\xe8me\r\nGardon", "\xc9tang de Berre", ""},
                                     {"16/06/2026", "", "", "Lac du Bourget", "Pluie"},
                                     {"02/07/2026", "", "3 perches", "Rade", "Vent  fort"},
                                     {"3/7/2026", "", "", "Port", ""}});
    EcrireOctets(chemin, avant);
    const QByteArray retouche = LireOctets(GRAVOLIN_FIXTURES "/export-retouche.csv");
    const QString refus = Refus([&] { ImportCarnet::ImporterCsv(chemin, retouche); });
    // The refusal must name both ways out, replacing and adding all the same, since only the user
    // knows which was meant.
    QVERIFY2(refus.contains(u"4 des 4 lignes du fichier sont déjà des fiches du carnet") && refus.contains(u"--remplacer")
                 && refus.contains(u"--ajouter"),
             qPrintable(refus));
    QCOMPARE(LireOctets(chemin), avant);

    // Declared before the reader that takes it, so it is still there when the reader is destroyed.
    QBuffer source;
    source.setData(retouche);
    source.open(QIODevice::ReadOnly);
    TLecteurCsv lecteur(source);
    ImportCarnet::TOptions forcer;
    // Skips the refusal seen above for the very same file: its four rows join the four entries,
    // which makes 8, and the old ones stay at the start of the file byte for byte.
    forcer.ForcerAjout = true;
    const ImportCarnet::TBilan bilan = ImportCarnet::Importer(chemin, lecteur, forcer);
    QCOMPARE(bilan.Apres, 8);
    QVERIFY(LireOctets(chemin).startsWith(avant));
}

void TestCarnetCoeur::chercherSansCasseNiAccents_data()
{
    // Each row gives the text sought, the numbers from 1 of the entries expected, a part of the
    // first passage shown, and the field searched: -1 for the whole entry, else its place from 0,
    // as 3 for « Lieu ».
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QList<qsizetype>>("numeros");
    QTest::addColumn<QString>("extrait");
    QTest::addColumn<int>("champ");
    QTest::newRow("casse") << "brochet" << QList<qsizetype>{1} << "2 Brochets" << -1;
    QTest::newRow("apostrophe droite pour la typographique") << "d'annecy" << QList<qsizetype>{2} << "Lac d’Annecy" << -1;
    QTest::newRow("apostrophe modificative pour la typographique") << "dʼAnnecy" << QList<qsizetype>{2} << "Lac d’Annecy" << -1;
    // In the stored text a CR LF parts the two words. The space sought matches it, and the excerpt
    // shows the break as ⏎.
    QTest::newRow("espace pour un saut de ligne") << "brochets une" << QList<qsizetype>{1} << "2 Brochets ⏎ une" << -1;
    QTest::newRow("espaces multiples") << "2   brochets" << QList<qsizetype>{1} << "2 Brochets" << -1;
    QTest::newRow("mots dans le désordre") << "perche brochets" << QList<qsizetype>{1} << "2 Brochets ⏎ une perche" << -1;
    // One word is in the place and the other in the results: the words are sought in the entry as
    // a whole and need not share a field.
    QTest::newRow("mots dans deux champs") << "etang perche" << QList<qsizetype>{1} << "2 Brochets ⏎ une perche" << -1;
    // « perche » is in entry 1, but no entry has both words, so nothing is found.
    QTest::newRow("chaque mot exigé") << "perche silure" << QList<qsizetype>{} << "" << -1;
    QTest::newRow("dans le seul lieu") << "etang" << QList<qsizetype>{1} << "etang" << 3;
    QTest::newRow("pas dans la date") << "etang" << QList<qsizetype>{} << "" << 0;
    // Entry 3 is found through « pêcheur », so a word may be just the start of a longer one. The
    // excerpt is that of the first entry found, entry 2.
    QTest::newRow("accents") << "peche" << QList<qsizetype>{2, 3} << "Pêche" << -1;
    QTest::newRow("accents dans le texte cherché") << "ÉTANG" << QList<qsizetype>{1} << "etang" << -1;
    QTest::newRow("œ") << "oeuvre" << QList<qsizetype>{3} << "Œuvre" << -1;
    // The sign ⏎ only belongs to the excerpts: sought as a character, it is not in the entry,
    // although the passage shown for it has one.
    QTest::newRow("par-delà un saut de ligne") << "brochets ⏎" << QList<qsizetype>{} << "" << -1;
    QTest::newRow("rien") << "silure" << QList<qsizetype>{} << "" << -1;
}

void TestCarnetCoeur::chercherSansCasseNiAccents()
{
    QFETCH(QString, texte);
    QFETCH(QList<qsizetype>, numeros);
    QFETCH(QString, extrait);
    QFETCH(int, champ);
    // Stored bytes of Windows-1252: 92 is the curly apostrophe, EA is ê and 8C is Œ. The literals
    // are cut after an escape where the next letter, A or c, would be read as one more of its
    // digits.
    const std::vector<TFiche> fiches =
        Fiches(FicheBrute({"1/06", "", "2 Brochets\r\nune perche", "etang", ""})
               + FicheBrute({"2/06", "", "", "Lac d\x92" "Annecy", "P\xea" "che interdite"})
               + FicheBrute({"3/06", "", "", "", "\x8c" "uvre de p\xea" "cheur"}));
    const auto trouvees = RechercheCarnet::Chercher(fiches, texte, champ);
    QList<qsizetype> trouves;
    for (const auto &trouvee : trouvees)
        trouves << trouvee.Numero;
    QCOMPARE(trouves, numeros);
    // Rows that expect nothing stop at the comparison of the numbers: front() may not be called on
    // an empty list.
    if (!trouvees.empty())
        QVERIFY2(trouvees.front().Passages.front().Extrait.contains(extrait),
                 qPrintable(trouvees.front().Passages.front().Extrait));
}

QTEST_GUILESS_MAIN(TestCarnetCoeur)
#include "TestCarnetCoeur.moc"
