// The standard error box, and the errors a user meets: a logbook file that
// cannot be written or read. Run as an unprivileged user, so that the
// permissions are real.

#include "Banc.h"
#include "BoiteMessage.h"
#include "EInOutError.h"
#include "Gestionnaire.h"
#include "SupportOctets.h"
#include "TitreApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "VerrouCarnet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <new>
#include <stdexcept>
#include <unistd.h>

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

const QByteArray Fiche1 = FicheBrute({"1er mai", "", "Une truite", "Gave", "Beau"});

void OuvrirCarnet()
{
    Cliquer(Form1->Button1);
    QVERIFY(QTest::qWaitForWindowActive(Form2));
}

void Permissions(const QString &chemin, QFile::Permissions permissions)
{
    QVERIFY(QFile::setPermissions(chemin, permissions));
}

constexpr QFile::Permissions LectureSeule = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions DossierLectureSeule = LectureSeule | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
constexpr QFile::Permissions DossierOuvert = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

const QStringList BoutonsEchec{QStringLiteral("&Quitter sans enregistrer"), QStringLiteral("&Rester")};

// The question that follows the error box of a failed save: it names the
// recovery copy, which holds the whole table, byte for byte.
void VerifierQuestionEchec(const TBoiteVue &question, const QString &copie)
{
    QCOMPARE(question.Icone, QMessageBox::Question);
    QCOMPARE(question.Boutons, BoutonsEchec);
    QCOMPARE(question.Defaut, 1);
    QCOMPARE(question.FenetresVisibles, QStringList{TitreCarnet});
    QVERIFY2(question.Texte.startsWith(QStringLiteral("Le carnet n'a pas pu être enregistré")), qPrintable(question.Texte));
    if (copie.isEmpty()) {
        QVERIFY2(question.Texte.contains(QStringLiteral("aucune copie de secours")), qPrintable(question.Texte));
        return;
    }
    QVERIFY2(question.Texte.endsWith(QStringLiteral(" :\n") + copie), qPrintable(question.Texte));
    QCOMPARE(LireOctets(copie), OctetsDeLaTable());
}

}

class TestErreurs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void titreApplication_data();
    void titreApplication();
    void messageAvecPoint_data();
    void messageAvecPoint();
    void boiteDErreur_data();
    void boiteDErreur();
    void enregistrementRefuse_data();
    void enregistrementRefuse();
    void quitterSansEnregistrer_data();
    void quitterSansEnregistrer();
    void carnetNonModifieSortSansQuestion();
    void chargementRefuseMontreLaBoiteAvantDeCacherLAccueil();
};

void TestErreurs::initTestCase()
{
    // Root would write a read-only file: these tests must not run as root.
    QVERIFY(::geteuid() != 0);
}

void TestErreurs::titreApplication_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("titre");
    QTest::newRow("le programme") << "/usr/bin/gravolin" << "gravolin";
    QTest::newRow("dans le dossier de construction") << "build/windows/gravolin" << "gravolin";
    QTest::newRow("majuscules") << "/opt/GRAVOLIN" << "Gravolin";
    QTest::newRow("extension") << "/opt/Gravolin.exe" << "Gravolin";
    QTest::newRow("seule la dernière extension") << "/opt/Le.Gravolin.bin" << "Le.gravolin";
    QTest::newRow("première lettre minuscule") << "/opt/gRAVOLIN" << "gravolin";
    QTest::newRow("ces tests") << "/x/test_fenetres_erreurs" << "test_fenetres_erreurs";
}

void TestErreurs::titreApplication()
{
    QFETCH(QString, executable);
    QFETCH(QString, titre);
    QCOMPARE(TitreApplication(executable), titre);
}

void TestErreurs::messageAvecPoint_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("affiche");
    QTest::newRow("lettre") << "File access denied" << "File access denied.";
    QTest::newRow("chiffre") << "I/O error 1234" << "I/O error 1234.";
    QTest::newRow("vide") << "" << "";
    QTest::newRow("point") << "Fini." << "Fini.";
    QTest::newRow("sous le point") << "Attention !" << "Attention !";
    QTest::newRow("parenthèse") << "(code 5)" << "(code 5)";
    QTest::newRow("barre, au-dessus du point") << "dossier/" << "dossier/.";
    QTest::newRow("accent") << "Réussi" << "Réussi.";
}

void TestErreurs::messageAvecPoint()
{
    QFETCH(QString, message);
    QFETCH(QString, affiche);
    QCOMPARE(MessageAvecPoint(message), affiche);
}

