// Hand-made logbook files, odd or damaged: each loads, shows what its bytes
// say and saves back every text byte for byte.

#include "SupportOctets.h"
#include "SupportVueFiche.h"

#include <QTemporaryDir>
#include <QTest>

#include <array>

class TestFichiersAbimes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void chargeMontreEtRendChaqueOctet_data();
    void chargeMontreEtRendChaqueOctet();
    // Apart so that slow runs (Valgrind) can leave it out.
    void centMilleFiches();

private:
    void Verifier(const QByteArray &contenu, int nbFiches, const QStringList &premiere, QStringList derniere);

    QTemporaryDir Dossier_;
};

namespace {

QByteArray Octets(std::initializer_list<int> valeurs)
{
    QByteArray octets;
    for (int valeur : valeurs)
        octets += static_cast<char>(valeur);
    return octets;
}

QByteArray Plage(int premier, int dernier)
{
    QByteArray octets;
    for (int valeur = premier; valeur <= dernier; ++valeur)
        octets += static_cast<char>(valeur);
    return octets;
}

QByteArray Ansi(const char *texte)
{
    return QString::fromUtf8(texte).toLatin1();
}

// Bytes 0x80 to 0x9F: 27 typographic signs, and the five bytes that
// Windows-1252 leaves free read as the control characters of the same
// number, so that they too come back as they were.
const QString Signes = QString::fromUtf8("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");

// The text the window shows for bytes of the file.
QString Montre(const QByteArray &octets)
{
    QString texte;
    for (const char c : octets) {
        const auto octet = static_cast<unsigned char>(c);
        texte += octet >= 0x80 && octet <= 0x9F ? Signes.at(octet - 0x80) : QChar(octet);
    }
    return texte;
}

const QByteArray Dechets = Octets({0xFF, 0x00, 0x13, 0x80, 0x0D, 0x0A, 0xE9, 0x7F, 0x01});

// A field whose length byte and bytes do not come from any text.
QByteArray ChampLibre(int longueur, const QByteArray &reste)
{
    QByteArray champ(1, static_cast<char>(longueur));
    champ += reste;
    champ.append(256 - champ.size(), '\x5A');
    return champ.left(256);
}

// Entries that differ from one to the next, some with junk after their texts.
QByteArray GrandCarnet(int nombre)
{
    QByteArray octets;
    octets.reserve(qsizetype{nombre} * TailleFiche);
    for (int i = 1; i <= nombre; ++i) {
        const QByteArray numero = QByteArray::number(i);
        octets += FicheBrute({"Sortie " + numero, numero + " g", "ligne 1\r\nligne " + numero,
                              Ansi("Rivière ") + numero, Ansi("Brouillard ") + QByteArray(i % 7, '\xA0')},
                             i % 3 == 0 ? Dechets : QByteArray());
    }
    return octets;
}

}

void TestFichiersAbimes::initTestCase()
{
    QVERIFY(Dossier_.isValid());
}

