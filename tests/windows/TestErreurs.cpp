// The standard error box, and the errors a user meets: a logbook file that
// cannot be written or read. Run as an unprivileged user, so that the
// permissions are real.

#include "Banc.h"
#include "BoiteMessage.h"
#include "EInOutError.h"
#include "Gestionnaire.h"
#include "SupportOctets.h"
#include "TitreApplication.h"
#include "TraceCarnets.h"
#include "Unit1.h"
#include "Unit2.h"
#include "VerrouCarnet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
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

const QString Protege = QStringLiteral("le carnet ou son dossier est protégé en écriture");

// The question that follows the error box of a failed save: its cause in
// French, the recovery copy it names (the whole table, byte for byte) or
// that none could be written, and buttons that say what they do.
void VerifierQuestionEchec(const TBoiteVue &question, const QString &copie)
{
    QCOMPARE(question.Icone, QMessageBox::Question);
    QCOMPARE(question.Boutons, copie.isEmpty() ? (QStringList{QStringLiteral("&Réessayer"),
                                                              QStringLiteral("&Abandonner mes modifications")})
                                               : (QStringList{QStringLiteral("&Réessayer"),
                                                              QStringLiteral("Revenir à l'&accueil")}));
    QCOMPARE(question.Defaut, 0);
    // Escape stays in the window.
    QVERIFY(question.EchapAPart);
    QCOMPARE(question.FenetresVisibles, QStringList{TitreCarnet});
    QVERIFY2(question.Texte.startsWith(QStringLiteral("Le carnet n'a pas pu être enregistré\u00A0: ") + Protege + u'.'),
             qPrintable(question.Texte));
    if (copie.isEmpty()) {
        QVERIFY2(question.Texte.contains(QStringLiteral("Aucune copie de secours n'a pu être écrite")),
                 qPrintable(question.Texte));
        return;
    }
    QVERIFY2(question.Texte.contains(QStringLiteral("\u00A0:\n") + copie + u'\n'), qPrintable(question.Texte));
    QCOMPARE(LireOctets(copie), OctetsDeLaTable());
}