void TestErreurs::boiteDErreur_data()
{
    QTest::addColumn<std::function<void()>>("gestionnaire");
    QTest::addColumn<QString>("texte");
    QTest::newRow("accès refusé") << std::function<void()>([] { throw EInOutError(EInOutError::AccesRefuse); })
                                  << "File access denied.";
    QTest::newRow("lecture au-delà") << std::function<void()>([] { throw EInOutError(EInOutError::LectureAuDela); })
                                     << "Read beyond end of file.";
    QTest::newRow("disque plein") << std::function<void()>([] { throw EInOutError(EInOutError::DisquePlein); })
                                  << "Disk full.";
    QTest::newRow("code système") << std::function<void()>([] { throw EInOutError(1234); }) << "I/O error 1234.";
    // Never a library's internal text or a C++ type name.
    const QString inattendue = QStringLiteral("Erreur inattendue\u00A0: l'opération n'a pas abouti.");
    QTest::newRow("mémoire épuisée") << std::function<void()>([] { throw std::bad_alloc(); }) << "Out of memory.";
    QTest::newRow("autre exception") << std::function<void()>([] { throw std::out_of_range("vector::_M_range_check"); })
                                     << inattendue;
    QTest::newRow("exception sans message") << std::function<void()>([] { throw std::runtime_error(""); })
                                            << inattendue;
    QTest::newRow("ni std::exception") << std::function<void()>([] { throw 42; }) << inattendue;
}

void TestErreurs::boiteDErreur()
{
    QFETCH(std::function<void()>, gestionnaire);
    QFETCH(QString, texte);
    TBanc banc;
    banc.Demarrer();
    QVERIFY(!LancerGestionnaire(Form1, gestionnaire));
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &boite = banc.Boites().front();
    QCOMPARE(boite.Titre, TitreApplication(QCoreApplication::applicationFilePath()));
    QCOMPARE(boite.Titre, QStringLiteral("test_fenetres_erreurs"));
    QCOMPARE(boite.Icone, QMessageBox::Critical);
    QVERIFY(boite.OkSeul);
    QCOMPARE(boite.Texte, texte);

    // A handler that ends well shows nothing.
    QVERIFY(LancerGestionnaire(Form1, [] {}));
    QCOMPARE(banc.Boites().size(), 1);
}

void TestErreurs::enregistrementRefuse_data()
{
    QTest::addColumn<QString>("maniere");
    QTest::newRow("clic sur « &Quitter »") << "clic";
    QTest::newRow("Alt+Q") << "alt";
    QTest::newRow("cadre de la fenêtre") << "cadre";
}

void TestErreurs::enregistrementRefuse()
{
    QFETCH(QString, maniere);
    const auto quitter = [&maniere] {
        if (maniere == QLatin1String("clic"))
            Cliquer(Form2->Quitter);
        else if (maniere == QLatin1String("alt"))
            Touche(Qt::Key_Q, QStringLiteral("q"), Qt::AltModifier);
        else
            Form2->windowHandle()->close();
    };
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    Permissions(banc.CheminCarnet(), LectureSeule);
    banc.Demarrer();
    OuvrirCarnet();
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral(" au soir"));

    quitter();
    QCOMPARE(banc.Boites().size(), 2);
    const TBoiteVue &boite = banc.Boites().front();
    QCOMPARE(boite.Titre, QStringLiteral("test_fenetres_erreurs"));
    QCOMPARE(boite.Icone, QMessageBox::Critical);
    QVERIFY(boite.OkSeul);
    QCOMPARE(boite.Texte, QStringLiteral("File access denied."));
    QCOMPARE(boite.FenetresVisibles, QStringList{TitreCarnet});
    // Then the question, answered « Rester » (its default, as Escape is).
    QCOMPARE(banc.CopiesSecours().size(), 1);
    VerifierQuestionEchec(banc.Boites()[1], banc.CopiesSecours().front());
    QCOMPARE(banc.Boites()[1].Reponse, 1);
    QCOMPARE(LireOctets(banc.CopiesSecours().front()), FicheBrute({"1er mai au soir", "", "Une truite", "Gave", "Beau"}));
    // The logbook stays open with what was typed; the file is untouched.
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai au soir"));
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);

    // Once the file may be written, leaving again saves.
    Permissions(banc.CheminCarnet(), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    quitter();
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QCOMPARE(LireOctets(banc.CheminCarnet()), FicheBrute({"1er mai au soir", "", "Une truite", "Gave", "Beau"}));
}

