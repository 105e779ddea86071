// Opening the logbook window: what the user must know before typing is
// said at once, and nothing is opened behind a question left unanswered.
// A lock from another machine, a lock path that is not a file, a logbook
// remembered and now missing, bytes after the last whole record, and the
// warnings of a save that did reach the disk.

#include "Banc.h"
#include "BilanEnregistrement.h"
#include "SupportOctets.h"
#include "Unit1.h"
#include "Unit2.h"
#include "VerrouCarnet.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Fiche1 = FicheBrute({"1er mai", "", "Une truite", "Gave", "Beau"});
const QByteArray Fiche1Modifiee = FicheBrute({"1er mai au soir", "", "Une truite", "Gave", "Beau"});

void Modifier()
{
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral(" au soir"));
}

}

class TestOuverture : public QObject {
    Q_OBJECT

private slots:
    void verrouDUneAutreMachine_data();
    void verrouDUneAutreMachine();
    void verrouQuiNestPasUnFichier();
    void carnetIntrouvable_data();
    void carnetIntrouvable();
    void premiereOuvertureSansQuestion();
    void octetsApresLaDerniereFiche();
    void avertissementApresEnregistrement();
};

void TestOuverture::verrouDUneAutreMachine_data()
{
    QTest::addColumn<int>("reponse");
    QTest::newRow("« Annuler », le défaut") << 1;
    QTest::newRow("Échap") << int(TBoitesSimulees::Echap);
    QTest::newRow("« Ouvrir quand même »") << 0;
}

void TestOuverture::verrouDUneAutreMachine()
{
    QFETCH(int, reponse);
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    // A home restored onto a new computer: the lock of a copy that ran on
    // the old one.
    const QString verrou = TVerrouCarnet::CheminVerrou(banc.CheminCarnet());
    const QByteArray autre = "4242\ngravolin\nvieux-pc\n0123456789abcdef0123456789abcdef\n";
    EcrireOctets(verrou, autre);
    banc.Demarrer();

    banc.Repondre(reponse);
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &question = banc.Boites().front();
    QCOMPARE(question.Icone, QMessageBox::Question);
    QVERIFY2(question.Texte.startsWith(
                 QStringLiteral("Le carnet est déjà ouvert dans un autre Gravolin, sur «\u00A0vieux-pc\u00A0» depuis le ")),
             qPrintable(question.Texte));
    QVERIFY2(question.Texte.contains(QStringLiteral("seulement si vous savez qu'il est arrêté")), qPrintable(question.Texte));
    QCOMPARE(question.Boutons, (QStringList{QStringLiteral("&Ouvrir quand même"), QStringLiteral("&Annuler")}));
    QCOMPARE(question.Defaut, 1);
    QCOMPARE(question.FenetresVisibles, QStringList{TitreAccueil});

    if (reponse != 0) {
        QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
        QCOMPARE(LireOctets(verrou), autre);
        return;
    }
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
    // Ours now, and given back on leaving.
    QVERIFY(LireOctets(verrou).startsWith(QByteArray::number(::getpid()) + '\n'));
    Modifier();
    Cliquer(Form2->Quitter);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee);
    QVERIFY(!QFile::exists(verrou));
}

void TestOuverture::verrouQuiNestPasUnFichier()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    const QString verrou = TVerrouCarnet::CheminVerrou(banc.CheminCarnet());
    QCOMPARE(::mkfifo(QFile::encodeName(verrou).constData(), 0600), 0);
    banc.Demarrer();

    // Said at once: nothing waits on the FIFO.
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &boite = banc.Boites().front();
    QCOMPARE(boite.Icone, QMessageBox::Warning);
    QVERIFY(boite.OkSeul);
    QVERIFY2(boite.Texte.startsWith(QStringLiteral("Le carnet ne peut pas être ouvert\u00A0: à la place de son verrou")),
             qPrintable(boite.Texte));
    QVERIFY2(boite.Texte.contains(verrou), qPrintable(boite.Texte));
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(QFileInfo(verrou).isFile() == false && QFileInfo::exists(verrou));
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);
}

void TestOuverture::carnetIntrouvable_data()
{
    QTest::addColumn<int>("reponse");
    QTest::newRow("« Annuler », le défaut") << 1;
    QTest::newRow("Échap") << int(TBoitesSimulees::Echap);
    QTest::newRow("« Commencer un carnet vide »") << 0;
}