void TestFichiersAbimes::chargeMontreEtRendChaqueOctet_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<int>("nbFiches");
    // The five texts of entry 1, then of the last entry, as the window shows them.
    QTest::addColumn<QStringList>("premiere");
    QTest::addColumn<QStringList>("derniere");

    const QStringList vide = TextesVides();
    const QByteArray presqueFiche = FicheBrute({"12/05", "0,5", "rien", "Loue", "vent"}, Dechets).left(TailleFiche - 1);

    QTest::newRow("vide") << QByteArray() << 1 << vide << vide;
    QTest::newRow("un octet") << QByteArray(1, '\x05') << 1 << vide << vide;
    QTest::newRow("1279 octets") << presqueFiche << 1 << vide << vide;

    const QStringList textesUne{QStringLiteral("14/07/2023"), QStringLiteral("0,8 g"),
                                QStringLiteral("3 gardons\r\n1 perche"), QStringLiteral("Étang des Forges"),
                                QStringLiteral("Orage à 16 h")};
    const QByteArray une = FicheBrute({"14/07/2023", "0,8 g", "3 gardons\r\n1 perche", Ansi("Étang des Forges"),
                                       Ansi("Orage à 16 h")},
                                      Dechets);
    QTest::newRow("une fiche") << une << 1 << textesUne << textesUne;

    const QByteArray deux = FicheBrute({"15/07/2023", "", "", "", ""});
    const QStringList textesDeux{QStringLiteral("15/07/2023"), {}, {}, {}, {}};
    const QByteArray trois = une + deux + FicheBrute({"16/07/2023", "", "", "", "fin"}, "\xff\xfe");
    QTest::newRow("trois fiches entières") << trois << 3 << textesUne
                                           << QStringList{QStringLiteral("16/07/2023"), {}, {}, {}, QStringLiteral("fin")};
    QTest::newRow("fiche partielle après deux entières")
        << une + deux + presqueFiche.left(700) << 2 << textesUne << textesDeux;
    QTest::newRow("fiche partielle de 1 octet") << une + deux + "\x05" << 2 << textesUne << textesDeux;

    const QString &signes = Signes;
    QTest::newRow("longueurs 0 et 255 suivies de déchets")
        << ChampLibre(0, Dechets) + ChampLibre(255, Plage(1, 255)) + ChampLibre(0, QByteArray(255, '\xFF'))
               + ChampLibre(3, "abc" + Dechets) + ChampLibre(255, QByteArray(255, '\x80'))
        << 1
        << QStringList{{}, QString::fromLatin1(Plage(1, 0x7F)) + signes + QString::fromLatin1(Plage(0xA0, 0xFF)),
                       {}, QStringLiteral("abc"), QString(255, QChar(0x20AC))}
        << QStringList();

    const QStringList textesSignes{signes, signes.left(16), signes.mid(16), QString::fromUtf8("\u0081\u008D\u008F\u0090\u009D"),
                                   QString::fromUtf8("«Œuvre» — 5 €")};
    QTest::newRow("octets 0x80 à 0x9F")
        << FicheBrute({Plage(0x80, 0x9F), Plage(0x80, 0x8F), Plage(0x90, 0x9F), Octets({0x81, 0x8D, 0x8F, 0x90, 0x9D}),
                       Octets({0xAB, 0x8C, 'u', 'v', 'r', 'e', 0xBB, ' ', 0x97, ' ', '5', ' ', 0x80})})
        << 1 << textesSignes << textesSignes;

    const QStringList textesZero{QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), QString(1, QChar(0)),
                                 QStringLiteral("ligne") + QChar(0) + QStringLiteral("\r\nsuite"), QString(),
                                 QString(3, QChar(0)) + QStringLiteral("fin")};
    QTest::newRow("zéro dans un texte")
        << FicheBrute({QByteArray("ab\0cd", 5), QByteArray(1, '\0'), QByteArray("ligne\0\r\nsuite", 13), "",
                       QByteArray("\0\0\0fin", 6)},
                      Dechets)
        << 1 << textesZero << textesZero;

    const QStringList textesSauts{QStringLiteral("a\rb"), QStringLiteral("\n"), QStringLiteral("a\n\rb\r"),
                                  QStringLiteral("\r\n\r\n"), QStringLiteral("fin\r")};
    QTest::newRow("CR et LF isolés")
        << FicheBrute({"a\rb", "\n", "a\n\rb\r", "\r\n\r\n", "fin\r"}) << 1 << textesSauts << textesSauts;

    QTest::newRow("chaque octet de 0 à 255")
        << FicheBrute({Plage(0, 254), Plage(255, 255), Plage(0x80, 0xFF), Plage(0, 0x1F), Plage(0x20, 0x7F)}) << 1
        << QStringList{QString::fromLatin1(Plage(0, 0x7F)) + signes + QString::fromLatin1(Plage(0xA0, 0xFE)),
                       QStringLiteral("ÿ"), signes + QString::fromLatin1(Plage(0xA0, 0xFF)),
                       QString::fromLatin1(Plage(0, 0x1F)), QString::fromLatin1(Plage(0x20, 0x7F))}
        << QStringList();

    // Each byte value in two entries, with bytes after the texts that
    // Windows-1252 leaves free.
    const QByteArray tous = Plage(0, 255);
    const std::array<QByteArray, 5> une256{tous.left(255), tous.right(1), tous.mid(100, 155), "", tous.left(1)};
    const std::array<QByteArray, 5> deux256{tous.mid(1), "", "", tous.left(128), tous.mid(128, 127)};
    const auto textes = [](const std::array<QByteArray, 5> &octets) {
        QStringList t;
        for (const QByteArray &champ : octets)
            t << Montre(champ);
        return t;
    };
    QTest::newRow("chaque octet, deux fiches")
        << FicheBrute(une256) + FicheBrute(deux256, Octets({0x81, 0x8D, 0x8F, 0x90, 0x9D})) << 2 << textes(une256)
        << textes(deux256);
}

void TestFichiersAbimes::chargeMontreEtRendChaqueOctet()
{
    QFETCH(QByteArray, contenu);
    QFETCH(int, nbFiches);
    QFETCH(QStringList, premiere);
    QFETCH(QStringList, derniere);
    Verifier(contenu, nbFiches, premiere, derniere);
}

void TestFichiersAbimes::centMilleFiches()
{
    const auto textes = [](int i) {
        return QStringList{QStringLiteral("Sortie %1").arg(i), QStringLiteral("%1 g").arg(i),
                           QStringLiteral("ligne 1\r\nligne %1").arg(i), QStringLiteral("Rivière %1").arg(i),
                           QStringLiteral("Brouillard ") + QString(i % 7, QChar(0xA0))};
    };
    Verifier(GrandCarnet(100'000), 100'000, textes(1), textes(100'000));
}

void TestFichiersAbimes::Verifier(const QByteArray &contenu, int nbFiches, const QStringList &premiere, QStringList derniere)
{
    if (derniere.isEmpty())
        derniere = premiere;

    const QString chemin = Dossier_.filePath(QStringLiteral("peche.adr"));
    EcrireOctets(chemin, contenu);
    TCarnetFactice carnet(chemin);
    // What the fields held before is gone once the file is loaded.
    carnet.Vue.Saisir({"ancien", "texte", "d'une", "autre", "fiche"});
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), nbFiches);
    QCOMPARE(carnet.Table.Courant(), 1);
    QCOMPARE(carnet.Vue.Textes(), premiere);

    // Shows and stores every entry in turn, as paging through with ">"
    // does: a text that did not come back to its bytes would show in the
    // file.
    for (int i = 2; i <= nbFiches; ++i)
        carnet.Table.SuivantClick();
    QCOMPARE(carnet.Table.Courant(), nbFiches);
    QCOMPARE(carnet.Vue.Textes(), derniere);
    carnet.Table.EnregistrerFiches();

    // Nothing was typed: the save leaves every byte of the file as it was,
    // the junk after each text and a partial record at the end included.
    QVERIFY2(LireOctets(chemin) == contenu, "the saved logbook differs from the one loaded");

    TCarnetFactice relu(chemin);
    relu.Table.ChargerFiches();
    QCOMPARE(relu.Table.NbFiches(), nbFiches);
    QCOMPARE(relu.Vue.Textes(), premiere);
}

QTEST_GUILESS_MAIN(TestFichiersAbimes)
#include "TestFichiersAbimes.moc"
