// The logbook table through a fake view: loads, moves and saves as the
// logbook window drives them.

#include "ECarnetIntrouvable.h"
#include "ECarnetModifie.h"
#include "CheminFichier.h"
#include "Support.h"
#include "SupportCommande.h"
#include "TexteChamp.h"
#include "SupportEchecAllocation.h"
#include "SupportTrace.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
    void montrerToutOuRien_data();
    void montrerToutOuRien();
    void ecranMeleRienNEstMemorise();
    void octetsApresLaDerniereFicheGardes();
    void carnetDisparuNEstPasUnCarnetVide();
    void memoLuAvecSautsSeulsJamaisCoupe_data();
    void memoLuAvecSautsSeulsJamaisCoupe();
    void avertissementsDuDernierEnregistrement();
    void nouvellesFichesSansOctetsAuHasard();
    void memesOctetsPasUnChangement_data();
    void memesOctetsPasUnChangement();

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
    if (existe) {
        EcrireOctets(Chemin(), contenu);
        carnet.Table.ChargerFiches();
    } else {
        // Gone since it was read: asked about, and only on demand empty.
        // While the user is asked, nothing of the other logbook is shown,
        // and nothing would be saved in its place.
        QVERIFY(QFile::remove(Chemin()));
        QVERIFY_THROWS_EXCEPTION(ECarnetIntrouvable, carnet.Table.ChargerFiches());
        QCOMPARE(carnet.Vue.Textes(), TextesVides());
        QVERIFY(carnet.Table.LectureEchouee());
        carnet.Table.EnregistrerFiches();
        QVERIFY(!QFile::exists(Chemin()));
        carnet.Table.ChargerFiches(TTableFiches::TCarnetNeuf{});
    }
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

namespace {

enum class Geste { Premier, Precedent, Suivant, Dernier, Chargement };

void Faire(TTableFiches &table, Geste geste)
{
    switch (geste) {
    case Geste::Premier: table.PremierClick(); break;
    case Geste::Precedent: table.PrecedentClick(); break;
    case Geste::Suivant: table.SuivantClick(); break;
    case Geste::Dernier: table.DernierClick(); break;
    case Geste::Chargement: table.ChargerFiches(); break;
    }
}

}

void TestTableFiches::montrerToutOuRien_data()
{
    QTest::addColumn<Geste>("geste");
    QTest::addColumn<int>("champ"); // the control whose next write throws
    const std::pair<const char *, Geste> gestes[] = {{"<<", Geste::Premier}, {"<", Geste::Precedent},
                                                     {">", Geste::Suivant}, {">>", Geste::Dernier},
                                                     {"chargement", Geste::Chargement}};
    for (const auto &[nom, geste] : gestes)
        for (int champ : {0, 2, 4})
            QTest::addRow("%s, champ %d", nom, champ + 1) << geste << champ;
}

// A control that fails in the middle of showing an entry (out of memory):
// the screen goes back to the entry it showed, Courant stays, and the next
// store writes that entry's texts into that entry.
void TestTableFiches::montrerToutOuRien()
{
    QFETCH(Geste, geste);
    QFETCH(int, champ);
    EcrireOctets(Chemin(), CarnetNumerote(4));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Table.SuivantClick();
    carnet.Table.SuivantClick();
    carnet.Vue.Saisir(Saisis);
    TChampTexteFactice &fragile = carnet.Vue.Champs[std::size_t(champ)];
    fragile.PanneAEcriture = fragile.Ecritures + 1;

    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, Faire(carnet.Table, geste));
    QCOMPARE(carnet.Vue.Textes(), Saisis);
    QCOMPARE(carnet.Table.Courant(), 3);
    QCOMPARE(carnet.Table.NbFiches(), 4);

    carnet.Table.PremierClick();
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(1));
    QCOMPARE(TextesFiche(carnet.Table.Fiche(3)), Saisis);
    for (const int autre : {1, 2, 4})
        QCOMPARE(TextesFiche(carnet.Table.Fiche(autre)), TextesNumero(autre));
}

