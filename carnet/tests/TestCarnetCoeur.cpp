// Export, import and check of the logbook, without the command around them.

#include "TexteChamp.h"
#include "LibellesChamps.h"
#include "CsvCarnet.h"
#include "ERefusCarnet.h"
#include "FichierFiches.h"
#include "ImportCarnet.h"
#include "JsonCarnet.h"
#include "SupportOctets.h"
#include "TexteAnsi.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>

namespace {

const QByteArray EnTete = QByteArrayLiteral("Date,Taux d'alcool,R\xc3\xa9sultats,Lieu,M\xc3\xa9t\xc3\xa9o\r\n");

QByteArray Octets(int debut, int fin)
{
    QByteArray octets;
    for (int c = debut; c <= fin; ++c)
        if (c != '\r' && c != '\n')
            octets += static_cast<char>(c);
    return octets;
}

QByteArray Texte(const TChaine255 &champ)
{
    return QByteArray(reinterpret_cast<const char *>(champ.Octets.data() + 1), champ.Octets[0]);
}

std::array<QByteArray, 5> Textes(const TFiche &fiche)
{
    std::array<QByteArray, 5> textes;
    for (std::size_t i = 0; i < LibellesChamps.size(); ++i)
        textes[i] = Texte(fiche.*LibellesChamps[i].Champ);
    return textes;
}

// Entries as a logbook made by hand holds them: every byte value, quotes,
// separators, blank and full fields, line breaks in the results, leftovers
// after each text.
std::vector<std::array<QByteArray, 5>> TextesVaries()
{
    QByteArray resultatsPleins;
    for (int i = 0; i < 85; ++i)
        resultatsPleins += "x\r\n";
    return {
        {Octets(0x00, 0x7f), Octets(0x80, 0xff), "ligne 1\r\n\"cit\xe9\x65\", ; fin\r\n\r\n  x ", "  espaces  ", ""},
        {"", "", "", "", ""},
        {QByteArray(255, '\xe9'), QByteArray(255, '"'), resultatsPleins, QByteArray(255, ';'), QByteArray(255, ',')},
        {"=1+1", "0,5 g/l", "\r\n", "\"", "M\xe9t\xe9o \x80 \x9c"},
    };
}

QByteArray Carnet(const std::vector<std::array<QByteArray, 5>> &textes)
{
    QByteArray octets;
    for (const auto &fiche : textes)
        octets += FicheBrute(fiche, "restes");
    return octets;
}

std::vector<TFiche> Fiches(const QByteArray &octets)
{
    std::vector<TFiche> fiches(static_cast<std::size_t>(octets.size() / TailleFiche));
    std::memcpy(fiches.data(), octets.constData(), fiches.size() * sizeof(TFiche));
    return fiches;
}

QString Refus(const std::function<void()> &code)
{
    try {
        code();
    } catch (const ERefusCarnet &refus) {
        return refus.Message();
    }
    return {};
}

}

class TestCarnetCoeur : public QObject {
    Q_OBJECT

private slots:
    void exportPuisImportRendChaqueTexte_data();
    void exportPuisImportRendChaqueTexte();
    void exportCsvCommeLeTableurLAttend();
    void exportJsonAvecLesCinqCles();
    void importeCeQuEcritUnTableur();
    void importeCommeLaFenetreStocke_data();
    void importeCommeLaFenetreStocke();
    void refusNommeLigneEtChampSansRienEcrire_data();
    void refusNommeLigneEtChampSansRienEcrire();
    void csvSansFicheNEcritRien();
};

void TestCarnetCoeur::exportPuisImportRendChaqueTexte_data()
{
    QTest::addColumn<QChar>("separateur");
    QTest::newRow("virgule") << QChar(u',');
    QTest::newRow("point-virgule") << QChar(u';');
}

