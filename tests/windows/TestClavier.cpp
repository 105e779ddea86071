// The keyboard: accelerators, tab order, where the focus starts and returns.

#include "Banc.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

// The "touche" column holds a Qt::Key, and addColumn and QFETCH handle each cell through its
// meta-type, so the type is declared to that system here.
Q_DECLARE_METATYPE(Qt::Key)

namespace {

// Searches by objectName at any depth under the window. The result is null when no child has that
// name, so the caller checks it before use.
QWidget *Controle(const QString &fenetre, const QString &nom)
{
    return Fenetre(fenetre)->findChild<QWidget *>(nom);
}

// Returns nombre + 1 names: the control focused on entry, then the one focused after each Tab.
// Some control must hold the focus at the start and after every Tab, because its name is read
// directly.
QStringList NomsParTab(int nombre)
{
    QStringList noms{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < nombre; ++i) {
        Touche(Qt::Key_Tab);
        noms << QApplication::focusWidget()->objectName();
    }
    return noms;
}

// Brings the logbook window up from the welcome window, with the mouse.
void OuvrirCarnet()
{
    Cliquer(Form1->Button1);
    // A window becomes active some time after it is shown, and the keys and focus checks that
    // follow need it active, so the helper waits here.
    QVERIFY(QTest::qWaitForWindowActive(Form2));
}

}

// Each test builds its own TBanc and calls Demarrer before it touches a window, so no typed text
// or focus carries over from one row to the next. Qt Test runs a slot once per row of the _data
// slot with the same name. The two table-driven tests cover single keys and Tab cycles; the other
// three follow the focus or the text through a sequence of actions.
class TestClavier : public QObject {
    Q_OBJECT

private slots:
    void accelerateurs_data();
    void accelerateurs();
    void ordreDeTabulation_data();
    void ordreDeTabulation();
    void focusDuCarnetRetrouveAChaqueOuverture();
    void focusSurOkAChaqueAffichageDeAPropos();
    void entreeDansUnChampNePresseAucunBouton();
};

// Each row is one key sent to one focused control. "carnet q dans Date" puts the focus on Nom in
// Form2, sends Q with the text "q", and expects no button pressed and "q" in the field. The same
// letter with Alt must press Quitter and leave the field empty.
void TestClavier::accelerateurs_data()
{
    // Rows stream their values in the order of these columns, and each value must have exactly the
    // type of its column.
    QTest::addColumn<QString>("fenetre");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("touche");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<Qt::KeyboardModifiers>("modificateurs");
    // The button pressed, or "" for none; then the focus control's text
    // afterwards for an edit or the memo.
    QTest::addColumn<QString>("presse");
    QTest::addColumn<QString>("texteTape");

    // Qt::NoModifier and its siblings are single enum values, while the column holds the flags
    // type Qt::KeyboardModifiers. Streaming them through these constants gives the cells the
    // matching type.
    const Qt::KeyboardModifiers sans = Qt::NoModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers maj = Qt::ShiftModifier;
    const Qt::KeyboardModifiers altMaj = Qt::AltModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;

    // The welcome window: the focus is always on a button.
    QTest::newRow("accueil g") << "Form1" << "Button1" << Qt::Key_G << "g" << sans << "Button1" << "";
    QTest::newRow("accueil G") << "Form1" << "Button1" << Qt::Key_G << "G" << maj << "Button1" << "";
    // The focus starts on Button3, so a press of Button1 comes from the letter and not from the
    // focused button.
    QTest::newRow("accueil Alt+G") << "Form1" << "Button3" << Qt::Key_G << "g" << alt << "Button1" << "";
    QTest::newRow("accueil Alt+Maj+G") << "Form1" << "Button4" << Qt::Key_G << "G" << altMaj << "Button1" << "";
    QTest::newRow("accueil q") << "Form1" << "Button1" << Qt::Key_Q << "q" << sans << "Button3" << "";
    QTest::newRow("accueil Q") << "Form1" << "Button4" << Qt::Key_Q << "Q" << maj << "Button3" << "";
    QTest::newRow("accueil Alt+Q") << "Form1" << "Button1" << Qt::Key_Q << "q" << alt << "Button3" << "";
    QTest::newRow("accueil p") << "Form1" << "Button1" << Qt::Key_P << "p" << sans << "Button4" << "";
    QTest::newRow("accueil Alt+P") << "Form1" << "Button3" << Qt::Key_P << "p" << alt << "Button4" << "";
    QTest::newRow("accueil Alt+Maj+P") << "Form1" << "Button1" << Qt::Key_P << "P" << altMaj << "Button4" << "";
    QTest::newRow("accueil x") << "Form1" << "Button1" << Qt::Key_X << "x" << sans << "" << "";
    QTest::newRow("accueil Entrée sur A propos") << "Form1" << "Button4" << Qt::Key_Return << "\r" << sans << "Button4" << "";
    // With Ctrl held, the G key produces the control character 0x07 instead of a letter, and this
    // must not count as the accelerator.
    QTest::newRow("accueil Ctrl+G") << "Form1" << "Button1" << Qt::Key_G << "\x07" << ctrl << "" << "";

    // The logbook window: Q alone only from a button.
    QTest::newRow("carnet q dans le mémo") << "Form2" << "Adresse" << Qt::Key_Q << "q" << sans << "" << "q";
    QTest::newRow("carnet Q dans le mémo") << "Form2" << "Adresse" << Qt::Key_Q << "Q" << maj << "" << "Q";
    // The empty last column matters here: the accelerator must not also type its letter into the
    // memo.
    QTest::newRow("carnet Alt+Q dans le mémo") << "Form2" << "Adresse" << Qt::Key_Q << "q" << alt << "Quitter" << "";
    QTest::newRow("carnet q dans Date") << "Form2" << "Nom" << Qt::Key_Q << "q" << sans << "" << "q";
    QTest::newRow("carnet Alt+Q dans Date") << "Form2" << "Nom" << Qt::Key_Q << "q" << alt << "Quitter" << "";
    QTest::newRow("carnet Alt+Maj+Q dans Météo") << "Form2" << "EMail" << Qt::Key_Q << "Q" << altMaj << "Quitter" << "";
    QTest::newRow("carnet q sur <<") << "Form2" << "Premier" << Qt::Key_Q << "q" << sans << "Quitter" << "";
    QTest::newRow("carnet Q sur >>") << "Form2" << "Dernier" << Qt::Key_Q << "Q" << maj << "Quitter" << "";
    QTest::newRow("carnet q sur Quitter") << "Form2" << "Quitter" << Qt::Key_Q << "q" << sans << "Quitter" << "";
    QTest::newRow("carnet Entrée sur >") << "Form2" << "Suivant" << Qt::Key_Return << "\r" << sans << "Suivant" << "";
    QTest::newRow("carnet Entrée dans Date") << "Form2" << "Nom" << Qt::Key_Return << "\r" << sans << "" << "";
    // The welcome window's letters belong to the welcome window only.
    QTest::newRow("carnet g sur >") << "Form2" << "Suivant" << Qt::Key_G << "g" << sans << "" << "";
    QTest::newRow("carnet Alt+G dans Lieu") << "Form2" << "Telephone" << Qt::Key_G << "g" << alt << "" << "";
    QTest::newRow("carnet Alt+P dans Lieu") << "Form2" << "Telephone" << Qt::Key_P << "p" << alt << "" << "";

    // The about window has no accelerator of its own.
    QTest::newRow("à propos Entrée") << "Form3" << "Button1" << Qt::Key_Return << "\r" << sans << "Button1" << "";
    QTest::newRow("à propos q") << "Form3" << "Button1" << Qt::Key_Q << "q" << sans << "" << "";
    QTest::newRow("à propos Alt+G") << "Form3" << "Button1" << Qt::Key_G << "g" << alt << "" << "";
}

