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

Q_DECLARE_METATYPE(std::function<void(QMessageBox *)>)

namespace {

const QStringList QuitterOuRester{QStringLiteral("&Quitter sans enregistrer"), QStringLiteral("&Rester")};
const QStringList RemplacerOuAnnuler{QStringLiteral("&Remplacer"), QStringLiteral("&Annuler")};

// What the real box showed once it was on screen.
struct TVraieBoite {
    QString Titre;
    QString Texte;
    QMessageBox::Icon Icone = QMessageBox::NoIcon;
    QStringList Boutons;
    bool OkSeul = false;
    QString Defaut;
    QString Focus;
    bool Secours = false; // the box did not close and the test closed it
};

// Runs poser, which shows a real box; once the box is on screen and
// active, reads it and does agir to it as a user would.
int AvecLaVraieBoite(const std::function<int()> &poser, const std::function<void(QMessageBox *)> &agir,
                     TVraieBoite &vue)
{
    QTimer::singleShot(0, [&agir, &vue] {
        QMessageBox *boite = nullptr;
        const bool active = QTest::qWaitFor([&boite] {
            boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return boite != nullptr && boite->isActiveWindow();
        });
        if (!active)
            return;
        vue.Titre = boite->windowTitle();
        vue.Texte = boite->text();
        vue.Icone = boite->icon();
        for (const QAbstractButton *bouton : boite->buttons())
            vue.Boutons << bouton->text();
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

void Touche(QMessageBox *boite, Qt::Key touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : boite, touche, modificateurs);
}

}

class TestBoites : public QObject {
    Q_OBJECT

private slots:
    void question_data();
    void question();
    void erreur();
    void reponsesDonneesDAvance();
    void reponseOuDefautImpossible();
};

void TestBoites::question_data()
{
    QTest::addColumn<QStringList>("boutons");
    QTest::addColumn<int>("defaut");
    QTest::addColumn<std::function<void(QMessageBox *)>>("agir");
    QTest::addColumn<int>("reponse");

    using Action = std::function<void(QMessageBox *)>;
    const Action entree = [](QMessageBox *b) { Touche(b, Qt::Key_Return); };
    const Action echap = [](QMessageBox *b) { Touche(b, Qt::Key_Escape); };
    const Action cadre = [](QMessageBox *b) { b->windowHandle()->close(); };
    const Action altQ = [](QMessageBox *b) { Touche(b, Qt::Key_Q, Qt::AltModifier); };
    const Action q = [](QMessageBox *b) { Touche(b, Qt::Key_Q); };
    const Action r = [](QMessageBox *b) { Touche(b, Qt::Key_R); };
    const Action maja = [](QMessageBox *b) { Touche(b, Qt::Key_A, Qt::ShiftModifier); };
    const Action x = [](QMessageBox *b) { Touche(b, Qt::Key_X); Touche(b, Qt::Key_Escape); };
    const Action clicPremier = [](QMessageBox *b) { QTest::mouseClick(b->buttons().constFirst(), Qt::LeftButton); };

    QTest::newRow("Entrée, défaut Rester") << QuitterOuRester << 1 << entree << 1;
    QTest::newRow("Entrée, défaut Quitter") << QuitterOuRester << 0 << entree << 0;
    QTest::newRow("Échap, défaut Rester") << QuitterOuRester << 1 << echap << 1;
    QTest::newRow("Échap, défaut Quitter") << QuitterOuRester << 0 << echap << 0;
    QTest::newRow("fermée par son cadre") << QuitterOuRester << 1 << cadre << 1;
    QTest::newRow("Alt+Q") << QuitterOuRester << 1 << altQ << 0;
    QTest::newRow("q seul") << QuitterOuRester << 1 << q << 0;
    QTest::newRow("r seul") << QuitterOuRester << 0 << r << 1;
    QTest::newRow("A majuscule") << RemplacerOuAnnuler << 0 << maja << 1;
    QTest::newRow("lettre sans bouton, puis Échap") << RemplacerOuAnnuler << 1 << x << 1;
    QTest::newRow("clic") << RemplacerOuAnnuler << 1 << clicPremier << 0;
}

void TestBoites::question()
{
    QFETCH(QStringList, boutons);
    QFETCH(int, defaut);
    QFETCH(std::function<void(QMessageBox *)>, agir);
    QFETCH(int, reponse);

    QWidget fenetre;
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowActive(&fenetre));
    TVraieBoite vue;
    const QString texte = QStringLiteral("Le carnet a changé sur le disque.");
    const int choisi = AvecLaVraieBoite([&] { return PoserQuestion(&fenetre, texte, boutons, defaut); }, agir, vue);

    QVERIFY(!vue.Secours);
    QCOMPARE(choisi, reponse);
    QCOMPARE(vue.Titre, TitreApplication());
    QCOMPARE(vue.Texte, texte);
    QCOMPARE(vue.Icone, QMessageBox::Question);
    QCOMPARE(vue.Boutons, boutons);
    QCOMPARE(vue.Defaut, boutons[defaut]);
    QCOMPARE(vue.Focus, boutons[defaut]);
    // The window the box was asked over has the focus back.
    QTRY_VERIFY(fenetre.isActiveWindow());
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
    QCOMPARE(vue.Texte, QStringLiteral("Disk full."));
    QCOMPARE(vue.Icone, QMessageBox::Critical);
    QVERIFY(vue.OkSeul);
    QTRY_VERIFY(fenetre.isActiveWindow());
}

void TestBoites::reponsesDonneesDAvance()
{
    TBoitesSimulees simulees;
    QStringList aLEcran;
    simulees.AChaqueBoite = [&aLEcran](const TBoiteDemandee &) {
        for (QWidget *fenetre : QApplication::topLevelWidgets()) {
            if (fenetre->isVisible())
                aLEcran << fenetre->metaObject()->className();
        }
    };
    simulees.Repondre(0);
    simulees.Repondre(1);
    QCOMPARE(simulees.ReponsesEnAttente(), 2);

    QCOMPARE(PoserQuestion(nullptr, QStringLiteral("Première ?"), QuitterOuRester, 1), 0);
    QCOMPARE(PoserQuestion(nullptr, QStringLiteral("Deuxième ?"), RemplacerOuAnnuler, 0), 1);
    QCOMPARE(simulees.ReponsesEnAttente(), 0);
    // Nothing given: the default, and OK for an error.
    QCOMPARE(PoserQuestion(nullptr, QStringLiteral("Troisième ?"), RemplacerOuAnnuler, 1), 1);
    MontrerErreur(nullptr, QStringLiteral("File access denied"));

    QVERIFY2(aLEcran.isEmpty(), qPrintable(aLEcran.join(u',')));
    const QList<TBoiteDemandee> &boites = simulees.Demandees();
    QCOMPARE(boites.size(), 4);
    QCOMPARE(boites[0].Titre, TitreApplication());
    QCOMPARE(boites[0].Texte, QStringLiteral("Première ?"));
    QCOMPARE(boites[0].Icone, QMessageBox::Question);
    QCOMPARE(boites[0].Boutons, QuitterOuRester);
    QCOMPARE(boites[0].Standards, QMessageBox::StandardButtons());
    QCOMPARE(boites[0].Defaut, 1);
    QCOMPARE(boites[0].Reponse, 0);
    QCOMPARE(boites[1].Boutons, RemplacerOuAnnuler);
    QCOMPARE(boites[1].Reponse, 1);
    QCOMPARE(boites[2].Reponse, 1);
    QCOMPARE(boites[3].Titre, TitreApplication());
    QCOMPARE(boites[3].Texte, QStringLiteral("File access denied."));
    QCOMPARE(boites[3].Icone, QMessageBox::Critical);
    QCOMPARE(boites[3].Standards, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(boites[3].Boutons.size(), 1);
}

void TestBoites::reponseOuDefautImpossible()
{
    TBoitesSimulees simulees;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PoserQuestion(nullptr, QStringLiteral("?"), QuitterOuRester, 2));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PoserQuestion(nullptr, QStringLiteral("?"), QStringList(), 0));
    simulees.Repondre(2);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, PoserQuestion(nullptr, QStringLiteral("?"), QuitterOuRester, 0));
    // Only one simulation at a time: a second would steal the first's answers.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, TBoitesSimulees());
}

GRAVOLIN_TESTS_FENETRES(TestBoites)

#include "TestBoites.moc"
