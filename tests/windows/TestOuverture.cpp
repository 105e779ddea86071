// Opening the logbook window: what the user must know before typing is
// said at once, and nothing is opened behind a question left unanswered.
// A lock from another machine, a lock path that is not a file, a logbook
// remembered and now missing, bytes after the last whole record, and the
// warnings of a save that did reach the disk.

#include "Banc.h"
#include "BilanEnregistrement.h"
#include "FichierFiches.h"
#include "SupportOctets.h"
#include "Unit1.h"
#include "Unit2.h"
#include "VerrouCarnet.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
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
    void carnetIllisibleDitEnFrancais();
    void carnetIntrouvable_data();
    void carnetIntrouvable();
    void premiereOuvertureSansQuestion();
    void copieGeanteDecriteSansEtreLue();
    void copieDecriteFicheParFiche();
    void listeDesCarnetsEnTube();
    void octetsApresLaDerniereFiche();
    void avertissementApresEnregistrement();
};

void TestOuverture::verrouDUneAutreMachine_data()
{
    QTest::addColumn<QByteArray>("autre");
    QTest::addColumn<int>("reponse");
    // A home restored onto a new computer: the lock of a copy that ran on
    // the old one.
    const QByteArray vieuxPc = "4242\ngravolin\nvieux-pc\n0123456789abcdef0123456789abcdef\n";
    QTest::newRow("« Annuler », le défaut") << vieuxPc << 1;
    QTest::newRow("Échap") << vieuxPc << int(TBoitesSimulees::Echap);
    QTest::newRow("« Ouvrir quand même »") << vieuxPc << 0;
    // A power cut while a lock was written, then the clock corrected: an
    // empty lock, hours ahead, whose holder cannot be checked either.
    QTest::newRow("vide et daté dans le futur, « Annuler »") << QByteArray() << 1;
    QTest::newRow("vide et daté dans le futur, « Ouvrir quand même »") << QByteArray() << 0;
}

void TestOuverture::verrouDUneAutreMachine()
{
    QFETCH(QByteArray, autre);
    QFETCH(int, reponse);
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    const QString verrou = TVerrouCarnet::CheminVerrou(banc.CheminCarnet());
    EcrireOctets(verrou, autre);
    if (autre.isEmpty()) {
        const timespec futur[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 3 * 3600, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(verrou).constData(), futur, 0), 0);
    }
    banc.Demarrer();

    banc.Repondre(reponse);
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &question = banc.Boites().front();
    QCOMPARE(question.Icone, QMessageBox::Question);
    QVERIFY2(question.Texte.startsWith(autre.isEmpty()
                                           ? QStringLiteral("Le carnet est déjà ouvert dans un autre Gravolin, depuis le ")
                                           : QStringLiteral("Le carnet est déjà ouvert dans un autre Gravolin, sur "
                                                            "«\u00A0vieux-pc\u00A0» depuis le ")),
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

void TestOuverture::carnetIllisibleDitEnFrancais()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1 + Fiche1 + Fiche1);
    banc.Demarrer();
    // A first opening leaves its entries and its position behind.
    Cliquer(Form1->Button1);
    Cliquer(Form2->Dernier);
    Cliquer(Form2->Quitter);
    // What is at the logbook's place cannot be read now.
    QVERIFY(QFile::remove(banc.CheminCarnet()));
    QCOMPARE(::mkfifo(QFile::encodeName(banc.CheminCarnet()).constData(), 0600), 0);

    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 2);
    // The run-time library's box, as ever, then what it means.
    QCOMPARE(banc.Boites()[0].Icone, QMessageBox::Critical);
    QCOMPARE(banc.Boites()[0].Texte, QStringLiteral("File access denied."));
    const TBoiteVue &avis = banc.Boites()[1];
    QCOMPARE(avis.Icone, QMessageBox::Warning);
    QVERIFY(avis.OkSeul);
    QVERIFY2(avis.Texte.startsWith(QStringLiteral("Le carnet «\u00A0%1\u00A0» n'a pas pu être lu\u00A0: ")
                                       .arg(banc.CheminCarnet())),
             qPrintable(avis.Texte));
    QVERIFY2(avis.Texte.contains(QStringLiteral("Il est intact")), qPrintable(avis.Texte));
    QVERIFY2(avis.Texte.contains(QStringLiteral("puis rouvrez le carnet.")), qPrintable(avis.Texte));
    // Nothing of the first opening shown, nor said.
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    for (const QString &texte : {Form2->Nom->text(), Form2->Prenom->text(), Form2->Adresse->toPlainText()})
        QCOMPARE(texte, QString());
    QCOMPARE(Accessible(Form2)->text(QAccessible::Description), QString());
    Cliquer(Form2->Quitter);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(QFileInfo(banc.CheminCarnet()).isFile() == false && QFileInfo::exists(banc.CheminCarnet()));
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

    QStringList champsDerriere;
    QString positionDerriere;
    banc.AChaqueBoite = [&](const TBoiteVue &) {
        champsDerriere = {Form2->Nom->text(), Form2->Prenom->text(), Form2->Adresse->toPlainText()};
        positionDerriere = Accessible(Form2)->text(QAccessible::Description);
    };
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
    // Behind the question, nothing of the earlier opening.
    QCOMPARE(champsDerriere, QStringList(3, QString()));
    QCOMPARE(positionDerriere, QString());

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

