// The road of a typical use, end to end, against a real logbook file.

#include "Banc.h"
#include "SupportOctets.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

// The five fields in the order FicheBrute takes them, so one list can be typed, read back and
// matched to a record. Adresse holds several lines, and its Texte() is expected to join them with
// "\r\n", as the lists do.
QStringList Champs()
{
    return {Form2->Nom->text(), Form2->Prenom->text(), Form2->Adresse->Texte(), Form2->Telephone->text(),
            Form2->EMail->text()};
}

// Types the five texts with clicks and keys, as a user would. Nothing clears a field first, so
// call it on an empty entry, with at least five texts in the order of Champs().
void Remplir(const QStringList &textes)
{
    // Adresse is not a TEdit: the null keeps its place at index 2, where the loop takes Adresse
    // instead and never reads the null.
    TEdit *const edits[] = {Form2->Nom, Form2->Prenom, nullptr, Form2->Telephone, Form2->EMail};
    for (int i = 0; i < 5; ++i) {
        QWidget *champ = i == 2 ? static_cast<QWidget *>(Form2->Adresse) : edits[i];
        Cliquer(champ);
        // "Deux brochets\r\nUn sandre de 60 cm" gives two lines with one Return between them; an
        // empty text gives a single empty line and no Return.
        const QStringList lignes = textes[i].split(QStringLiteral("\r\n"));
        for (int j = 0; j < lignes.size(); ++j) {
            if (j > 0)
                Touche(Qt::Key_Return, QStringLiteral("\r"));
            Taper(champ, lignes[j]);
        }
    }
}

}

class TestParcours : public QObject {
    Q_OBJECT

private slots:
    void premiereSortieDeuxFichesPuisFin();
    void carnetDeTroisFichesPuisNouvelle();
};

void TestParcours::premiereSortieDeuxFichesPuisFin()
{
    TBanc banc;
    banc.Demarrer();
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(!QFile::exists(banc.CheminCarnet()));

    // 1. The big button: the logbook, with no file yet, shows one empty entry.
    Cliquer(Form1->Button1);
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(Champs(), QStringList(5, QString()));
    QCOMPARE(QApplication::focusWidget(), Form2->Adresse);

    // 2. Entry 1, then ">" for a new entry 2.
    const QStringList sortie1{QStringLiteral("Samedi 8 juin"), QStringLiteral("Léger"),
                              QStringLiteral("Deux brochets\r\nUn sandre de 60 cm"), QStringLiteral("Étang du moulin"),
                              QStringLiteral("Soleil, vent d'est")};
    Remplir(sortie1);
    QCOMPARE(Champs(), sortie1);
    Cliquer(Form2->Suivant);
    QCOMPARE(Champs(), QStringList(5, QString()));
    const QStringList sortie2{QStringLiteral("Dimanche 9 juin"), QString(), QStringLiteral("Rien"), QString(),
                              QStringLiteral("Pluie")};
    // Left unsaved on purpose: the move to the first entry has to store it, which the return to
    // the last one proves.
    Remplir(sortie2);

    // 3. Moving stores and shows.
    Cliquer(Form2->Premier);
    QCOMPARE(Champs(), sortie1);
    Cliquer(Form2->Dernier);
    QCOMPARE(Champs(), sortie2);
    Cliquer(Form2->Precedent);
    QCOMPARE(Champs(), sortie1);

    // 4. "&Quitter" saves both entries and brings the welcome window back.
    Cliquer(Form2->Quitter);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    // One byte per accented letter in the file: \xE9 is é and \xC9 is É. Each escape stops at the
    // next letter because g and t are not hexadecimal digits.
    const QByteArray attendu = FicheBrute({"Samedi 8 juin", "L\xE9ger", "Deux brochets\r\nUn sandre de 60 cm",
                                           "\xC9tang du moulin", "Soleil, vent d'est"})
        + FicheBrute({"Dimanche 9 juin", "", "Rien", "", "Pluie"});
    QCOMPARE(LireOctets(banc.CheminCarnet()), attendu);

    // 5. Opening again reads the file: entry 1 as saved.
    Cliquer(Form1->Button1);
    QCOMPARE(Champs(), sortie1);
    Cliquer(Form2->Quitter);

    // 6. The welcome window's "&Quitter" ends the program and saves nothing.
    QCOMPARE(BoucleJusquaFin([] { Cliquer(Form1->Button3); }), 0);
    QCOMPARE(LireOctets(banc.CheminCarnet()), attendu);
    // The bench gathers boxes from its start, so this one check covers every step above.
    QVERIFY(banc.Boites().isEmpty());
}

void TestParcours::carnetDeTroisFichesPuisNouvelle()
{
    TBanc banc;
    // The empty fields differ from one entry to the next, so text left over from another entry
    // would show. The second is never displayed: only the final bytes vouch for it.
    const QByteArray fiche1 = FicheBrute({"1er mai", "", "Une truite", "Gave", ""});
    const QByteArray fiche2 = FicheBrute({"2 mai", "", "", "", "Vent"});
    const QByteArray fiche3 = FicheBrute({"3 mai", "Nul", "Rien du tout", "Lac", "Orage"});
    banc.EcrireCarnet(fiche1 + fiche2 + fiche3);
    banc.Demarrer();

    Cliquer(Form1->Button1);
    QCOMPARE(Champs(), (QStringList{"1er mai", "", "Une truite", "Gave", ""}));
    Cliquer(Form2->Dernier);
    QCOMPARE(Champs(), (QStringList{"3 mai", "Nul", "Rien du tout", "Lac", "Orage"}));
    // Past the last entry, this makes a fourth one; nothing is typed in it before leaving.
    Cliquer(Form2->Suivant);
    QCOMPARE(Champs(), QStringList(5, QString()));
    Cliquer(Form2->Quitter);

    // The new entry, left empty, is written as a fourth empty record.
    QCOMPARE(LireOctets(banc.CheminCarnet()), fiche1 + fiche2 + fiche3 + QByteArray(1280, '\0'));
    QVERIFY(banc.Boites().isEmpty());
}

GRAVOLIN_TESTS_FENETRES(TestParcours)

#include "TestParcours.moc"