// Every field of the logbook window takes no key, and looks it.
void VerifierLectureSeule()
{
    for (QWidget *champ : std::initializer_list<QWidget *>{Form2->Nom, Form2->Prenom, Form2->Adresse, Form2->Telephone,
                                                            Form2->EMail}) {
        QVERIFY(champ->property("readOnly").toBool());
        QCOMPARE(champ->palette().color(QPalette::Base), champ->palette().color(QPalette::Button));
    }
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
    void carnetProtegeDitALOuverture();
    void avisDUneOuvertureEnUneBoite();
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
    banc.Demarrer();
    OuvrirCarnet();
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral(" au soir"));
    // Protected while open: the opening could not have said it.
    Permissions(banc.CheminCarnet(), LectureSeule);

    banc.Repondre(0); // OK to the error box
    banc.Repondre(TBoitesSimulees::Echap);
    quitter();
    QCOMPARE(banc.Boites().size(), 2);
    const TBoiteVue &boite = banc.Boites().front();
    QCOMPARE(boite.Titre, QStringLiteral("test_fenetres_erreurs"));
    QCOMPARE(boite.Icone, QMessageBox::Critical);
    QVERIFY(boite.OkSeul);
    QCOMPARE(boite.Texte, QStringLiteral("File access denied."));
    QCOMPARE(boite.FenetresVisibles, QStringList{TitreCarnet});
    // Then the question, left with Escape.
    QCOMPARE(banc.CopiesSecours().size(), 1);
    VerifierQuestionEchec(banc.Boites()[1], banc.CopiesSecours().front());
    QCOMPARE(banc.Boites()[1].Reponse, TBoitesSimulees::Echap);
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
    // Saved: the copy of the same edits would only confuse the next opening.
    QVERIFY(banc.CopiesSecours().isEmpty());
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
        QFile::setPermissions(etat + QStringLiteral("/gravolin"), DossierOuvert);
        QFile::setPermissions(temporaire, DossierOuvert);
        QDir(temporaire).removeRecursively();
        qputenv("TMPDIR", tmpdir);
    });
    banc.Demarrer();
    OuvrirCarnet();
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral(" au soir"));
    Cliquer(Form2->Suivant);
    Taper(Form2->Adresse, QStringLiteral("Deux perches"));
    // Protected while open: the opening could not have said it.
    if (panne == QLatin1String("dossier")) {
        Permissions(dossierCarnet, DossierLectureSeule);
    } else {
        Permissions(banc.CheminCarnet(), LectureSeule);
    }
    if (panne == QLatin1String("partout")) {
        // Neither the state folder nor the temporary folder takes a copy.
        QVERIFY(QDir().mkpath(etat + QStringLiteral("/gravolin")));
        Permissions(etat + QStringLiteral("/gravolin"), DossierLectureSeule);
        Permissions(etat, DossierLectureSeule);
        QVERIFY(QDir().mkpath(temporaire));
        Permissions(temporaire, DossierLectureSeule);
        qputenv("TMPDIR", QFile::encodeName(temporaire));
    }
    const QByteArray tape = FicheBrute({"1er mai au soir", "", "Une truite", "Gave", "Beau"})
        + FicheBrute({"", "", "Deux perches", "", ""});

    banc.Repondre(0); // OK to the error box
    banc.Repondre(1); // « Revenir à l'accueil » or « Abandonner mes modifications »
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(banc.Boites()[0].Icone, QMessageBox::Critical);
    QCOMPARE(banc.Boites()[1].Reponse, 1);
    const QStringList copies = banc.CopiesSecours();
    QCOMPARE(copies.size(), copie ? 1 : 0);
    VerifierQuestionEchec(banc.Boites()[1], copie ? copies.front() : QString());
    if (copie)
        QCOMPARE(LireOctets(copies.front()), tape);

    // Back at the welcome window, the file as it was, the logbook free.
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);
    // A folder protected while open keeps the lock file, which only names
    // this copy: taken back at the next opening.
    if (panne != QLatin1String("dossier"))
        QVERIFY(!QFile::exists(TVerrouCarnet::CheminVerrou(banc.CheminCarnet())));

    // Mended, and opened again: the copy is offered, taken back, shown as
    // edits, and saved by "&Quitter".
    QFile::setPermissions(dossierCarnet, DossierOuvert);
    QFile::setPermissions(banc.CheminCarnet(), QFile::ReadOwner | QFile::WriteOwner);
    banc.Repondre(0); // « Reprendre cette copie », when offered
    OuvrirCarnet();
    if (!copie) {
        QCOMPARE(banc.Boites().size(), 2);
        QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
        QCOMPARE(Form2->Table().NbFiches(), 1);
        return;
    }
    QCOMPARE(banc.Boites().size(), 3);
    const TBoiteVue &offre = banc.Boites()[2];
    QCOMPARE(offre.Icone, QMessageBox::Question);
    QVERIFY2(QRegularExpression(QStringLiteral("^Une copie de secours du \\d{1,2} \\S+ à \\d{1,2}\u00A0h\u00A0\\d\\d contient "))
                 .match(offre.Texte)
                 .hasMatch(),
             qPrintable(offre.Texte));
    QVERIFY2(offre.Texte.contains(QStringLiteral("contient des fiches non enregistrées (2\u00A0fiches).")),
             qPrintable(offre.Texte));
    QVERIFY2(!offre.Texte.contains(QStringLiteral("a changé")), qPrintable(offre.Texte));
    QVERIFY2(offre.Texte.endsWith(copies.front()), qPrintable(offre.Texte));
    QCOMPARE(offre.Boutons, (QStringList{QStringLiteral("&Reprendre cette copie"), QStringLiteral("Plus &tard"),
                                         QStringLiteral("&Supprimer cette copie")}));
    QCOMPARE(offre.Defaut, 1);
    QCOMPARE(offre.FenetresVisibles, (QStringList{TitreAccueil, TitreCarnet}));
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai au soir"));
    QCOMPARE(Form2->Table().NbFiches(), 2);
    QVERIFY(Form2->Table().Modifie());
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 3);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QCOMPARE(LireOctets(banc.CheminCarnet()), tape);
    // Taken back and saved: never offered again.
    QVERIFY(banc.CopiesSecours().isEmpty());
    OuvrirCarnet();
    QCOMPARE(banc.Boites().size(), 3);
}

