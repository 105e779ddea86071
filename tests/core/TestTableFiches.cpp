// The logbook table through a fake view: loads, moves and saves as the
// logbook window drives them.

#include "CheminFichier.h"
#include "Support.h"
#include "SupportEchecAllocation.h"
#include "SupportTrace.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <new>

namespace {

// Entry n of the test logbooks: its number in every field.
QStringList TextesNumero(int n)
{
    const QString numero = QString::number(n);
    return {"nom " + numero, "prenom " + numero, "adresse " + numero + "\r\nligne 2", "tel " + numero,
            "mail " + numero};
}

QByteArray CarnetNumerote(int nombre)
{
    QByteArray octets;
    for (int n = 1; n <= nombre; ++n) {
        const QStringList textes = TextesNumero(n);
        octets += FicheBrute({textes[0].toLatin1(), textes[1].toLatin1(), textes[2].toLatin1(),
                              textes[3].toLatin1(), textes[4].toLatin1()},
                             "ancien texte");
    }
    return octets;
}

const QStringList Saisis{"saisi", "s2", "s3\r\ns3", "s4", "s5"};

}

class TestTableFiches : public QObject {
    Q_OBJECT

private slots:
    void init();
    void routeDUnUsageTypique();
    void deplacements_data();
    void deplacements();
    void redisplayCoupeA255();
    void sansLimiteDeCapacite();
    void etatCoherentApresChargement_data();
    void etatCoherentApresChargement();
    void nouvelleFicheVideMemeSiLeSlotAServi();
    void blanchimentEnregistre_data();
    void blanchimentEnregistre();
    void rechargementOublieCeQuiNAPasEteEnregistre();
    void premierEnregistrementCreeLeDossier();
    void rienDeChangeRienDEcrit_data();
    void rienDeChangeRienDEcrit();
    void seulLeChampChangeEstEcrit();
    void suivantSansMemoireLaisseLaTable();
    void chargementRateGardeLaTableEtBloqueLaSaisie();

private:
    QString Chemin() const { return Dossier_->filePath(QStringLiteral("peche.adr")); }
    std::unique_ptr<QTemporaryDir> Dossier_;
};

void TestTableFiches::init()
{
    Dossier_ = std::make_unique<QTemporaryDir>();
    QVERIFY(Dossier_->isValid());
}

void TestTableFiches::routeDUnUsageTypique()
{
    {
        TCarnetFactice carnet(Chemin());
        carnet.Table.ChargerFiches(); // first run: no file yet
        QCOMPARE(carnet.Table.NbFiches(), 1);
        carnet.Vue.Saisir(TextesNumero(1));
        carnet.Table.SuivantClick();
        QCOMPARE(carnet.Vue.Textes(), TextesVides());
        carnet.Vue.Saisir(TextesNumero(2));
        carnet.Table.EnregistrerFiches();
    }
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 2);
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(1));
    carnet.Table.DernierClick();
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(2));
    carnet.Vue.Adresse.Remplacer(QStringLiteral("corrigé\r\nen deux lignes"));
    carnet.Table.SuivantClick();
    carnet.Vue.Saisir(TextesNumero(3));
    carnet.Table.PremierClick();
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(1));
    carnet.Table.SuivantClick();
    QCOMPARE(carnet.Vue.Adresse.Texte(), QStringLiteral("corrigé\r\nen deux lignes"));
    carnet.Table.EnregistrerFiches();
    QCOMPARE(LireOctets(Chemin()).size(), 3 * TailleFiche);

    TCarnetFactice relu(Chemin());
    relu.Table.ChargerFiches();
    QCOMPARE(relu.Table.NbFiches(), 3);
    QStringList deuxieme = TextesNumero(2);
    deuxieme[2] = QStringLiteral("corrigé\r\nen deux lignes");
    const QList<QStringList> attendues{TextesNumero(1), deuxieme, TextesNumero(3)};
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(TextesFiche(relu.Table.Fiche(i)), attendues[i - 1]);
}

void TestTableFiches::deplacements_data()
{
    QTest::addColumn<int>("depart");
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<int>("courant");
    QTest::addColumn<int>("nombre");
    QTest::addColumn<bool>("stocke"); // the texts typed reach the entry left
    QTest::addColumn<QStringList>("affiches");

    QTest::newRow("<< depuis 2") << 2 << "<<" << 1 << 3 << true << TextesNumero(1);
    QTest::newRow("<< sur la première stocke et réaffiche") << 1 << "<<" << 1 << 3 << true << Saisis;
    QTest::newRow("< depuis 3") << 3 << "<" << 2 << 3 << true << TextesNumero(2);
    QTest::newRow("< sur la première ne fait rien") << 1 << "<" << 1 << 3 << false << Saisis;
    QTest::newRow("> depuis 1") << 1 << ">" << 2 << 3 << true << TextesNumero(2);
    QTest::newRow("> après la dernière commence une fiche vide") << 3 << ">" << 4 << 4 << true << TextesVides();
    QTest::newRow(">> depuis 1") << 1 << ">>" << 3 << 3 << true << TextesNumero(3);
    QTest::newRow(">> sur la dernière stocke et réaffiche") << 3 << ">>" << 3 << 3 << true << Saisis;
}

