// The program's boxes: the real question and error boxes as a user meets
// them (default button, Escape, accelerators), and the hook through which
// the other tests answer them without showing them.

#include "Banc.h"
#include "BoiteMessage.h"
#include "TitreApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <stdexcept>

// Calls PoserQuestion, MontrerErreur and MontrerAvis along two paths. For a real box,
// AvecLaVraieBoite queues a reader, then makes the blocking call; the reader fills a TVraieBoite,
// plays the user's keys or click, and the test compares what was seen and answered. For a
// simulated one, a TBoitesSimulees takes its answers beforehand and records each request, and no
// window may appear. The metatypes declared here let button lists, actions and answers travel
// through the data tables' columns.
Q_DECLARE_METATYPE(std::function<void(QMessageBox *)>)
Q_DECLARE_METATYPE(QList<TBouton>)
Q_DECLARE_METATYPE(TReponse)

namespace {

// The order counts: the tests name these buttons by index, 0 to retry and 1 for the welcome
// window. The letter after & is the one that answers, here R and A.
const QList<TBouton> ReessayerOuAccueil{{TReponse::Reessayer, QStringLiteral("&Réessayer")},
                                        {TReponse::RevenirAccueil, QStringLiteral("Revenir à l'&accueil")}};
const QList<TBouton> EnregistrerOuAnnuler{{TReponse::EnregistrerMaVersion, QStringLiteral("&Enregistrer ma version")},
                                          {TReponse::Annuler, QStringLiteral("&Annuler")}};

// Keeps the & of each legend, since a button's text() keeps it too and the two lists are compared
// as they are.
QStringList Legendes(const QList<TBouton> &boutons)
{
    QStringList legendes;
    for (const TBouton &bouton : boutons)
        legendes << bouton.Legende;
    return legendes;
}

// What the real box showed once it was on screen.
struct TVraieBoite {
    QString Titre;
    QString Texte;
    QMessageBox::Icon Icone = QMessageBox::NoIcon;
    QStringList Boutons;
    // Set when Ok is the sole button of the box, hidden ones counted.
    bool OkSeul = false;
    QString Defaut;
    // Stays empty when the focus is on something other than a button.
    QString Focus;
    bool Secours = false; // the box did not close and the test closed it
};

// Runs poser, which shows a real box; once the box is on screen and
// active, reads it and does agir to it as a user would.
int AvecLaVraieBoite(const std::function<int()> &poser, const std::function<void(QMessageBox *)> &agir,
                     TVraieBoite &vue)
{
    // Queued before poser() is called, because that call blocks in the box's own event loop, and
    // it is this loop that fires the timer. The lambda holds references to this call's arguments,
    // so poser must not return before it has run.
    QTimer::singleShot(0, [&agir, &vue] {
        QMessageBox *boite = nullptr;
        // Events keep being handled between two polls, which lets the box finish opening. Being
        // the modal widget is not enough: keys sent before the window is active could miss the
        // focused button.
        const bool active = QTest::qWaitFor([&boite] {
            boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return boite != nullptr && boite->isActiveWindow();
        });
        if (!active)
            return;
        // Everything is read before agir, which may well close the box and change its focus and
        // visible buttons.
        vue.Titre = boite->windowTitle();
        vue.Texte = boite->text();
        vue.Icone = boite->icon();
        for (const QAbstractButton *bouton : boite->buttons()) {
            // buttons() lists hidden buttons too; leaving them out keeps Boutons to what a user
            // can see.
            if (bouton->isVisible())
                vue.Boutons << bouton->text();
        }
        // standardButtons() says nothing of custom buttons, so the count is needed to rule out an
        // extra one beside Ok.
        vue.OkSeul = boite->standardButtons() == QMessageBox::Ok && boite->buttons().size() == 1;
        if (const QPushButton *defaut = boite->defaultButton())
            vue.Defaut = defaut->text();
        if (const auto *focus = qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
            vue.Focus = focus->text();
        agir(boite);
        // A box that does not close would hang the test: it is closed here,
        // and the test fails.
        QTimer::singleShot(3000, boite, [boite, ouverte = &vue.Secours] {
            *ouverte = true;
            boite->done(0);
        });
    });
    return poser();
}

// Sends the key where a keyboard would, to the focused widget, or to the box when nothing has the
// focus. The focus is looked up again at each call, so a second key follows it if the first one
// moved it.
void Touche(QMessageBox *boite, Qt::Key touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : boite, touche, modificateurs);
}

}

