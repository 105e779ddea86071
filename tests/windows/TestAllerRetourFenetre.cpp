// Through the real fields: a logbook opened, browsed and left without an
// edit stays byte for byte on disk; one field edited changes that field's
// bytes only; a logbook that could not be read takes nothing; a table that
// cannot grow stays whole.

#include "Banc.h"
#include "SupportEchecAllocation.h"
#include "SupportOctets.h"
#include "SupportTrace.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

const QByteArray Reste = "ancien texte";

// The 26 lines of a 255-byte text: 25 of nine letters and a LF, then five.
QByteArray LignesLF()
{
    QByteArray texte;
    for (int i = 0; i < 25; ++i)
        texte += QByteArray(9, static_cast<char>('a' + i)) + '\n';
    return texte + "zzzzz";
}

QByteArray OctetsDe80A9F()
{
    QByteArray octets;
    for (int octet = 0x80; octet <= 0x9F; ++octet)
        octets += static_cast<char>(octet);
    return octets;
}

// Two entries with texte in every field and junk after it, then part of a
// third: what a hand-made or foreign logbook may hold.
QByteArray Carnet(const QByteArray &texte)
{
    return FicheBrute({texte, texte, texte, texte, texte}, Reste) + FicheBrute({"2 mai", "", "Rien", "Lac", "Vent"}, Reste)
        + QByteArray(300, '\x7F');
}

// The one box of an opening of Carnet(): the notice of its 300 bytes after
// the last whole record.
void VerifierSeulAvisDuReste(const TBanc &banc)
{
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(banc.Boites().front().Icone, QMessageBox::Information);
    QVERIFY2(banc.Boites().front().Texte.startsWith(QStringLiteral("Le carnet se termine par 300\u00A0octets")),
             qPrintable(banc.Boites().front().Texte));
}

void Ouvrir()
{
    Cliquer(Form1->Button1);
    QVERIFY(QTest::qWaitForWindowActive(Form2));
}

}

class TestAllerRetourFenetre : public QObject {
    Q_OBJECT

private slots:
    void intactSansModification_data();
    void intactSansModification();
    void unChampModifie_data();
    void unChampModifie();
    void chargementRateNeTouchePasAuFichier_data();
    void chargementRateNeTouchePasAuFichier();
    void suivantSansMemoire();

private:
    void Textes();
};

void TestAllerRetourFenetre::Textes()
{
    QTest::addColumn<QByteArray>("texte");
    QTest::newRow("LF seul") << QByteArray("un\ndeux");
    QTest::newRow("CR seul") << QByteArray("un\rdeux");
    QTest::newRow("CR LF") << QByteArray("un\r\ndeux");
    QTest::newRow("255 octets de lignes LF") << LignesLF();
    QTest::newRow("octet zéro") << QByteArrayLiteral("avant\0apr\xE8s");
    QTest::newRow("octets 0x80 à 0x9F") << OctetsDe80A9F();
}

void TestAllerRetourFenetre::intactSansModification_data()
{
    Textes();
}

void TestAllerRetourFenetre::intactSansModification()
{
    QFETCH(QByteArray, texte);
    QCOMPARE(LignesLF().size(), 255);
    TBanc banc;
    banc.EcrireCarnet(Carnet(texte));
    Vieillir(banc.CheminCarnet());
    const TTrace avant = Trace(banc.CheminCarnet());
    banc.Demarrer();
    Ouvrir();

    for (QPushButton *bouton : {Form2->Suivant, Form2->Precedent, Form2->Dernier, Form2->Premier})
        Cliquer(bouton);
    Cliquer(Form2->Quitter);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(!Form2->Table().Modifie());
    QVERIFY(Trace(banc.CheminCarnet()) == avant);
    VerifierSeulAvisDuReste(banc);
}

void TestAllerRetourFenetre::unChampModifie_data()
{
    QTest::addColumn<QByteArray>("texte");
    QTest::addColumn<QString>("champ");
    QTest::addColumn<int>("rang"); // in the record
    const std::array<std::pair<QByteArray, const char *>, 6> textes{{{"un\ndeux", "LF seul"},
                                                                     {"un\rdeux", "CR seul"},
                                                                     {"un\r\ndeux", "CR LF"},
                                                                     {LignesLF(), "255 octets de lignes LF"},
                                                                     {QByteArrayLiteral("avant\0apr\xE8s"), "octet zéro"},
                                                                     {OctetsDe80A9F(), "octets 0x80 à 0x9F"}}};
    for (const auto &[texte, nom] : textes) {
        QTest::newRow(qPrintable(QStringLiteral("Lieu, ") + nom)) << texte << "Telephone" << 3;
        QTest::newRow(qPrintable(QStringLiteral("Résultats, ") + nom)) << texte << "Adresse" << 2;
    }
}