void TestCarnetCoeur::exportPuisImportRendChaqueTexte()
{
    QFETCH(QChar, separateur);
    const auto textes = TextesVaries();
    const QByteArray csv = CsvCarnet::Ecrire(Fiches(Carnet(textes)), separateur);

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("vide/peche.adr");
    QCOMPARE(ImportCarnet::ImporterCsv(chemin, csv), qsizetype(textes.size()));

    const FichierFiches::TFiches relues = FichierFiches::Charger(chemin).Fiches;
    QCOMPARE(relues.size(), textes.size());
    for (std::size_t i = 0; i < textes.size(); ++i)
        QCOMPARE(Textes(relues[i]), textes[i]);
}

void TestCarnetCoeur::exportCsvCommeLeTableurLAttend()
{
    const QByteArray csv = CsvCarnet::Ecrire(
        Fiches(Carnet({{"12/06", "0", "3 truites\r\nune \"carpe\"", "\xc9tang", "Pluie; vent"}})), u';');
    QCOMPARE(csv, QByteArray("\xef\xbb\xbf"
                             "Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n"
                             "12/06;0;\"3 truites\r\nune \"\"carpe\"\"\";\xc3\x89tang;\"Pluie; vent\"\r\n"));
}

void TestCarnetCoeur::exportJsonAvecLesCinqCles()
{
    const auto textes = TextesVaries();
    const QJsonDocument document = QJsonDocument::fromJson(JsonCarnet::Ecrire(Fiches(Carnet(textes))));
    QVERIFY(document.isArray());
    QCOMPARE(document.array().size(), qsizetype(textes.size()));
    for (qsizetype i = 0; i < document.array().size(); ++i) {
        const QJsonObject objet = document.array()[i].toObject();
        QCOMPARE(objet.size(), qsizetype(LibellesChamps.size()));
        for (std::size_t j = 0; j < LibellesChamps.size(); ++j)
            QCOMPARE(objet.value(LibellesChamps[j].Nom).toString(),
                     TexteAnsi::VersTexte(textes[static_cast<std::size_t>(i)][j]));
    }
}

void TestCarnetCoeur::importeCeQuEcritUnTableur()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    const QByteArray avant = FicheBrute({"d\xe9j\xe0", "", "l\xe0", "", ""}, "restes");
    EcrireOctets(chemin, avant);

    QCOMPARE(ImportCarnet::ImporterCsv(chemin, LireOctets(GRAVOLIN_FIXTURES "/tableur.csv")), 3);

    const QByteArray apres = LireOctets(chemin);
    QVERIFY(apres.startsWith(avant));
    const std::vector<TFiche> fiches = Fiches(apres);
    QCOMPARE(fiches.size(), std::size_t(4));
    using Textes5 = std::array<QByteArray, 5>;
    QCOMPARE(Textes(fiches[1]),
             (Textes5{"12/06/2026", "0,4 g/l", "3 truites\r\nune carpe de 4 kg", "\xc9tang de Berre", "Ensoleill\xe9"}));
    QCOMPARE(Textes(fiches[2]), (Textes5{"13/06/2026", "0,8 \"\xe0 peu pr\xe8s\"", "", "Lac; Annecy", "Pluie"}));
    QCOMPARE(Textes(fiches[3]),
             (Textes5{"14/06/2026", "0", "Rien.\r\n\r\n\xc0 refaire", "Canal du Midi", "Vent d'autan, 25 \xb0\x43"}));
}

void TestCarnetCoeur::importeCommeLaFenetreStocke_data()
{
    QTest::addColumn<QByteArray>("ligne");
    QTest::addColumn<QByteArray>("lieu");
    QTest::addColumn<QByteArray>("resultats");
    QTest::newRow("saut de ligne dans un champ d'une ligne")
        << QByteArray("a,b,c,\"\xc3\x89tang\r\nde\nBerre\",e") << QByteArray("\xc9tang de Berre") << QByteArray("c");
    QTest::newRow("LF et CR seul dans les résultats")
        << QByteArray("a,b,\"x\ny\rz\",d,e") << QByteArray("d") << QByteArray("x\r\ny\r\nz");
    QTest::newRow("255 octets, saut de ligne compris")
        << (QByteArray("a,b,\"") + QByteArray(253, 'r') + "\n\",d,e") << QByteArray("d")
        << (QByteArray(253, 'r') + "\r\n");
}