void TestTableFiches::deplacements()
{
    QFETCH(int, depart);
    QFETCH(QString, bouton);
    QFETCH(int, courant);
    QFETCH(int, nombre);
    QFETCH(bool, stocke);
    QFETCH(QStringList, affiches);

    EcrireOctets(Chemin(), CarnetNumerote(3));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    while (carnet.Table.Courant() < depart)
        carnet.Table.SuivantClick();
    carnet.Vue.Saisir(Saisis);

    if (bouton == "<<")
        carnet.Table.PremierClick();
    else if (bouton == "<")
        carnet.Table.PrecedentClick();
    else if (bouton == ">")
        carnet.Table.SuivantClick();
    else
        carnet.Table.DernierClick();

    QCOMPARE(carnet.Table.Courant(), courant);
    QCOMPARE(carnet.Table.NbFiches(), nombre);
    QCOMPARE(carnet.Vue.Textes(), affiches);
    QCOMPARE(TextesFiche(carnet.Table.Fiche(depart)), stocke ? Saisis : TextesNumero(depart));
}

// "<<" and ">>" redisplay what they stored, so a long text comes back cut.
void TestTableFiches::redisplayCoupeA255()
{
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Vue.Nom.Remplacer(QString(300, 'n'));
    carnet.Table.PremierClick();
    QCOMPARE(carnet.Vue.Nom.Texte(), QString(255, 'n'));
    carnet.Vue.EMail.Remplacer(QString(256, 'e'));
    carnet.Table.DernierClick();
    QCOMPARE(carnet.Vue.EMail.Texte(), QString(255, 'e'));
}

void TestTableFiches::sansLimiteDeCapacite()
{
    EcrireOctets(Chemin(), CarnetNumerote(150));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 150);
    for (int n = 2; n <= 150; ++n) {
        carnet.Table.SuivantClick();
        QCOMPARE(carnet.Vue.Textes(), TextesNumero(n));
    }
    carnet.Table.SuivantClick();
    QCOMPARE(carnet.Table.NbFiches(), 151);
    carnet.Vue.Saisir(TextesNumero(151));
    carnet.Table.PrecedentClick();
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(150));
    carnet.Table.EnregistrerFiches();
    QCOMPARE(LireOctets(Chemin()).size(), 151 * TailleFiche);

    TCarnetFactice relu(Chemin());
    relu.Table.ChargerFiches();
    QCOMPARE(relu.Table.NbFiches(), 151);
    relu.Table.DernierClick();
    QCOMPARE(relu.Vue.Textes(), TextesNumero(151));
    relu.Table.PrecedentClick();
    QCOMPARE(relu.Vue.Textes(), TextesNumero(150));
}

void TestTableFiches::etatCoherentApresChargement_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<bool>("existe");
    QTest::addColumn<int>("nombre");

    QTest::newRow("fichier absent") << QByteArray() << false << 1;
    QTest::newRow("fichier vide") << QByteArray() << true << 1;
    QTest::newRow("1279 octets") << QByteArray(TailleFiche - 1, 'x') << true << 1;
    QTest::newRow("2 fiches") << CarnetNumerote(2) << true << 2;
}

// Whatever the file, a load ends on entry 1 of the new table, shown whole:
// nothing of the logbook loaded before survives in the fields.
void TestTableFiches::etatCoherentApresChargement()
{
    QFETCH(QByteArray, contenu);
    QFETCH(bool, existe);
    QFETCH(int, nombre);

    EcrireOctets(Chemin(), CarnetNumerote(5));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Table.DernierClick();
    carnet.Vue.Saisir(Saisis);
    if (existe)
        EcrireOctets(Chemin(), contenu);
    else
        QVERIFY(QFile::remove(Chemin()));

    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), nombre);
    QCOMPARE(carnet.Table.Courant(), 1);
    QCOMPARE(carnet.Vue.Textes(), nombre == 1 ? TextesVides() : TextesNumero(1));
    QCOMPARE(TextesFiche(carnet.Table.Fiche(1)), carnet.Vue.Textes());
}