void TestErreurs::quitterSansEnregistrer_data()
{
    QTest::addColumn<QString>("panne");
    QTest::addColumn<bool>("copie");
    QTest::newRow("carnet en lecture seule") << "fichier" << true;
    // No lock can be made there either: the logbook opens without one.
    QTest::newRow("dossier du carnet en lecture seule") << "dossier" << true;
    QTest::newRow("ni le carnet ni une copie de secours") << "partout" << false;
}

void TestErreurs::quitterSansEnregistrer()
{
    QFETCH(QString, panne);
    QFETCH(bool, copie);
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    const QString dossierCarnet = QFileInfo(banc.CheminCarnet()).absolutePath();
    const QString etat = QFileInfo(QFileInfo(banc.DossierSecours()).absolutePath()).absolutePath();
    const QString temporaire = QDir::temp().filePath(QStringLiteral("gravolin-test-temporaire-%1").arg(::getpid()));
    const QByteArray tmpdir = qgetenv("TMPDIR");
    const auto remettre = qScopeGuard([&] {
        QFile::setPermissions(dossierCarnet, DossierOuvert);
        QFile::setPermissions(etat, DossierOuvert);
        QFile::setPermissions(temporaire, DossierOuvert);
        QDir(temporaire).removeRecursively();
        qputenv("TMPDIR", tmpdir);
    });
    if (panne == QLatin1String("dossier")) {
        Permissions(dossierCarnet, DossierLectureSeule);
    } else {
        Permissions(banc.CheminCarnet(), LectureSeule);
    }
    if (panne == QLatin1String("partout")) {
        // Neither the state folder nor the temporary folder takes a copy.
        QVERIFY(QDir().mkpath(etat));
        Permissions(etat, DossierLectureSeule);
        QVERIFY(QDir().mkpath(temporaire));
        Permissions(temporaire, DossierLectureSeule);
        qputenv("TMPDIR", QFile::encodeName(temporaire));
    }
    banc.Demarrer();
    OuvrirCarnet();
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral(" au soir"));
    Cliquer(Form2->Suivant);
    Taper(Form2->Adresse, QStringLiteral("Deux perches"));

    banc.Repondre(0); // OK to the error box
    banc.Repondre(0); // « Quitter sans enregistrer »
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(banc.Boites()[0].Icone, QMessageBox::Critical);
    QCOMPARE(banc.Boites()[1].Reponse, 0);
    const QStringList copies = banc.CopiesSecours();
    QCOMPARE(copies.size(), copie ? 1 : 0);
    VerifierQuestionEchec(banc.Boites()[1], copie ? copies.front() : QString());
    if (copie) {
        QCOMPARE(LireOctets(copies.front()), FicheBrute({"1er mai au soir", "", "Une truite", "Gave", "Beau"})
                                                 + FicheBrute({"", "", "Deux perches", "", ""}));
    }

    // Back at the welcome window, the file as it was, the logbook free.
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);
    QVERIFY(!QFile::exists(TVerrouCarnet::CheminVerrou(banc.CheminCarnet())));
    // Opened again, it shows the file.
    OuvrirCarnet();
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
    QCOMPARE(Form2->Table().NbFiches(), 1);
}

void TestErreurs::carnetNonModifieSortSansQuestion()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    Permissions(banc.CheminCarnet(), LectureSeule);
    banc.Demarrer();
    OuvrirCarnet();
    Cliquer(Form2->Dernier);
    Cliquer(Form2->Premier);
    // Moved through, nothing changed: nothing to save, nothing to ask.
    Cliquer(Form2->Quitter);
    QVERIFY(banc.Boites().isEmpty());
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(banc.CopiesSecours().isEmpty());
}

void TestErreurs::chargementRefuseMontreLaBoiteAvantDeCacherLAccueil()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    Permissions(banc.CheminCarnet(), {});
    banc.Demarrer();

    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(banc.Boites()[0].Texte, QStringLiteral("File access denied."));
    QCOMPARE(banc.Boites()[0].FenetresVisibles, (QStringList{TitreAccueil, TitreCarnet}));
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QCOMPARE(Form2->Adresse->Texte(), QString());

    // A logbook that could not be read takes nothing and is never written
    // over, and the user is not trapped in it: "&Quitter" goes back to the
    // welcome window without a second box.
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    Taper(Form2->Nom, QStringLiteral("tapé en vain"));
    QCOMPARE(Form2->Nom->text(), QString());
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    Permissions(banc.CheminCarnet(), QFile::ReadOwner);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);

    // Once the file can be read, opening the logbook again shows it.
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
}

int main(int argc, char **argv)
{
    return LancerTestsSansPrivileges(argc, argv, [] { return std::unique_ptr<QObject>(new TestErreurs); });
}

#include "TestErreurs.moc"