void TestErreurs::carnetNonModifieSortSansQuestion()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    banc.Demarrer();
    OuvrirCarnet();
    Permissions(banc.CheminCarnet(), LectureSeule);
    Cliquer(Form2->Dernier);
    Cliquer(Form2->Premier);
    // Moved through, nothing changed: nothing to save, nothing to ask.
    Cliquer(Form2->Quitter);
    QVERIFY(banc.Boites().isEmpty());
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(banc.CopiesSecours().isEmpty());
}

void TestErreurs::carnetProtegeDitALOuverture()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1 + Fiche1);
    Permissions(banc.CheminCarnet(), LectureSeule);
    banc.Demarrer();
    OuvrirCarnet();
    QCOMPARE(banc.Boites().size(), 1);
    const TBoiteVue &avis = banc.Boites().front();
    QCOMPARE(avis.Icone, QMessageBox::Warning);
    QVERIFY(avis.OkSeul);
    QVERIFY2(avis.Texte.startsWith(QStringLiteral("Le carnet ne pourra pas être enregistré\u00A0: ") + Protege + u'.'),
             qPrintable(avis.Texte));
    QVERIFY2(avis.Texte.contains(QStringLiteral("lecture seule")), qPrintable(avis.Texte));
    QCOMPARE(avis.FenetresVisibles, (QStringList{TitreAccueil, TitreCarnet}));

    // Where the logbook is, to make it writable.
    QVERIFY2(avis.Texte.endsWith(QStringLiteral("\n\n") + QDir::toNativeSeparators(banc.CheminCarnet())),
             qPrintable(avis.Texte));

    // Shown, read-only, and looking it; nothing typed, no entry added, and
    // each refusal says why, to the eye and to a screen reader.
    const QString lectureSeule =
        QStringLiteral("Le carnet est en lecture seule\u00A0: rien ne peut y être modifié ni ajouté.");
    const auto annonce = [] { return Form2->findChild<QWidget *>(QStringLiteral("Annonce"))->accessibleName(); };
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
    VerifierLectureSeule();
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral(" au soir"));
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
    QCOMPARE(QToolTip::text(), lectureSeule);
    QCOMPARE(annonce(), lectureSeule);
    Cliquer(Form2->Dernier);
    QCOMPARE(annonce(), QStringLiteral("Fiche 2 sur 2"));
    Cliquer(Form2->Suivant);
    QCOMPARE(Form2->Table().NbFiches(), 2);
    QCOMPARE(annonce(), lectureSeule);
    QVERIFY(Accessible(Form2->Quitter)->text(QAccessible::Description).contains(QStringLiteral("sans enregistrer")));
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 1);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(banc.CopiesSecours().isEmpty());
}