// Qt Test runs each private slot as a test and pairs it by name with its _data slot, so the two
// must be renamed together.
class TestBoites : public QObject {
    Q_OBJECT

private slots:
    void question_data();
    void question();
    void echapAPart_data();
    void echapAPart();
    void erreur();
    void reponsesDonneesDAvance();
    void reponseOuDefautImpossible();
    void avis();
};

// No row gives Escape an answer of its own, so Escape and the frame both yield the default: with
// default 1, Escape is expected to give 1.
void TestBoites::question_data()
{
    // The buttons, the index of the default and of the expected answer.
    QTest::addColumn<QList<TBouton>>("boutons");
    QTest::addColumn<int>("defaut");
    QTest::addColumn<std::function<void(QMessageBox *)>>("agir");
    QTest::addColumn<int>("reponse");

    using Action = std::function<void(QMessageBox *)>;
    const Action entree = [](QMessageBox *b) { Touche(b, Qt::Key_Return); };
    const Action echap = [](QMessageBox *b) { Touche(b, Qt::Key_Escape); };
    // Closes the native window, as the frame's button does, instead of calling the widget's
    // close(). windowHandle() exists here because the box is already on screen.
    const Action cadre = [](QMessageBox *b) { b->windowHandle()->close(); };
    const Action altA = [](QMessageBox *b) { Touche(b, Qt::Key_A, Qt::AltModifier); };
    const Action a = [](QMessageBox *b) { Touche(b, Qt::Key_A); };
    const Action r = [](QMessageBox *b) { Touche(b, Qt::Key_R); };
    const Action maja = [](QMessageBox *b) { Touche(b, Qt::Key_A, Qt::ShiftModifier); };
    // X belongs to neither button, so the box must still be open to receive the Escape that
    // follows.
    const Action x = [](QMessageBox *b) { Touche(b, Qt::Key_X); Touche(b, Qt::Key_Escape); };
    // The key that opened the box, pressed again by a hurried hand.
    const Action altQ = [](QMessageBox *b) { Touche(b, Qt::Key_Q, Qt::AltModifier); Touche(b, Qt::Key_Escape); };
    const Action clicPremier = [](QMessageBox *b) { QTest::mouseClick(b->buttons().constFirst(), Qt::LeftButton); };

    QTest::newRow("Entrée, défaut Réessayer") << ReessayerOuAccueil << 0 << entree << 0;
    QTest::newRow("Entrée, défaut accueil") << ReessayerOuAccueil << 1 << entree << 1;
    QTest::newRow("Échap, défaut Réessayer") << ReessayerOuAccueil << 0 << echap << 0;
    QTest::newRow("Échap, défaut accueil") << ReessayerOuAccueil << 1 << echap << 1;
    QTest::newRow("fermée par son cadre") << ReessayerOuAccueil << 0 << cadre << 0;
    // In the rows where a letter or a click answers, the expected button differs from the default
    // (here 0 and 1), so falling back on the default cannot pass for a right answer.
    QTest::newRow("Alt+A") << ReessayerOuAccueil << 0 << altA << 1;
    QTest::newRow("a seul") << ReessayerOuAccueil << 0 << a << 1;
    QTest::newRow("r seul") << ReessayerOuAccueil << 1 << r << 0;
    QTest::newRow("Alt+Q ne répond pas, puis Échap") << ReessayerOuAccueil << 0 << altQ << 0;
    QTest::newRow("A majuscule") << EnregistrerOuAnnuler << 0 << maja << 1;
    QTest::newRow("lettre sans bouton, puis Échap") << EnregistrerOuAnnuler << 1 << x << 1;
    QTest::newRow("clic") << EnregistrerOuAnnuler << 1 << clicPremier << 0;
}

void TestBoites::question()
{
    QFETCH(QList<TBouton>, boutons);
    QFETCH(int, defaut);
    QFETCH(std::function<void(QMessageBox *)>, agir);
    QFETCH(int, reponse);

    QWidget fenetre;
    fenetre.show();
    // The window has to be active before the box opens, or finding it active at the end would not
    // show that the focus came back.
    QVERIFY(QTest::qWaitForWindowActive(&fenetre));
    TVraieBoite vue;
    const QString texte = QStringLiteral("Le carnet a changé sur le disque.");
    TReponse choisie{};
    // The int returned to AvecLaVraieBoite is not used; the answer comes out through choisie.
    AvecLaVraieBoite([&] { choisie = PoserQuestion(&fenetre, texte, boutons, boutons[defaut].Reponse); return 0; },
                     agir, vue);

    // Checked first: after a forced close, the answer was not given by the action under test.
    QVERIFY(!vue.Secours);
    QCOMPARE(choisie, boutons[reponse].Reponse);
    QCOMPARE(vue.Titre, TitreApplication());
    QCOMPARE(vue.Texte, texte);
    QCOMPARE(vue.Icone, QMessageBox::Question);
    QCOMPARE(vue.Boutons, Legendes(boutons));
    QCOMPARE(vue.Defaut, boutons[defaut].Legende);
    QCOMPARE(vue.Focus, boutons[defaut].Legende);
    // The window the box was asked over has the focus back.
    QTRY_VERIFY(fenetre.isActiveWindow());
}