void TestOuverture::carnetIntrouvable()
{
    QFETCH(int, reponse);
    TBanc banc;
    banc.EcrireCarnet(Fiche1 + Fiche1);
    banc.Demarrer();
    // Seen once, with its two entries.
    Cliquer(Form1->Button1);
    Cliquer(Form2->Quitter);
    QVERIFY(QFile::remove(banc.CheminCarnet()));

    banc.Repondre(reponse);
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &question = banc.Boites().front();
    QCOMPARE(question.Icone, QMessageBox::Question);
    QVERIFY2(question.Texte.startsWith(QStringLiteral("Le carnet «\u00A0%1\u00A0» est introuvable\u00A0; il contenait "
                                                      "2\u00A0fiches")
                                           .arg(banc.CheminCarnet())),
             qPrintable(question.Texte));
    QCOMPARE(question.Boutons, (QStringList{QStringLiteral("&Commencer un carnet vide"), QStringLiteral("&Annuler")}));
    QCOMPARE(question.Defaut, 1);

    if (reponse != 0) {
        // Back to the welcome window, nothing created, the logbook free.
        QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
        QVERIFY(!QFile::exists(banc.CheminCarnet()));
        QVERIFY(!QFile::exists(TVerrouCarnet::CheminVerrou(banc.CheminCarnet())));
        return;
    }
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QCOMPARE(Form2->Table().NbFiches(), 1);
    QCOMPARE(Form2->Nom->text(), QString());
    Taper(Form2->Nom, QStringLiteral("2 juin"));
    Cliquer(Form2->Quitter);
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute({"2 juin", "", "", "", ""}));
}

void TestOuverture::premiereOuvertureSansQuestion()
{
    TBanc banc;
    banc.Demarrer();
    Cliquer(Form1->Button1);
    QVERIFY(banc.Boites().isEmpty());
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QCOMPARE(Form2->Table().NbFiches(), 1);
}

void TestOuverture::octetsApresLaDerniereFiche()
{
    TBanc banc;
    const QByteArray reste(100, '\x7f');
    banc.EcrireCarnet(Fiche1 + reste);
    banc.Demarrer();
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &avis = banc.Boites().front();
    QCOMPARE(avis.Icone, QMessageBox::Information);
    QVERIFY(avis.OkSeul);
    QCOMPARE(avis.Texte, QStringLiteral("Le carnet se termine par 100\u00A0octets qui ne forment pas une fiche entière "
                                        "(une copie interrompue, peut-être)\u00A0: ils sont gardés tels quels à la "
                                        "fin du fichier à chaque enregistrement."));
    QCOMPARE(avis.FenetresVisibles, (QStringList{TitreAccueil, TitreCarnet}));
    Modifier();
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee + reste);
}

void TestOuverture::avertissementApresEnregistrement()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    // Where the versions replaced go, a file: the save itself succeeds.
    const QString sauvegardes = QFileInfo(banc.CheminCarnet()).absolutePath() + QStringLiteral("/sauvegardes");
    EcrireOctets(sauvegardes, "pas un dossier");
    banc.Demarrer();
    for (const QByteArray &attendu : {Fiche1Modifiee, FicheBrute({"1er mai au soir !", "", "Une truite", "Gave", "Beau"})}) {
        const qsizetype avant = banc.Boites().size();
        Cliquer(Form1->Button1);
        if (attendu == Fiche1Modifiee) {
            Modifier();
        } else {
            AllerAuBout(Form2->Nom);
            Taper(Form2->Nom, QStringLiteral(" !"));
        }
        Cliquer(Form2->Quitter);
        // Said once for this opening, as a warning: no error, no copy.
        QCOMPARE(banc.Boites().size(), avant + 1);
        const TBoiteVue &avis = banc.Boites().back();
        QCOMPARE(avis.Icone, QMessageBox::Warning);
        QVERIFY(avis.OkSeul);
        QCOMPARE(avis.Texte,
                 FichierFiches::TexteAvertissement(FichierFiches::TAvertissement::VersionPrecedenteNonGardee));
        QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
        QVERIFY(banc.CopiesSecours().isEmpty());
        QCOMPARE(LireOctets(banc.CheminCarnet()).left(attendu.size()), attendu);
    }
}

GRAVOLIN_TESTS_FENETRES(TestOuverture)

#include "TestOuverture.moc"