// Read-only, bytes after the last entry, a list of logbooks that cannot be
// kept: one box, the warnings first; bytes told are not told again.
void TestErreurs::avisDUneOuvertureEnUneBoite()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1 + "reste");
    Permissions(banc.CheminCarnet(), LectureSeule);
    banc.Demarrer();
    const QString chemin = QDir::toNativeSeparators(banc.CheminCarnet());
    // The parts of the one box of an opening, "" if not one warning.
    const auto ouvrir = [&banc] {
        const qsizetype avant = banc.Boites().size();
        OuvrirCarnet();
        Cliquer(Form2->Quitter);
        if (banc.Boites().size() != avant + 1 || banc.Boites().back().Icone != QMessageBox::Warning
            || FenetresVisibles() != QStringList{TitreAccueil})
            return QStringList();
        return banc.Boites().back().Texte.split(QStringLiteral("\n\n"));
    };
    const auto commence = [](const QStringList &parties, qsizetype i, const char *debut) {
        return i < parties.size() && parties[i].startsWith(QString::fromUtf8(debut));
    };

    QStringList parties = ouvrir();
    QVERIFY2(parties.size() == 4 && commence(parties, 0, "Le carnet ne pourra pas être enregistré")
                 && parties[2] == chemin && commence(parties, 3, "Le carnet se termine par 5\u00A0octets"),
             qPrintable(parties.join(u'|')));

    parties = ouvrir();
    QVERIFY2(parties.size() == 3 && parties[2] == chemin, qPrintable(parties.join(u'|')));

    // Other bytes, and a list that can no longer be kept.
    const QString verrou = TraceCarnets::DossierEtat() + QStringLiteral("/carnets.verrou");
    Permissions(banc.CheminCarnet(), DossierOuvert);
    banc.EcrireCarnet(Fiche1 + "autre reste");
    Permissions(banc.CheminCarnet(), LectureSeule);
    Permissions(verrou, LectureSeule);
    parties = ouvrir();
    QVERIFY2(parties.size() == 6 && commence(parties, 0, "Le carnet ne pourra pas être enregistré")
                 && parties[2] == chemin && commence(parties, 3, "Le Gravolin ne peut pas se souvenir de ses carnets")
                 && commence(parties, 4, "Rendez ce dossier modifiable")
                 && commence(parties, 5, "Le carnet se termine par 11\u00A0octets"),
             qPrintable(parties.join(u'|')));
}

void TestErreurs::chargementRefuseMontreLaBoiteAvantDeCacherLAccueil()
{
    TBanc banc;
    banc.EcrireCarnet(Fiche1);
    Permissions(banc.CheminCarnet(), {});
    banc.Demarrer();

    Cliquer(Form1->Button1);
    // The run-time library's box, then what it means, in French: the
    // logbook is intact, why it could not be read, what to do.
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(banc.Boites()[0].Texte, QStringLiteral("File access denied."));
    QCOMPARE(banc.Boites()[0].FenetresVisibles, (QStringList{TitreAccueil, TitreCarnet}));
    const QString explication = banc.Boites()[1].Texte;
    QCOMPARE(banc.Boites()[1].Icone, QMessageBox::Warning);
    QVERIFY2(explication.contains(QStringLiteral("n'a pas pu être lu\u00A0: vous n'avez pas le droit de le lire")),
             qPrintable(explication));
    QVERIFY2(explication.contains(QStringLiteral("Il est intact")), qPrintable(explication));
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});
    QCOMPARE(Form2->Adresse->Texte(), QString());
    VerifierLectureSeule();

    // A logbook that could not be read takes nothing and is never written
    // over, and the user is not trapped in it: "&Quitter" goes back to the
    // welcome window without a second box.
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    Taper(Form2->Nom, QStringLiteral("tapé en vain"));
    QCOMPARE(Form2->Nom->text(), QString());
    Cliquer(Form2->Quitter);
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    Permissions(banc.CheminCarnet(), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);

    // Once the file can be read, opening the logbook again shows it.
    Cliquer(Form1->Button1);
    QCOMPARE(banc.Boites().size(), 2);
    QCOMPARE(Form2->Nom->text(), QStringLiteral("1er mai"));
}

int main(int argc, char **argv)
{
    return LancerTestsSansPrivileges(argc, argv, [] { return std::unique_ptr<QObject>(new TestErreurs); });
}

#include "TestErreurs.moc"
