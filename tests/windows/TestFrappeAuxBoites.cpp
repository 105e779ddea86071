// The boxes of the opening meet an angler who is already typing: a letter
// alone never gives an answer that cannot be undone, nor does a key or a
// click that comes as the box appears. Real boxes, over the real windows.

#include "Banc.h"
#include "CopieSecours.h"
#include "FichierFiches.h"
#include "GardeIrreversible.h"
#include "SupportOctets.h"
#include "VerrouCarnet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QByteArray Fiche1 = FicheBrute({"1er mai", "", "Une truite", "Gave", "Beau"});
const QByteArray VerrouAutreMachine = "4242\ngravolin\nvieux-pc\n0123456789abcdef0123456789abcdef\n";

using TAction = std::function<void(QMessageBox *, QAbstractButton *irreversible)>;

QWidget *Focus(QMessageBox *boite)
{
    QWidget *focus = QApplication::focusWidget();
    return focus != nullptr ? focus : boite;
}

// The box's button of that letter.
QAbstractButton *BoutonDeLettre(QMessageBox *boite, QChar lettre)
{
    for (QAbstractButton *bouton : boite->buttons()) {
        if (bouton->text().contains(QStringLiteral("&") + lettre))
            return bouton;
    }
    return nullptr;
}

// Once a box is on screen, at once: agir, as a user typing on; then
// Escape if the box is still there.
void AuxBoitesQuiViennent(QChar lettre, const TAction &agir, bool &boiteVue)
{
    QTimer::singleShot(0, [lettre, agir, &boiteVue] {
        QMessageBox *boite = nullptr;
        if (!QTest::qWaitFor([&boite] {
                boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return boite != nullptr && boite->isActiveWindow();
            }))
            return;
        boiteVue = true;
        const QPointer<QMessageBox> garde(boite);
        agir(boite, BoutonDeLettre(boite, lettre));
        // Buttons pressed by a key press themselves a moment later.
        QTest::qWait(300);
        if (garde != nullptr && garde->isVisible())
            QTest::keyClick(Focus(garde), Qt::Key_Escape);
    });
}

}

Q_DECLARE_METATYPE(TAction)

class TestFrappeAuxBoites : public QObject {
    Q_OBJECT

private slots:
    void reponseIrreversible_data();
    void reponseIrreversible();
};

void TestFrappeAuxBoites::reponseIrreversible_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<TAction>("agir");
    QTest::addColumn<bool>("prise");

    const TAction altLettre = [](QMessageBox *b, QAbstractButton *i) {
        QTest::keyClick(Focus(b), Qt::Key(i->shortcut()[0].key()), Qt::AltModifier);
    };
    const TAction clic = [](QMessageBox *, QAbstractButton *i) { QTest::mouseClick(i, Qt::LeftButton); };
    const TAction tabEspace = [](QMessageBox *b, QAbstractButton *) {
        // From the default to the next button, which Space presses.
        QTest::keyClick(Focus(b), Qt::Key_Tab);
        QTest::keyClick(Focus(b), Qt::Key_Space);
    };
    const auto apresLeDelai = [](const TAction &action) {
        return TAction([action](QMessageBox *b, QAbstractButton *i) {
            QTest::qWait(DelaiIrreversibleMs + 200);
            action(b, i);
        });
    };
    // What the angler meant for the fields, at a typist's pace; each word
    // starts with the letter of the box's irreversible button.
    const QList<std::pair<QString, QString>> situations{{QStringLiteral("copie"), QStringLiteral("Soleil")},
                                                        {QStringLiteral("introuvable"), QStringLiteral("Carpe 3 kg")},
                                                        {QStringLiteral("verrou"), QStringLiteral("Ouvrir")}};
    for (const auto &[situation, mot] : situations) {
        const TAction lettres = [mot](QMessageBox *b, QAbstractButton *) { QTest::keyClicks(Focus(b), mot, {}, 120); };
        const auto nom = [&situation](const char *action) { return (situation.toUtf8() + ' ' + action); };
        QTest::newRow(nom("lettres tapées").constData()) << situation << lettres << false;
        QTest::newRow(nom("Alt+lettre aussitôt").constData()) << situation << altLettre << false;
        QTest::newRow(nom("clic aussitôt").constData()) << situation << clic << false;
        QTest::newRow(nom("Tab puis Espace aussitôt").constData()) << situation << tabEspace << false;
        QTest::newRow(nom("lettres après le délai").constData()) << situation << apresLeDelai(lettres) << false;
        QTest::newRow(nom("Alt+lettre après le délai").constData()) << situation << apresLeDelai(altLettre) << true;
        QTest::newRow(nom("clic après le délai").constData()) << situation << apresLeDelai(clic) << true;
    }
}

void TestFrappeAuxBoites::reponseIrreversible()
{
    QFETCH(QString, situation);
    QFETCH(TAction, agir);
    QFETCH(bool, prise);

    TBanc banc(TBoites::Vraies);
    const QString verrou = TVerrouCarnet::CheminVerrou(banc.CheminCarnet());
    QChar lettre;
    if (situation == QLatin1String("copie")) {
        banc.EcrireCarnet(Fiche1);
        const QByteArray copie = Fiche1 + Fiche1;
        QVERIFY(!CopieSecours::Ecrire(banc.CheminCarnet(),
                                      {reinterpret_cast<const TFiche *>(copie.constData()), 2}, {},
                                      {.Condensat = FichierFiches::Condensat(
                                           {reinterpret_cast<const TFiche *>(Fiche1.constData()), 1}, {})})
                     .isEmpty());
        lettre = u'S';
    } else if (situation == QLatin1String("introuvable")) {
        banc.EcrireCarnet(Fiche1);
        lettre = u'C';
    } else {
        banc.EcrireCarnet(Fiche1);
        EcrireOctets(verrou, VerrouAutreMachine);
        lettre = u'O';
    }
    banc.Demarrer();
    if (situation == QLatin1String("introuvable")) {
        // Seen once, then gone: its drive unplugged.
        Cliquer(Form1->Button1);
        Cliquer(Form2->Quitter);
        QVERIFY(QFile::remove(banc.CheminCarnet()));
    }

    bool boiteVue = false;
    AuxBoitesQuiViennent(lettre, agir, boiteVue);
    Cliquer(Form1->Button1);
    QVERIFY(boiteVue);

    if (situation == QLatin1String("copie")) {
        QCOMPARE(banc.CopiesSecours().size(), prise ? 0 : 1);
        QCOMPARE(LireOctets(banc.CheminCarnet()), Fiche1);
    } else if (situation == QLatin1String("introuvable")) {
        QCOMPARE(FenetresVisibles(), prise ? QStringList{TitreCarnet} : QStringList{TitreAccueil});
        QVERIFY(!QFile::exists(banc.CheminCarnet()));
    } else {
        QCOMPARE(FenetresVisibles(), prise ? QStringList{TitreCarnet} : QStringList{TitreAccueil});
        QCOMPARE(LireOctets(verrou) == VerrouAutreMachine, !prise);
    }
}

GRAVOLIN_TESTS_FENETRES(TestFrappeAuxBoites)

#include "TestFrappeAuxBoites.moc"