void TestCarnetCoeur::importeCommeLaFenetreStocke()
{
    QFETCH(QByteArray, ligne);
    QFETCH(QByteArray, lieu);
    QFETCH(QByteArray, resultats);
    const FichierFiches::TFiches fiches = ImportCarnet::FichesDepuisCsv(EnTete + ligne);
    QCOMPARE(fiches.size(), std::size_t(1));
    QCOMPARE(Texte(fiches[0].Telephone), lieu);
    QCOMPARE(Texte(fiches[0].Adresse), resultats);
}

void TestCarnetCoeur::refusNommeLigneEtChampSansRienEcrire_data()
{
    const QByteArray carnet = Carnet({{"a", "b", "c", "d", "e"}, {"f", "", "", "", "g"}});
    const QByteArray bon = "a,b,c,d,e\r\n";
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");

    QTest::newRow("colonne en trop après une ligne bonne")
        << carnet << EnTete + bon + "a,b,c,d,e,f\r\n" << "ligne 3 : colonne en trop après le champ « Météo »";
    QTest::newRow("colonne manquante") << carnet << EnTete + "a,b,c,d\r\n" << "ligne 2, champ « Météo » : absent";
    QTest::newRow("hors Windows-1252 après des sauts de ligne cités")
        << carnet << EnTete + "a,b,\"x\r\ny\nz\",d,e\r\na,b,c,\xe2\x9c\x93,e\r\n"
        << "ligne 5, champ « Lieu » : le caractère « ✓ »";
    QTest::newRow("hors Windows-1252 hors du plan de base")
        << carnet << EnTete + bon + "\xf0\x9f\x8e\xa3,b,c,d,e\n" << "ligne 3, champ « Date » : le caractère « 🎣 »";
    QTest::newRow("256 octets")
        << carnet << EnTete + "a,b,c,d," + QByteArray("\xc3\xa9").repeated(128) + QByteArray(128, 'x') + "\r\n"
        << "ligne 2, champ « Météo » : 256 octets";
    QTest::newRow("saut de ligne compté pour deux")
        << carnet << EnTete + "a,b,\"" + QByteArray(253, 'r') + "\nr\",d,e\r\n"
        << "ligne 2, champ « Résultats » : 256 octets";
    QTest::newRow("guillemet jamais refermé")
        << carnet << EnTete + "a,\"b,c,d,e\r\n" << "ligne 2, champ « Taux d'alcool » : guillemet jamais refermé";
    QTest::newRow("texte après le guillemet")
        << carnet << EnTete + "\"a\"b,c,d,e,f\r\n" << "ligne 2, champ « Date » : texte après le guillemet fermant";
    QTest::newRow("sans en-tête") << carnet << bon << "ligne 1 : l'en-tête doit être";
    QTest::newRow("pas en UTF-8") << carnet << QByteArray("Date,Taux d'alcool,R\xe9sultats,Lieu,M\xe9t\xe9o\r\n") + bon
                                  << "pas en UTF-8";
    QTest::newRow("fiche incomplète au bout du carnet")
        << carnet + QByteArray(100, 'z') << EnTete + bon << "se termine par 100 octets";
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
    QVERIFY2(refus.contains(message), qPrintable(refus));
    QCOMPARE(LireOctets(chemin), avant);
    QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"peche.adr"});
}

void TestCarnetCoeur::csvSansFicheNEcritRien()
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr");
    QCOMPARE(ImportCarnet::ImporterCsv(chemin, "\xef\xbb\xbf" + EnTete + "\r\n"), 0);
    QVERIFY(!QFile::exists(chemin));
}

QTEST_GUILESS_MAIN(TestCarnetCoeur)
#include "TestCarnetCoeur.moc"