// The answer column holds a TReponse and not an index, because Rester is not among the box's
// buttons and has no index.
void TestBoites::echapAPart_data()
{
    QTest::addColumn<std::function<void(QMessageBox *)>>("agir");
    QTest::addColumn<TReponse>("reponse");
    using Action = std::function<void(QMessageBox *)>;
    QTest::newRow("Échap") << Action([](QMessageBox *b) { Touche(b, Qt::Key_Escape); }) << TReponse::Rester;
    QTest::newRow("cadre") << Action([](QMessageBox *b) { b->windowHandle()->close(); }) << TReponse::Rester;
    QTest::newRow("Entrée") << Action([](QMessageBox *b) { Touche(b, Qt::Key_Return); }) << TReponse::Reessayer;
    QTest::newRow("Alt+Q, Entrée, Alt+Q, Échap")
        << Action([](QMessageBox *b) {
               Touche(b, Qt::Key_Q, Qt::AltModifier);
               // This one goes to the box itself, not to the focused button: Alt+Q must not answer
               // by either route.
               QTest::keyClick(b, Qt::Key_Q, Qt::AltModifier);
               Touche(b, Qt::Key_Escape);
           })
        << TReponse::Rester;
}

void TestBoites::echapAPart()
{
    QFETCH(std::function<void(QMessageBox *)>, agir);
    QFETCH(TReponse, reponse);
    QWidget fenetre;
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowActive(&fenetre));
    TVraieBoite vue;
    TReponse choisie{};
    AvecLaVraieBoite([&] {
        // The fifth argument gives Escape its own answer. Default and Escape now differ, so Return
        // must give Reessayer while Escape and the frame give Rester.
        choisie = PoserQuestion(&fenetre, QStringLiteral("?"), ReessayerOuAccueil, TReponse::Reessayer, TReponse::Rester);
        return 0;
    }, agir, vue);
    QVERIFY(!vue.Secours);
    QCOMPARE(choisie, reponse);
    // The button that Escape presses is never shown.
    QCOMPARE(vue.Boutons, Legendes(ReessayerOuAccueil));
    QCOMPARE(vue.Defaut, QStringLiteral("&Réessayer"));
}

void TestBoites::erreur()
{
    QWidget fenetre;
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowActive(&fenetre));
    TVraieBoite vue;
    AvecLaVraieBoite([&] { MontrerErreur(&fenetre, QStringLiteral("Disk full")); return 0; },
                     [](QMessageBox *b) { Touche(b, Qt::Key_Return); }, vue);
    QVERIFY(!vue.Secours);
    QCOMPARE(vue.Titre, TitreApplication());
    // The message was passed without a full stop and is shown with one.
    QCOMPARE(vue.Texte, QStringLiteral("Disk full."));
    QCOMPARE(vue.Icone, QMessageBox::Critical);
    QVERIFY(vue.OkSeul);
    QTRY_VERIFY(fenetre.isActiveWindow());
}