void TestAllerRetourFenetre::unChampModifie()
{
    QFETCH(QByteArray, texte);
    QFETCH(QString, champ);
    QFETCH(int, rang);
    TBanc banc;
    banc.EcrireCarnet(Carnet(texte));
    banc.Demarrer();
    Ouvrir();

    QWidget *controle = Form2->findChild<QWidget *>(champ);
    Cliquer(controle);
    Touche(Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    Taper(controle, QStringLiteral("Lac"));
    Cliquer(Form2->Suivant);
    Cliquer(Form2->Quitter);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});

    // Only that field's bytes change, and nothing of its old text stays;
    // the bytes after the last whole record are written back as they were.
    QByteArray attendu = Carnet(texte);
    attendu.replace(rang * 256, 256, ChampBrut("Lac"));
    QCOMPARE(LireOctets(banc.CheminCarnet()), attendu);
    VerifierSeulAvisDuReste(banc);
}

void TestAllerRetourFenetre::chargementRateNeTouchePasAuFichier_data()
{
    QTest::addColumn<bool>("parLeCadre");
    QTest::newRow("« &Quitter »") << false;
    QTest::newRow("cadre de la fenêtre") << true;
}

// A folder where the logbook should be: the load says so once, nothing can
// be typed, the moves do nothing, and leaving touches nothing.
void TestAllerRetourFenetre::chargementRateNeTouchePasAuFichier()
{
    QFETCH(bool, parLeCadre);
    TBanc banc;
    QVERIFY(QDir().mkpath(banc.CheminCarnet() + "/garde"));
    banc.Demarrer();
    Cliquer(Form1->Button1);
    // The run-time library's box, then what it means, in French.
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(banc.Boites()[0].Texte, QStringLiteral("File access denied."));
    QVERIFY2(banc.Boites()[1].Texte.contains(QStringLiteral("n'a pas pu être lu")), qPrintable(banc.Boites()[1].Texte));
    QVERIFY(QTest::qWaitForWindowActive(Form2));

    QGuiApplication::clipboard()->setText(QStringLiteral("collé"));
    for (QWidget *champ : {static_cast<QWidget *>(Form2->Nom), static_cast<QWidget *>(Form2->Adresse)}) {
        Cliquer(champ);
        Taper(champ, QStringLiteral("tapé en vain"));
        Touche(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        QAccessible::queryAccessibleInterface(champ)->setText(QAccessible::Value, QStringLiteral("dicté"));
        QCOMPARE(dynamic_cast<TControleTexte *>(champ)->Texte(), QString());
    }
    for (QPushButton *bouton : {Form2->Suivant, Form2->Dernier, Form2->Premier, Form2->Precedent})
        Cliquer(bouton);
    QCOMPARE(Form2->Table().NbFiches(), 0);
    QCOMPARE(Form2->Nom->text(), QString());

    QVERIFY(parLeCadre ? Form2->windowHandle()->close() : (Cliquer(Form2->Quitter), true));
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QCOMPARE(banc.Boites().size(), 2);
    QVERIFY(QFileInfo(banc.CheminCarnet()).isDir());
    QCOMPARE(QDir(banc.CheminCarnet()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"garde"});
}

// ">" when the table cannot grow: the box says so in the run-time
// library's words, the entry shown stays, and "&Quitter" saves and leaves.
void TestAllerRetourFenetre::suivantSansMemoire()
{
    if (!EchecAllocationPossible())
        QSKIP("operator new is not this test's own here (valgrind)");
    constexpr int Nombre = 300;
    QByteArray carnet;
    for (int i = 1; i <= Nombre; ++i)
        carnet += FicheBrute({QByteArray::number(i), "", "", "", ""});
    TBanc banc;
    banc.EcrireCarnet(carnet);
    banc.Demarrer();
    Ouvrir();
    Cliquer(Form2->Dernier);

    // Whenever the table next needs a larger block.
    EchouerProchaineAllocation(std::size_t(Nombre) * TailleFiche);
    int nombre = 0;
    for (int essai = 0; essai < Nombre && banc.Boites().isEmpty(); ++essai) {
        nombre = Form2->Table().NbFiches();
        Cliquer(Form2->EMail);
        Taper(Form2->EMail, QStringLiteral("orage"));
        Cliquer(Form2->Suivant);
    }
    EchouerProchaineAllocation(0);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(banc.Boites()[0].Texte, QStringLiteral("Out of memory."));
    QCOMPARE(Form2->Table().NbFiches(), nombre);
    QCOMPARE(Form2->Table().Courant(), nombre);
    QCOMPARE(Form2->EMail->text(), QStringLiteral("orage"));

    Cliquer(Form2->Quitter);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    const QByteArray ecrit = LireOctets(banc.CheminCarnet());
    QCOMPARE(ecrit.size(), qsizetype(nombre) * TailleFiche);
    QCOMPARE(ecrit.right(TailleFiche).mid(4 * 256, 6), QByteArray("\x05orage"));
    QCOMPARE(banc.Boites().size(), 1);
}

GRAVOLIN_TESTS_FENETRES(TestAllerRetourFenetre)

#include "TestAllerRetourFenetre.moc"