// Opens the window, gives the focus to the control, sends the key once, then compares the clicks
// of all the buttons in the three windows. A press in the wrong window, or a double press, fails
// as surely as a missing one.
void TestClavier::accelerateurs()
{
    QFETCH(QString, fenetre);
    QFETCH(QString, focus);
    QFETCH(Qt::Key, touche);
    QFETCH(QString, texte);
    QFETCH(Qt::KeyboardModifiers, modificateurs);
    QFETCH(QString, presse);
    QFETCH(QString, texteTape);

    TBanc banc;
    banc.Demarrer();
    if (fenetre == QLatin1String("Form2"))
        OuvrirCarnet();
    if (fenetre == QLatin1String("Form3")) {
        Cliquer(Form1->Button4);
        QVERIFY(QTest::qWaitForWindowActive(Form3));
    }
    QWidget *cible = Controle(fenetre, focus);
    QVERIFY(cible != nullptr);
    cible->setFocus();
    // setFocus alone only records a wish while the window is inactive. This check proves that the
    // key will reach the intended control.
    QCOMPARE(QApplication::focusWidget(), cible);

    // The spies are created after the window has been opened, so the click that opened it is not
    // counted. The keys join window and button names, as in "Form1.Button1", because Form3 has a
    // Button1 too.
    std::map<QString, std::unique_ptr<QSignalSpy>> clics;
    // The casts give the three pointers one common type, without which the braced list could not
    // be deduced.
    for (TFenetre *f : {static_cast<TFenetre *>(Form1), static_cast<TFenetre *>(Form2), static_cast<TFenetre *>(Form3)}) {
        for (QPushButton *bouton : f->findChildren<QPushButton *>())
            clics[f->objectName() + '.' + bouton->objectName()] = std::make_unique<QSignalSpy>(bouton, &QPushButton::clicked);
    }

    Touche(touche, texte, modificateurs);

    QStringList presses;
    // A button clicked twice is listed twice, so repeats show up in the comparison.
    for (const auto &[nom, espion] : clics) {
        for (qsizetype i = 0; i < espion->count(); ++i)
            presses << nom;
    }
    QCOMPARE(presses, presse.isEmpty() ? QStringList() : QStringList{fenetre + '.' + presse});
    // When the focus was on a button, neither cast succeeds and the last column is not checked.
    if (auto *edit = qobject_cast<QLineEdit *>(cible))
        QCOMPARE(edit->text(), texteTape);
    if (auto *memo = qobject_cast<TMemo *>(cible))
        QCOMPARE(memo->Texte(), texteTape);
    QVERIFY(banc.Boites().isEmpty());
}