void TestBoites::reponsesDonneesDAvance()
{
    TBoitesSimulees simulees;
    QStringList aLEcran;
    // Called for each simulated box; it notes the class of every visible top-level window, and the
    // list must still be empty at the end.
    simulees.AChaqueBoite = [&aLEcran](const TBoiteDemandee &) {
        for (QWidget *fenetre : QApplication::topLevelWidgets()) {
            if (fenetre->isVisible())
                aLEcran << fenetre->metaObject()->className();
        }
    };
    // Answers are button indexes, used in the order given: 0 goes to the first question, 1 to the
    // second. Each differs from its question's default, so the results can only come from here.
    simulees.Repondre(0);
    simulees.Repondre(1);
    QCOMPARE(simulees.ReponsesEnAttente(), 2);

    QCOMPARE(PoserQuestion(nullptr, QStringLiteral("Première ?"), ReessayerOuAccueil, TReponse::RevenirAccueil),
             TReponse::Reessayer);
    QCOMPARE(PoserQuestion(nullptr, QStringLiteral("Deuxième ?"), EnregistrerOuAnnuler, TReponse::EnregistrerMaVersion),
             TReponse::Annuler);
    QCOMPARE(simulees.ReponsesEnAttente(), 0);
    // Nothing given: the default, and OK for an error.
    QCOMPARE(PoserQuestion(nullptr, QStringLiteral("Troisième ?"), EnregistrerOuAnnuler, TReponse::Annuler),
             TReponse::Annuler);
    MontrerErreur(nullptr, QStringLiteral("File access denied"));

    QVERIFY2(aLEcran.isEmpty(), qPrintable(aLEcran.join(u',')));
    const QList<TBoiteDemandee> &boites = simulees.Demandees();
    QCOMPARE(boites.size(), 4);
    QCOMPARE(boites[0].Titre, TitreApplication());
    QCOMPARE(boites[0].Texte, QStringLiteral("Première ?"));
    QCOMPARE(boites[0].Icone, QMessageBox::Question);
    QCOMPARE(boites[0].Boutons, Legendes(ReessayerOuAccueil));
    // Custom buttons are not standard ones, so the set is empty for a question.
    QCOMPARE(boites[0].Standards, QMessageBox::StandardButtons());
    QCOMPARE(boites[0].Defaut, 1);
    QCOMPARE(boites[0].Reponse, 0);
    QCOMPARE(boites[1].Boutons, Legendes(EnregistrerOuAnnuler));
    QCOMPARE(boites[1].Reponse, 1);
    // No answer was left for the third question: its default, Annuler, is recorded by its index,
    // 1.
    QCOMPARE(boites[2].Reponse, 1);
    QCOMPARE(boites[3].Titre, TitreApplication());
    QCOMPARE(boites[3].Texte, QStringLiteral("File access denied."));
    QCOMPARE(boites[3].Icone, QMessageBox::Critical);
    QCOMPARE(boites[3].Standards, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Ok also counts in Boutons, although it comes from Standards.
    QCOMPARE(boites[3].Boutons.size(), 1);
}

void TestBoites::reponseOuDefautImpossible()
{
    TBoitesSimulees simulees;
    // The default must be one of the buttons offered, which an empty list, tried next, can never
    // satisfy.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             PoserQuestion(nullptr, QStringLiteral("?"), ReessayerOuAccueil, TReponse::Annuler));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PoserQuestion(nullptr, QStringLiteral("?"), {}, TReponse::Annuler));
    // The welcome window's letters are never a button's: a box takes them
    // without Alt, and "Q" opened the box in the first place.
    for (const QString &legende : {QStringLiteral("&Quitter sans enregistrer"), QStringLiteral("&Gravolin"),
                                   QStringLiteral("A &propos")}) {
        // Annuler is a valid default here and its letter is accepted elsewhere, so the second
        // legend alone can cause the exception: its letter is Q, G or P in turn.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 PoserQuestion(nullptr, QStringLiteral("?"),
                                               {{TReponse::Annuler, QStringLiteral("&Annuler")},
                                                {TReponse::QuitterSansEnregistrer, legende}},
                                               TReponse::Annuler));
    }
    // Two buttons make 0 and 1 the valid indexes; 2 is accepted when queued and refused only once
    // the question is asked.
    simulees.Repondre(2);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                             PoserQuestion(nullptr, QStringLiteral("?"), ReessayerOuAccueil, TReponse::Reessayer));
    // Only one simulation at a time: a second would steal the first's answers.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, TBoitesSimulees());
}

// The text already ends with a full stop and must come out unchanged, the icon is the one the
// caller passed, and Escape has to close a box whose sole button is Ok.
void TestBoites::avis()
{
    QWidget fenetre;
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowActive(&fenetre));
    TVraieBoite vue;
    const QString texte = QStringLiteral("Le carnet est enregistré.");
    AvecLaVraieBoite([&] { MontrerAvis(&fenetre, QMessageBox::Warning, texte); return 0; },
                     [](QMessageBox *b) { Touche(b, Qt::Key_Escape); }, vue);
    QVERIFY(!vue.Secours);
    QCOMPARE(vue.Texte, texte);
    QCOMPARE(vue.Icone, QMessageBox::Warning);
    QVERIFY(vue.OkSeul);
}

GRAVOLIN_TESTS_FENETRES(TestBoites)

#include "TestBoites.moc"
