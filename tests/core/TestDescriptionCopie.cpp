// A recovery copy told by what it changes in the logbook, entry by entry,
// in one short sentence; read only when it is a regular file of the user's
// own small enough to read at once.

#include "DescriptionCopie.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One entry a letter, told from the others by its place; « C+ » is C with
// another place, « C* » with another date and place, « C_ » with a space
// after its place.
QByteArray Carnet(const QByteArray &lettres)
{
    QByteArray octets;
    for (qsizetype i = 0; i < lettres.size(); ++i) {
        const QByteArray lieu = "Lac " + lettres.mid(i, 1);
        const char marque = i + 1 < lettres.size() ? lettres[i + 1] : '\0';
        if (marque == '+' || marque == '*' || marque == '_') {
            octets += FicheBrute({marque == '*' ? "2 juin" : "1er juin", "0", "Une truite\r\nDeux perches",
                                  marque == '_' ? lieu + ' ' : lieu + " nord", "Beau"});
            ++i;
        } else {
            octets += FicheBrute({"1er juin", "0", "Une truite\r\nDeux perches", lieu, "Beau"});
        }
    }
    return octets;
}

std::vector<TFiche> Fiches(const QByteArray &octets)
{
    std::vector<TFiche> fiches(std::size_t(octets.size() / TailleFiche));
    // An empty table has no data pointer, which memcpy may not be given.
    if (!fiches.empty())
        std::memcpy(fiches.data(), octets.constData(), fiches.size() * sizeof(TFiche));
    return fiches;
}

}

class TestDescriptionCopie : public QObject {
    Q_OBJECT

private slots:
    void changementsDits_data();
    void changementsDits();
    void grandeCopie_data();
    void grandeCopie();
    void copiesNonLues_data();
    void copiesNonLues();
};

void TestDescriptionCopie::changementsDits_data()
{
    QTest::addColumn<QByteArray>("carnet");
    QTest::addColumn<QByteArray>("copie");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("rien") << QByteArray("ABC") << QByteArray("ABC") << QString();
    QTest::newRow("une modifiée, une ajoutée") << QByteArray("ABC") << QByteArray("ABC+D")
                                               << QStringLiteral("1\u00A0fiche modifiée (fiche 3\u00A0: Lieu), 1\u00A0fiche ajoutée");
    QTest::newRow("deux champs d'une fiche") << QByteArray("ABC") << QByteArray("AB*C")
                                             << QStringLiteral("1\u00A0fiche modifiée (fiche 2\u00A0: Date, Lieu)");
    // Only what the user typed differs in a copy: a space is a change.
    QTest::newRow("une espace ajoutée") << QByteArray("ABC") << QByteArray("AB_C")
                                        << QStringLiteral("1\u00A0fiche modifiée (fiche 2\u00A0: Lieu)");
    QTest::newRow("deux modifiées") << QByteArray("ABC") << QByteArray("A+BC+")
                                    << QStringLiteral("2\u00A0fiches modifiées (fiches 1 et 3)");
    QTest::newRow("trois modifiées") << QByteArray("ABC") << QByteArray("A+B+C+")
                                     << QStringLiteral("3\u00A0fiches modifiées (fiches 1, 2 et 3)");
    QTest::newRow("quatre modifiées") << QByteArray("ABCD") << QByteArray("A+B+C+D+")
                                      << QStringLiteral("4\u00A0fiches modifiées");
    QTest::newRow("supprimée") << QByteArray("ABC") << QByteArray("AC") << QStringLiteral("1\u00A0fiche supprimée");
    QTest::newRow("ajoutées") << QByteArray("A") << QByteArray("ABC") << QStringLiteral("2\u00A0fiches ajoutées");
    QTest::newRow("déplacée") << QByteArray("ABCDE") << QByteArray("ACDEB") << QStringLiteral("1\u00A0fiche déplacée");
    QTest::newRow("tri") << QByteArray("ABCDEFGHIJ") << QByteArray("ABIHGFEDCJ")
                         << QStringLiteral("7\u00A0fiches réordonnées");
    QTest::newRow("un carnet vide") << QByteArray() << QByteArray("AB") << QStringLiteral("2\u00A0fiches ajoutées");
}