void TestClavier::ordreDeTabulation_data()
{
    QTest::addColumn<QString>("fenetre");
    QTest::addColumn<QStringList>("ordre");

    // Starting from the first focus, round to it again.
    QTest::newRow("accueil") << "Form1" << QStringList{"Button1", "Button3", "Button4", "Button1"};
    QTest::newRow("carnet") << "Form2"
                            << QStringList{"Adresse", "Quitter", "Premier", "Precedent", "Suivant", "Dernier",
                                           "Nom", "Prenom", "Telephone", "EMail", "Adresse"};
    QTest::newRow("à propos") << "Form3" << QStringList{"Button1", "Button1"};
}

// The focus is never set here, so the first name compared is also the one the window chose when it
// was shown.
void TestClavier::ordreDeTabulation()
{
    QFETCH(QString, fenetre);
    QFETCH(QStringList, ordre);

    TBanc banc;
    banc.Demarrer();
    if (fenetre == QLatin1String("Form2"))
        Touche(Qt::Key_G, QStringLiteral("g"));
    if (fenetre == QLatin1String("Form3"))
        Touche(Qt::Key_P, QStringLiteral("p"));
    QVERIFY(QTest::qWaitForWindowActive(Fenetre(fenetre)));
    // The first name is read without a key, so four names take three Tabs.
    QCOMPARE(NomsParTab(static_cast<int>(ordre.size()) - 1), ordre);
}

void TestClavier::focusDuCarnetRetrouveAChaqueOuverture()
{
    TBanc banc;
    banc.Demarrer();
    OuvrirCarnet();
    QCOMPARE(QApplication::focusWidget(), Form2->Adresse);

    // Left with Alt+Q from "Lieu": the focus comes back to "Lieu".
    Cliquer(Form2->Telephone);
    Touche(Qt::Key_Q, QStringLiteral("q"), Qt::AltModifier);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    OuvrirCarnet();
    QCOMPARE(QApplication::focusWidget(), Form2->Telephone);

    // A click on "&Quitter" gives it the focus, which it keeps.
    Cliquer(Form2->Quitter);
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The click that opened the logbook left the focus on Button1, and it must still be there on
    // return.
    QCOMPARE(QApplication::focusWidget(), Form1->Button1);
    OuvrirCarnet();
    QCOMPARE(QApplication::focusWidget(), Form2->Quitter);
    QVERIFY(banc.Boites().isEmpty());
}

void TestClavier::focusSurOkAChaqueAffichageDeAPropos()
{
    TBanc banc;
    banc.Demarrer();
    Touche(Qt::Key_P, QStringLiteral("p"));
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    QCOMPARE(QApplication::focusWidget(), Form3->Button1);

    // Space presses "OK !", which hides the window; P shows it again.
    Touche(Qt::Key_Space, QStringLiteral(" "));
    QCOMPARE(FenetresVisibles(), QStringList{TitreAccueil});
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Touche(Qt::Key_P, QStringLiteral("p"));
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    // The second showing is of a window that was hidden, a different case from the first one.
    QCOMPARE(QApplication::focusWidget(), Form3->Button1);
}

void TestClavier::entreeDansUnChampNePresseAucunBouton()
{
    TBanc banc;
    banc.Demarrer();
    OuvrirCarnet();
    Cliquer(Form2->Nom);
    Taper(Form2->Nom, QStringLiteral("12 juin"));
    // The count runs to the end of the test, so the last check of zero covers the Enter keys in
    // the memo as well.
    QSignalSpy quitter(Form2->Quitter, &QPushButton::clicked);
    Touche(Qt::Key_Return, QStringLiteral("\r"));
    QCOMPARE(quitter.count(), 0);
    QCOMPARE(FenetresVisibles(), QStringList{TitreCarnet});

    // In the memo, Enter starts a new line; Shift+Enter too.
    Cliquer(Form2->Adresse);
    Taper(Form2->Adresse, QStringLiteral("a"));
    Touche(Qt::Key_Return, QStringLiteral("\r"));
    Taper(Form2->Adresse, QStringLiteral("b"));
    Touche(Qt::Key_Return, QStringLiteral("\r"), Qt::ShiftModifier);
    Taper(Form2->Adresse, QStringLiteral("c"));
    // Qt's text editors normally insert a line separator, U+2028, for Shift+Enter. The expected
    // text demands CR LF for both kinds of Enter.
    QCOMPARE(Form2->Adresse->Texte(), QStringLiteral("a\r\nb\r\nc"));
    QCOMPARE(quitter.count(), 0);
}

GRAVOLIN_TESTS_FENETRES(TestClavier)

#include "TestClavier.moc"