void TestOuverture::copieGeanteDecriteSansEtreLue()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    // A copy of a gigabyte (a hole on disk): its offer says how many
    // entries it holds without reading them.
    const QString copie = QDir(banc.DossierSecours()).filePath(QStringLiteral("peche-2026-12-15-120100.adr"));
    QVERIFY(QDir().mkpath(banc.DossierSecours()));
    EcrireOctets(copie, {});
    constexpr qint64 Taille = qint64(1) << 30;
    QVERIFY(QFile::resize(copie, Taille));
    EcrireOctets(copie + QStringLiteral(".origine"),
                 "carnet=" + QFile::encodeName(banc.CheminCarnet()).toPercentEncoding("/") + "\ncondensat=\n");
    banc.Demarrer();

    rusage avant{};
    ::getrusage(RUSAGE_SELF, &avant);
    Cliquer(Form1->Button1);
    rusage apres{};
    ::getrusage(RUSAGE_SELF, &apres);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &offre = banc.Boites().front();
    QVERIFY2(offre.Texte.contains(QStringLiteral("(%1\u00A0fiches)").arg(Taille / 1280)), qPrintable(offre.Texte));
    // « Plus tard », the default: kept, and never loaded (in kilobytes).
    QVERIFY2(apres.ru_maxrss - avant.ru_maxrss < 200 * 1024, qPrintable(QString::number(apres.ru_maxrss - avant.ru_maxrss)));
    QVERIFY(QFile::exists(copie));
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
}

// A copy small enough is told by what it changes in the logbook, entry by
// entry, as a replacement is; taken back, it is what the window shows.
void TestOuverture::copieDecriteFicheParFiche()
{
    TBanc banc;
    const QByteArray carnet = FicheBrute({"1er mai", "", "Une truite", "Gave", "Beau"})
        + FicheBrute({"2 mai", "", "Rien", "Lac", "Pluie"}) + FicheBrute({"3 mai", "", "Deux perches", "\xc9tang", "Vent"});
    banc.EcrireCarnet(carnet);
    const QString copie = QDir(banc.DossierSecours()).filePath(QStringLiteral("peche.adr.2026-12-15-120100.adr"));
    QVERIFY(QDir().mkpath(banc.DossierSecours()));
    EcrireOctets(copie, carnet.first(2 * TailleFiche) + FicheBrute({"3 mai", "", "Deux perches", "\xc9tang du bas", "Vent"})
                            + FicheBrute({"4 mai", "", "Un brochet", "Gave", "Beau"}));
    EcrireOctets(copie + QStringLiteral(".origine"),
                 "carnet=" + QFile::encodeName(banc.CheminCarnet()).toPercentEncoding("/") + "\nxxh3-128="
                     + FichierFiches::CondensatDuFichier(banc.CheminCarnet()).toHex() + "\n");
    banc.Demarrer();

    banc.Repondre(0); // « Reprendre cette copie »
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const QString &texte = banc.Boites().front().Texte;
    QVERIFY2(texte.contains(QStringLiteral("contient des fiches non enregistrées (4\u00A0fiches). Par rapport au "
                                           "carnet\u00A0: 1\u00A0fiche modifiée (fiche 3\u00A0: Lieu), 1\u00A0fiche "
                                           "ajoutée.\n")),
             qPrintable(texte));
    QVERIFY2(!texte.contains(QStringLiteral("a changé")), qPrintable(texte));
    QCOMPARE(Form2->Table().NbFiches(), 4);
    QCOMPARE(LireOctets(banc.CheminCarnet()), carnet);
}