void TestDescriptionCopie::changementsDits()
{
    QFETCH(QByteArray, carnet);
    QFETCH(QByteArray, copie);
    QFETCH(QString, phrase);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr.2026-12-15-120100.adr");
    // The bytes of a record cut short are no entry.
    EcrireOctets(chemin, Carnet(copie) + "moitié");
    QCOMPARE(DescriptionCopie::Decrire(chemin, ComparaisonFiches::EmpreintesDe(Fiches(Carnet(carnet)))).value_or(QStringLiteral("(non lue)")), phrase);
}

// A large copy is followed entry by entry too; only entries identical by
// thousands are too alike to align, and the sentence says what that means.
void TestDescriptionCopie::grandeCopie_data()
{
    QTest::addColumn<QByteArray>("carnet");
    QTest::addColumn<QByteArray>("copie");
    QTest::addColumn<QString>("phrase");
    const QByteArray gave = FicheBrute({"2 juin", "1", "", "Gave", "Pluie"});
    QByteArray lacs;
    for (int i = 0; i < 2100; ++i)
        lacs += FicheBrute({"1er juin", "0", "", "Lac " + QByteArray::number(i), "Beau"});
    QTest::newRow("modifiée et ajoutée") << lacs
                                         << FicheBrute({"1er juin", "0", "", "Lac 0 nord", "Beau"}) + lacs.mid(TailleFiche) + gave
                                         << QStringLiteral("1\u00A0fiche modifiée (fiche 1\u00A0: Lieu), 1\u00A0fiche ajoutée");
    const QByteArray lac = FicheBrute({"1er juin", "0", "", "Lac", "Beau"});
    const QByteArray pareils = lac.repeated(2100);
    QTest::newRow("fiches identiques par milliers")
        << pareils << FicheBrute({"1er juin", "0", "", "Lac nord", "Beau"}) + pareils.mid(TailleFiche) + gave + gave
        << QStringLiteral("3\u00A0fiches ajoutées, 1\u00A0fiche supprimée\u00A0; trop de fiches identiques pour les "
                          "suivre une à une\u00A0: une fiche modifiée peut compter comme supprimée puis ajoutée");
}

void TestDescriptionCopie::grandeCopie()
{
    QFETCH(QByteArray, carnet);
    QFETCH(QByteArray, copie);
    QFETCH(QString, phrase);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr.2026-12-15-120100.adr");
    EcrireOctets(chemin, copie);
    QCOMPARE(DescriptionCopie::Decrire(chemin, ComparaisonFiches::EmpreintesDe(Fiches(carnet))).value_or(QString()), phrase);
}

void TestDescriptionCopie::copiesNonLues_data()
{
    QTest::addColumn<QString>("piege");
    QTest::newRow("tube") << QStringLiteral("tube");             // opening it would wait for a writer
    QTest::newRow("lien") << QStringLiteral("lien");             // to somebody's file
    QTest::newRow("trop grande") << QStringLiteral("grande");    // a hole on disk, not worth the wait
    QTest::newRow("d'un autre utilisateur") << QStringLiteral("autre");
}

void TestDescriptionCopie::copiesNonLues()
{
    QFETCH(QString, piege);
    if (piege == QLatin1String("autre") && !EstRoot())
        QSKIP("donner un fichier à un autre utilisateur demande root");
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("peche.adr.2026-12-15-120100.adr");
    const QByteArray nom = QFile::encodeName(chemin);
    if (piege == QLatin1String("tube")) {
        QCOMPARE(::mkfifo(nom.constData(), 0600), 0);
    } else if (piege == QLatin1String("lien")) {
        EcrireOctets(dossier.filePath("ailleurs.adr"), Carnet("AB"));
        QVERIFY(QFile::link(dossier.filePath("ailleurs.adr"), chemin));
    } else {
        EcrireOctets(chemin, Carnet("AB"));
        if (piege == QLatin1String("grande"))
            QVERIFY(QFile::resize(chemin, DescriptionCopie::TailleLueAuPlus + TailleFiche));
        else
            QCOMPARE(::chown(nom.constData(), IdSansPrivileges, IdSansPrivileges), 0);
    }
    QElapsedTimer chrono;
    chrono.start();
    QCOMPARE(DescriptionCopie::Decrire(chemin, ComparaisonFiches::EmpreintesDe(Fiches(Carnet("AB")))), std::nullopt);
    QVERIFY(chrono.elapsed() < 1000);
}

QTEST_GUILESS_MAIN(TestDescriptionCopie)
#include "TestDescriptionCopie.moc"