// A slot that held an entry of an earlier, longer logbook must not lend its
// text to an entry started with ">": the new entry is zeros, every byte.
void TestTableFiches::nouvelleFicheVideMemeSiLeSlotAServi()
{
    EcrireOctets(Chemin(), CarnetNumerote(4));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    EcrireOctets(Chemin(), CarnetNumerote(3));
    carnet.Table.ChargerFiches();
    carnet.Table.DernierClick();
    carnet.Table.SuivantClick();
    QCOMPARE(carnet.Table.NbFiches(), 4);
    QCOMPARE(TextesFiche(carnet.Table.Fiche(4)), TextesVides());
    carnet.Table.EnregistrerFiches();

    const QByteArray ecrit = LireOctets(Chemin());
    QCOMPARE(ecrit.size(), 4 * TailleFiche);
    QCOMPARE(ecrit.sliced(3 * TailleFiche), QByteArray(TailleFiche, '\0'));
}

void TestTableFiches::blanchimentEnregistre_data()
{
    QTest::addColumn<bool>("parSuivant");
    QTest::newRow("puis Quitter") << false;
    QTest::newRow("puis > puis Quitter") << true;
}

void TestTableFiches::blanchimentEnregistre()
{
    QFETCH(bool, parSuivant);

    EcrireOctets(Chemin(), CarnetNumerote(3));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Table.SuivantClick();
    carnet.Vue.Saisir(TextesVides());
    if (parSuivant)
        carnet.Table.SuivantClick();
    carnet.Table.EnregistrerFiches();

    TCarnetFactice relu(Chemin());
    relu.Table.ChargerFiches();
    QCOMPARE(relu.Table.NbFiches(), 3);
    QCOMPARE(TextesFiche(relu.Table.Fiche(2)), TextesVides());
    QCOMPARE(TextesFiche(relu.Table.Fiche(3)), TextesNumero(3));
}

// Entries stored in the table but never saved are gone after a reload, and
// the file never saw them.
void TestTableFiches::rechargementOublieCeQuiNAPasEteEnregistre()
{
    const QByteArray original = CarnetNumerote(2);
    EcrireOctets(Chemin(), original);
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Vue.Saisir(Saisis);
    carnet.Table.SuivantClick();
    carnet.Table.SuivantClick();
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 2);
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(1));
    QCOMPARE(LireOctets(Chemin()), original);
}

// The logbook's folder under the user's data folder does not exist until
// the first save makes it.
void TestTableFiches::premierEnregistrementCreeLeDossier()
{
    const QString donnees = Dossier_->filePath(QStringLiteral("données"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(donnees));
    QCOMPARE(CheminFichier(), donnees + "/gravolin/peche.adr");

    TCarnetFactice carnet(CheminFichier());
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 1);
    QVERIFY(!QDir(donnees).exists());
    // Nothing typed: nothing to write, not even the folder.
    carnet.Table.EnregistrerFiches();
    QVERIFY(!QDir(donnees).exists());
    carnet.Vue.Nom.Remplacer(QStringLiteral("1er mai"));
    carnet.Table.EnregistrerFiches();
    QCOMPARE(LireOctets(donnees + "/gravolin/peche.adr"), FicheBrute({"1er mai", "", "", "", ""}));
}

void TestTableFiches::rienDeChangeRienDEcrit_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QString>("geste"); // what the user does before leaving

    const QByteArray restes = FicheBrute({"1er mai", "1 g", "a\nb", "Gave", "Beau"}, "ancien texte")
        + FicheBrute({"2 mai", "", "", "", ""}, QByteArray(200, '\xff'));
    QTest::newRow("rien") << restes << "";
    QTest::newRow("parcours") << restes << "parcours";
    QTest::newRow("texte retapé tel quel") << restes << "retape";
    QTest::newRow("fiche partielle à la fin") << restes + QByteArray(700, 'z') << "parcours";
    QTest::newRow("moins d'une fiche") << QByteArray(1000, 'q') << "parcours";
}

// Leaving without a change writes nothing: the file keeps its bytes, its
// inode and its date.
void TestTableFiches::rienDeChangeRienDEcrit()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QString, geste);
    EcrireOctets(Chemin(), contenu);
    Vieillir(Chemin());
    const TTrace avant = Trace(Chemin());

    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    if (geste == "parcours") {
        carnet.Table.DernierClick();
        carnet.Table.PrecedentClick();
        carnet.Table.PremierClick();
        if (carnet.Table.NbFiches() > 1) // else ">" starts a new entry
            carnet.Table.SuivantClick();
        carnet.Table.PremierClick();
    } else if (geste == "retape") {
        const QStringList vus = carnet.Vue.Textes();
        carnet.Vue.Saisir(TextesVides());
        carnet.Vue.Saisir(vus);
    }
    carnet.Table.EnregistrerFiches();
    QVERIFY(!carnet.Table.Modifie());
    QVERIFY(Trace(Chemin()) == avant);
}

