// The logbook file byte for byte: what a save writes for each text, and a
// file made elsewhere. Odd and damaged files: tests/fiabilite/TestFichiersAbimes.

#include "FichierFiches.h"
#include "Support.h"
#include "TexteAnsi.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray Octets(std::initializer_list<int> valeurs)
{
    QByteArray octets;
    for (int valeur : valeurs)
        octets.append(static_cast<char>(valeur));
    return octets;
}

}

class TestFormatFichier : public QObject {
    Q_OBJECT

private slots:
    void init();
    void stockageDUnTexte_data();
    void stockageDUnTexte();
    void suiteDuChampGardee();
    void fichierFaitMain();
    void condensatIdentiqueDUneExecutionALAutre_data();
    void condensatIdentiqueDUneExecutionALAutre();

private:
    QString Chemin() const { return Dossier_->filePath(QStringLiteral("peche.adr")); }
    std::unique_ptr<QTemporaryDir> Dossier_;
};

void TestFormatFichier::init()
{
    Dossier_ = std::make_unique<QTemporaryDir>();
    QVERIFY(Dossier_->isValid());
}

void TestFormatFichier::stockageDUnTexte_data()
{
    QTest::addColumn<int>("champ"); // 0 Nom .. 4 EMail
    QTest::addColumn<QString>("saisi");
    QTest::addColumn<QByteArray>("stocke"); // the length byte and the text

    QTest::newRow("vide") << 0 << QString() << Octets({0});
    QTest::newRow("memo a CR LF b") << 2 << QStringLiteral("a\r\nb") << Octets({4, 'a', 13, 10, 'b'});
    QTest::newRow("255 caractères") << 0 << QString(255, 'x') << Octets({255}) + QByteArray(255, 'x');
    QTest::newRow("300 caractères coupés à 255")
        << 3 << QString(300, 'y') << Octets({255}) + QByteArray(255, 'y');
    QTest::newRow("300 é coupés à 255 octets")
        << 4 << QString(300, QChar(0xE9)) << Octets({255}) + QByteArray(255, '\xe9');
    QTest::newRow("coupe entre CR et LF tombe avant le CR")
        << 2 << QString(254, 'm') + "\r\nsuite" << Octets({254}) + QByteArray(254, 'm');
    QTest::newRow("CR LF juste avant la coupe gardé")
        << 2 << QString(253, 'm') + "\r\nsuite" << Octets({255}) + QByteArray(253, 'm') + "\r\n";
    QTest::newRow("CR seul en 255e octet gardé")
        << 1 << QString(254, 'm') + "\rsuite" << Octets({255}) + QByteArray(254, 'm') + "\r";
    QTest::newRow("é € œ") << 1 << u"é € œ"_s << Octets({5, 0xE9, ' ', 0x80, ' ', 0x9C});
    QTest::newRow("octet zéro") << 0 << QString::fromLatin1("a\0b", 3) << Octets({3, 'a', 0, 'b'});
}

void TestFormatFichier::stockageDUnTexte()
{
    QFETCH(int, champ);
    QFETCH(QString, saisi);
    QFETCH(QByteArray, stocke);

    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches(); // no file yet: one empty entry
    QStringList textes = TextesVides();
    textes[champ] = saisi;
    carnet.Vue.Saisir(textes);
    carnet.Table.EnregistrerFiches();
    if (saisi.isEmpty()) {
        // Nothing typed: nothing to write.
        QVERIFY(!QFile::exists(Chemin()));
        return;
    }

    const QByteArray ecrit = LireOctets(Chemin());
    QCOMPARE(ecrit.size(), TailleFiche);
    QCOMPARE(ecrit.mid(champ * 256, stocke.size()), stocke);
    for (int autre = 0; autre < 5; ++autre)
        if (autre != champ)
            QCOMPARE(ecrit.at(autre * 256), '\0');

    // What a reload shows is the stored text, cut where it was cut.
    TCarnetFactice relu(Chemin());
    relu.Table.ChargerFiches();
    QCOMPARE(relu.Vue.Textes().at(champ), TexteAnsi::VersTexte(stocke.mid(1)));
}

// Storing a shorter text leaves zeros after it: what the user erased is
// gone from the file. The other fields keep every byte.
void TestFormatFichier::suiteDuChampGardee()
{
    const QByteArray fiche = FicheBrute({"un long texte", "", "", "", ""}, "DECHETS");
    EcrireOctets(Chemin(), fiche);
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Vue.Nom.Remplacer(QStringLiteral("court"));
    carnet.Table.EnregistrerFiches();

    QByteArray attendu = fiche;
    attendu.replace(0, 256, ChampBrut("court"));
    QCOMPARE(LireOctets(Chemin()), attendu);
}

// A logbook made by hand, outside this program: Windows-1252 text, memo lines
// joined by CR LF, junk after each text and a partial record at the end.
void TestFormatFichier::fichierFaitMain()
{
    const QByteArray original = LireOctets(QStringLiteral(GRAVOLIN_FIXTURES "/carnet-fait-main.adr"));
    QCOMPARE(original.size(), 3 * TailleFiche + 700);
    EcrireOctets(Chemin(), original);

    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 3);
    const QList<QStringList> attendues{
        {u"12/06/1998"_s, u"0,8 g"_s, u"3 truites\r\n1 brochet de 62 cm\r\nperdu l'épuisette"_s,
         u"Étang de la Gravière"_s, u"pluie fine, 14 °C"_s},
        {u"13/06/1998"_s, u""_s, u"rien\r\n"_s, u"Le Doubs à Besançon"_s, u"orage — vent d'ouest"_s},
        {u"14/06/1998"_s, u"2 g"_s, u"Coût des appâts : 12 €\r\nœufs de saumon\r\n\r\nÀ refaire !"_s,
         u"Lac d'Annecy"_s, u"soleil, « grand beau »"_s},
    };
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(carnet.Table.Courant(), i);
        QCOMPARE(carnet.Vue.Textes(), attendues[i - 1]);
        carnet.Table.SuivantClick();
    }
    QCOMPARE(carnet.Table.NbFiches(), 4);

    // Back to three entries: a save with nothing changed leaves the file
    // as it was, the partial record included.
    carnet.Table.ChargerFiches();
    carnet.Table.EnregistrerFiches();
    QCOMPARE(LireOctets(Chemin()), original);
}

void TestFormatFichier::condensatIdentiqueDUneExecutionALAutre_data()
{
    QTest::addColumn<int>("fiches");
    QTest::addColumn<QByteArray>("reste");
    QTest::addColumn<QByteArray>("attendu"); // XXH3-128, as xxhsum -H2 prints it

    QTest::newRow("rien") << 0 << QByteArray() << QByteArray("99aa06d3014798d86001c324468d497f");
    QTest::newRow("deux fiches et un reste") << 2 << QByteArray("reste")
                                             << QByteArray("362f1fea54f4694ac7c11cfa14329d60");
    QTest::newRow("plusieurs Mo") << 3000 << QByteArray() << QByteArray("860ddda03b7cd446866b21f4dab8b8ae");
}

// A digest kept by one run (the version a recovery copy started from) is
// compared by the next, maybe on another machine: fixed values, whatever
// the process's hash seed.
void TestFormatFichier::condensatIdentiqueDUneExecutionALAutre()
{
    QFETCH(int, fiches);
    QFETCH(QByteArray, reste);
    QFETCH(QByteArray, attendu);
    QCOMPARE(FichierFiches::Condensat(FichesMotif(fiches), reste).toHex(), attendu);
}

QTEST_GUILESS_MAIN(TestFormatFichier)
#include "TestFormatFichier.moc"