// Where even the way back fails, the screen mixes two entries: nothing is
// stored until an entry has been shown whole again.
void TestTableFiches::ecranMeleRienNEstMemorise()
{
    EcrireOctets(Chemin(), CarnetNumerote(3));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Table.SuivantClick();
    TChampTexteFactice &fragile = carnet.Vue.Champs[2];
    fragile.PanneAEcriture = fragile.Ecritures + 1;
    fragile.PanneDurable = true;
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, carnet.Table.SuivantClick());
    QCOMPARE(carnet.Table.Courant(), 2);
    carnet.Vue.Nom.Remplacer(QStringLiteral("tapé sur un écran mêlé"));

    carnet.Table.EnregistrerFiches();
    QVERIFY(!carnet.Table.Modifie());
    QCOMPARE(LireOctets(Chemin()), CarnetNumerote(3));
    fragile.PanneDurable = false;
    fragile.PanneAEcriture = 0;
    carnet.Table.PremierClick();
    QCOMPARE(carnet.Vue.Textes(), TextesNumero(1));
    QCOMPARE(TextesFiche(carnet.Table.Fiche(2)), TextesNumero(2));
    QCOMPARE(TextesFiche(carnet.Table.Fiche(3)), TextesNumero(3));
    carnet.Vue.Saisir(Saisis);
    carnet.Table.SuivantClick();
    QCOMPARE(TextesFiche(carnet.Table.Fiche(1)), Saisis);
}

// A copy cut short by a full disk: the 1279 bytes of a record are not an
// entry, but are never dropped either.
void TestTableFiches::octetsApresLaDerniereFicheGardes()
{
    const QByteArray coupe = CarnetNumerote(1).left(TailleFiche - 1);
    EcrireOctets(Chemin(), coupe);
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), 1);
    QCOMPARE(carnet.Vue.Textes(), TextesVides());
    QCOMPARE(carnet.Carnet.Reste().size(), TailleFiche - 1);
    carnet.Vue.Saisir(Saisis);
    carnet.Table.SuivantClick();
    carnet.Vue.Saisir(TextesNumero(2));
    carnet.Table.EnregistrerFiches();

    const QByteArray ecrit = LireOctets(Chemin());
    QCOMPARE(ecrit.size(), 2 * TailleFiche + TailleFiche - 1);
    QCOMPARE(ecrit.sliced(2 * TailleFiche), coupe);
    TCarnetFactice relu(Chemin());
    relu.Table.ChargerFiches();
    QCOMPARE(relu.Table.NbFiches(), 2);
    QCOMPARE(relu.Vue.Textes(), Saisis);
    QCOMPARE(relu.Carnet.Reste(), coupe);
}

// The logbook's folder is a link to a mount point whose drive is out: an
// empty folder. The logbook seen there before is missing, not empty.
void TestTableFiches::carnetDisparuNEstPasUnCarnetVide()
{
    // The logbook on a drive reached through a link; unplugged, the mount
    // point is still there, empty.
    const QString pointDeMontage = Dossier_->filePath(QStringLiteral("point-de-montage"));
    QVERIFY(QDir().mkpath(pointDeMontage));
    const QString lien = Dossier_->filePath(QStringLiteral("gravolin"));
    QVERIFY(QFile::link(pointDeMontage, lien));
    const QString chemin = lien + QStringLiteral("/peche.adr");
    {
        TCarnetFactice carnet(chemin);
        carnet.Table.ChargerFiches(); // first run: nothing asked
        carnet.Vue.Saisir(Saisis);
        carnet.Table.SuivantClick();
        carnet.Vue.Saisir(TextesNumero(2));
        carnet.Table.EnregistrerFiches();
    }
    QVERIFY(QDir().rename(pointDeMontage, Dossier_->filePath(QStringLiteral("disque-debranche"))));
    QVERIFY(QDir().mkpath(pointDeMontage));

    TCarnetFactice carnet(chemin);
    try {
        carnet.Table.ChargerFiches();
        QFAIL("a missing logbook loaded as an empty one");
    } catch (const ECarnetIntrouvable &erreur) {
        QCOMPARE(erreur.Fiches(), 2);
        QCOMPARE(erreur.Message(), QStringLiteral("Le carnet «\u00A0%1\u00A0» est introuvable\u00A0; il contenait "
                                                  "2\u00A0fiches (disque non monté, fichier déplacé\u00A0?).")
                                       .arg(chemin));
    }
    QCOMPARE(QDir(pointDeMontage).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // The user chose to start an empty one there.
    carnet.Table.ChargerFiches(TTableFiches::TCarnetNeuf{});
    QCOMPARE(carnet.Table.NbFiches(), 1);
    carnet.Vue.Saisir(TextesNumero(1));
    carnet.Table.EnregistrerFiches();
    TCarnetFactice neuf(chemin);
    neuf.Table.ChargerFiches();
    QCOMPARE(neuf.Vue.Textes(), TextesNumero(1));
}

void TestTableFiches::memoLuAvecSautsSeulsJamaisCoupe_data()
{
    QTest::addColumn<QByteArray>("lu");
    QTest::addColumn<QByteArray>("stocke"); // after one character erased at the end
    QByteArray long41;
    for (int ligne = 0; ligne < 41; ++ligne)
        long41 += "abcde" + QByteArray(ligne == 40 ? "" : "\n");
    QTest::newRow("41 lignes en LF: 245 octets, 285 en CR LF") << long41 << long41.chopped(1);
    QTest::newRow("court en LF: CR LF tient") << QByteArray("a\nb\ncd") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("CR seuls, trop long en CR LF") << QByteArray(long41).replace('\n', '\r')
                                                  << QByteArray(long41).replace('\n', '\r').chopped(1);
}

// The memo shows every break as CR LF. After an edit that still fits as
// read, the text is stored with the breaks it was read with, never cut.
void TestTableFiches::memoLuAvecSautsSeulsJamaisCoupe()
{
    QFETCH(QByteArray, lu);
    QFETCH(QByteArray, stocke);
    EcrireOctets(Chemin(), FicheBrute({"1er mai", "", lu, "", ""}));
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    // What the memo does to a text it is given.
    const QString montre = TexteChamp::AvecSautsCRLF(carnet.Vue.Adresse.Texte());
    carnet.Vue.Adresse.Remplacer(montre.chopped(1));
    carnet.Table.EnregistrerFiches();
    QCOMPARE(LireOctets(Chemin()).mid(512, 256), ChampBrut(stocke));
}

// A save that could not keep the version it replaced tells the table, and
// the next load or save forgets it.
void TestTableFiches::avertissementsDuDernierEnregistrement()
{
    EcrireOctets(Chemin(), CarnetNumerote(2));
    EcrireOctets(Dossier_->filePath(QStringLiteral("sauvegardes")), "pas un dossier");
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Vue.Saisir(Saisis);
    carnet.Table.EnregistrerFiches();
    QCOMPARE(carnet.Table.Avertissements(), FichierFiches::TAvertissement::VersionPrecedenteNonGardee);
    QCOMPARE(TextesFiche(FichierFiches::Charger(Chemin()).Fiches.front()), Saisis);
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.Avertissements(), FichierFiches::TAvertissements());
}