// Only the field given a new text is written, and nothing of its old text
// stays after the new one.
void TestTableFiches::seulLeChampChangeEstEcrit()
{
    const QByteArray secret = "Lieu secret: sous le pont de Pierre";
    const QByteArray autre = FicheBrute({"2 mai", "", "", "", ""}, "reste");
    EcrireOctets(Chemin(), FicheBrute({"1er mai", "1 g", "a\nb", secret, "Beau"}, "ancien") + autre);

    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    QVERIFY(!carnet.Table.Modifie());
    carnet.Vue.Telephone.Remplacer(QStringLiteral("Lac"));
    carnet.Table.SuivantClick();
    QVERIFY(carnet.Table.Modifie());
    carnet.Table.EnregistrerFiches();
    QVERIFY(!carnet.Table.Modifie());

    const QByteArray attendu = ChampBrut("1er mai", "ancien") + ChampBrut("1 g", "ancien") + ChampBrut("a\nb", "ancien")
        + ChampBrut("Lac") + ChampBrut("Beau", "ancien") + autre;
    QCOMPARE(LireOctets(Chemin()), attendu);
}

// ">" on the last entry when the table cannot grow: the error goes up, and
// the table is whole: the user can go on, save and leave.
void TestTableFiches::suivantSansMemoireLaisseLaTable()
{
    if (!EchecAllocationPossible())
        QSKIP("operator new is not this test's own here (valgrind)");
    EcrireOctets(Chemin(), CarnetNumerote(3));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Table.DernierClick();
    bool echec = false;
    // The next growth of the table, whenever its room runs out.
    EchouerProchaineAllocation(std::size_t(carnet.Table.NbFiches() + 1) * TailleFiche);
    for (int essai = 0; essai < 100 && !echec; ++essai) {
        const std::int32_t nombre = carnet.Table.NbFiches();
        QCOMPARE(carnet.Table.Courant(), nombre);
        carnet.Vue.Saisir(TextesNumero(nombre));
        try {
            carnet.Table.SuivantClick();
        } catch (const std::bad_alloc &) {
            echec = true;
            QCOMPARE(carnet.Table.NbFiches(), nombre);
            QCOMPARE(carnet.Table.Courant(), nombre);
            QCOMPARE(carnet.Vue.Textes(), TextesNumero(nombre));
        }
    }
    EchouerProchaineAllocation(0);
    QVERIFY(echec);

    const std::int32_t nombre = carnet.Table.NbFiches();
    carnet.Table.SuivantClick();
    QCOMPARE(carnet.Table.NbFiches(), nombre + 1);
    carnet.Table.PrecedentClick();
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(nombre));
    carnet.Table.EnregistrerFiches();
    QCOMPARE(LireOctets(Chemin()).size(), (nombre + 1) * TailleFiche);
}

// A load that cannot read the file keeps the table, empties and locks the
// fields; moves and saves then do nothing until a load succeeds.
void TestTableFiches::chargementRateGardeLaTableEtBloqueLaSaisie()
{
    EcrireOctets(Chemin(), CarnetNumerote(3));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Table.SuivantClick();
    QVERIFY(QFile::remove(Chemin()));
    QVERIFY(QDir().mkpath(Chemin() + "/garde"));

    QCOMPARE(MessageErreur([&] { carnet.Table.ChargerFiches(); }), QStringLiteral("File access denied"));
    QCOMPARE(carnet.Table.NbFiches(), 3);
    QCOMPARE(carnet.Table.Courant(), 2);
    QCOMPARE(TextesFiche(carnet.Table.Fiche(2)), TextesNumero(2));
    QCOMPARE(carnet.Vue.Textes(), TextesVides());
    for (const TChampTexteFactice &champ : carnet.Vue.Champs)
        QVERIFY(!champ.SaisiePermise);

    carnet.Vue.Saisir(Saisis);
    carnet.Table.PremierClick();
    carnet.Table.SuivantClick();
    carnet.Table.DernierClick();
    carnet.Table.PrecedentClick();
    QCOMPARE(carnet.Table.Courant(), 2);
    QCOMPARE(carnet.Vue.Textes(), Saisis);
    QCOMPARE(MessageErreur([&] { carnet.Table.EnregistrerFiches(); }), QString());
    QVERIFY(QFileInfo(Chemin()).isDir());
    QVERIFY(QFileInfo::exists(Chemin() + "/garde"));

    QVERIFY(QDir(Chemin()).removeRecursively());
    EcrireOctets(Chemin(), CarnetNumerote(2));
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 2);
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(1));
    for (const TChampTexteFactice &champ : carnet.Vue.Champs)
        QVERIFY(champ.SaisiePermise);
}

QTEST_GUILESS_MAIN(TestTableFiches)
#include "TestTableFiches.moc"