void TestOuverture::listeDesCarnetsEnTube()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    // Where the logbooks seen are remembered, something that cannot be read.
    const QString liste = QFileInfo(banc.DossierSecours()).path() + QStringLiteral("/carnets");
    QVERIFY(QDir().mkpath(QFileInfo(liste).path()));
    QCOMPARE(::mkfifo(QFile::encodeName(liste).constData(), 0600), 0);
    banc.Demarrer();

    // Said once, where and why.
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &avis = banc.Boites().front();
    QCOMPARE(avis.Icone, QMessageBox::Warning);
    QVERIFY2(avis.Texte.startsWith(QStringLiteral("Le Gravolin ne peut pas se souvenir de ses carnets\u00A0: ")),
             qPrintable(avis.Texte));
    QVERIFY2(avis.Texte.contains(liste + QStringLiteral(" (ce n'est pas un fichier ordinaire)")), qPrintable(avis.Texte));
    Modifier();
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee);

    // Its drive unplugged: asked about, not taken for a new one.
    QVERIFY(QFile::remove(banc.CheminCarnet()));
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 2);
    QVERIFY2(banc.Boites()[1].Texte.contains(QStringLiteral("est introuvable\u00A0; il existait peut-être")),
             qPrintable(banc.Boites()[1].Texte));
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(!QFile::exists(banc.CheminCarnet()));
}

// Harmless and kept: told once, and again only when those bytes change.
void TestOuverture::octetsApresLaDerniereFiche()
{
    TBanc banc;
    const QByteArray reste(100, '\x7f');
    banc.EcrireCarnet(Fiche1 + reste);
    banc.Demarrer();
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue avis = banc.Boites().front();
    QCOMPARE(avis.Icone, QMessageBox::Information);
    QVERIFY(avis.OkSeul);
    QCOMPARE(avis.Texte, QStringLiteral("Le carnet se termine par 100\u00A0octets qui ne forment pas une fiche entière "
                                        "(une copie interrompue, peut-être)\u00A0: ils sont gardés tels quels à la "
                                        "fin du fichier à chaque enregistrement. Il n'y a rien à faire, et cet avis ne "
                                        "reviendra que si ces octets changent\u00A0; «\u00A0gravolin-carnet "
                                        "verifier\u00A0» les montre."));
    QCOMPARE(avis.FenetresVisibles, (QStringList{TitreAccueil, TitreCarnet}));
    Modifier();
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1Modifiee + reste);

    // Saved since, the same bytes: nothing more to tell.
    Cliquer(Form1->Button1);
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 1);

    // As many bytes, but others: told again, and once.
    banc.EcrireCarnet(Fiche1 + QByteArray(100, '\x01'));
    for (int ouverture = 0; ouverture < 2; ++ouverture) {
        Cliquer(Form1->Button1);
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        Cliquer(Form2->Quitter);
    }
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(banc.Boites().back().Texte, avis.Texte);

    // Remembered with the bytes told, the logbook is still missed when gone.
    QVERIFY(QFile::remove(banc.CheminCarnet()));
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 3);
    QVERIFY2(banc.Boites().back().Texte.contains(QStringLiteral("est introuvable\u00A0; il contenait 1\u00A0fiche")),
             qPrintable(banc.Boites().back().Texte));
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