// Only the load's own read may leave entries unwritten; a table grown any
// other way holds blank entries, whatever its memory held before.
void TestTableFiches::nouvellesFichesSansOctetsAuHasard()
{
    for (int essai = 0; essai < 3; ++essai) {
        {
            FichierFiches::TFiches sale(64);
            std::memset(static_cast<void *>(sale.data()), 0xA5, sale.size() * sizeof(TFiche));
        }
        FichierFiches::TFiches table;
        table.resize(64);
        for (const TFiche &fiche : table)
            QVERIFY(fiche == TFiche{});
    }
}

void TestTableFiches::memesOctetsPasUnChangement_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<bool>("memesOctets");
    QTest::newRow("touch: même contenu") << CarnetNumerote(2) << true;
    QTest::newRow("réécrit, taille et date remises") << CarnetNumerote(2) << false;
    // The table shows one blank entry that the file does not hold.
    QTest::newRow("touch: moins d'une fiche") << QByteArray("abcdefgh") << true;
    QTest::newRow("réécrit: moins d'une fiche") << QByteArray("abcdefgh") << false;
    QTest::newRow("touch: fichier vide") << QByteArray() << true;
    // Read a block at a time.
    QTest::newRow("touch: plusieurs Mo") << CarnetNumerote(3000) << true;
}

// The table's save tells a file only touched, or written again the same,
// from one rewritten with its size and date put back.
void TestTableFiches::memesOctetsPasUnChangement()
{
    QFETCH(QByteArray, original);
    QFETCH(bool, memesOctets);
    EcrireOctets(Chemin(), original);
    TCarnetFactice carnet(Chemin());
    carnet.Table.ChargerFiches();
    carnet.Vue.Saisir(Saisis);
    carnet.Table.SuivantClick();

    struct stat avant {};
    QVERIFY(::stat(QFile::encodeName(Chemin()).constData(), &avant) == 0);
    QByteArray autre = original;
    if (!memesOctets)
        autre.replace(1, 5, "NOM 9");
    const QString source = Dossier_->filePath(QStringLiteral("source.adr"));
    EcrireOctets(source, autre);
    const timespec temps[2] = {{0, UTIME_OMIT}, avant.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), temps, 0) == 0);
    QCOMPARE(ExecuterCommande({QStringLiteral("cp"), QStringLiteral("--preserve=timestamps"), source, Chemin()}), 0);

    if (memesOctets) {
        carnet.Table.EnregistrerFiches();
        QCOMPARE(TextesFiche(FichierFiches::Charger(Chemin()).Fiches.front()), Saisis);
    } else {
        QVERIFY_THROWS_EXCEPTION(ECarnetModifie, carnet.Table.EnregistrerFiches());
        QCOMPARE(LireOctets(Chemin()), autre);
    }
}

QTEST_GUILESS_MAIN(TestTableFiches)
#include "TestTableFiches.moc"
