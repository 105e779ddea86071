// What the windows look like: captions, places, colours, fonts, texts,
// nothing cut off, labels that name their fields, French menus.

#include "Apparence.h"
#include "Banc.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

QString SansEsperluette(QString texte)
{
    return texte.remove(QLatin1Char('&'));
}

// Every action text of the control's own context menu, without its "&".
QStringList TextesDuMenu(QWidget *controle)
{
    std::unique_ptr<QMenu> menu;
    if (auto *edit = qobject_cast<QLineEdit *>(controle))
        menu.reset(edit->createStandardContextMenu());
    else
        menu.reset(qobject_cast<QPlainTextEdit *>(controle)->createStandardContextMenu());
    QStringList textes;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            textes << SansEsperluette(action->text()).section(QLatin1Char('\t'), 0, 0);
    }
    return textes;
}

}

class TestApparence : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fenetres_data();
    void fenetres();
    void controles_data();
    void controles();
    void rienNEstRogne_data();
    void rienNEstRogne();
    void etiquettesNommentLeursChamps();
    void menusContextuelsEnFrancais();
    void memoSansBarresRevientALaLigne();

private:
    std::unique_ptr<TBanc> Banc_;
};

void TestApparence::init()
{
    Banc_ = std::make_unique<TBanc>();
    Banc_->Demarrer();
    // All three on screen, to be measured as drawn.
    Form2->show();
    Form3->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    QVERIFY(QTest::qWaitForWindowExposed(Form3));
}

void TestApparence::cleanup()
{
    Banc_.reset();
}

void TestApparence::fenetres_data()
{
    QTest::addColumn<QString>("fenetre");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QPoint>("position");
    // Inside the frame: the outer size less a classic 4-pixel border and
    // 19-pixel caption.
    QTest::addColumn<QSize>("interieur");
    QTest::addColumn<QColor>("fond");
    QTest::addColumn<QColor>("texte");

    QTest::newRow("accueil") << "Form1" << "Bienvenue dans Le Gravolin v1.0" << QPoint(203, 114) << QSize(536, 348)
                             << QColor(192, 220, 192) << Apparence::clCaptionText();
    QTest::newRow("carnet") << "Form2" << "Gravolin" << QPoint(195, 105) << QSize(480, 415) << QColor(166, 202, 240)
                            << QGuiApplication::palette().color(QPalette::WindowText);
    QTest::newRow("à propos") << "Form3" << "A propos" << QPoint(300, 252) << QSize(285, 159)
                              << QColor(255, 251, 240) << QGuiApplication::palette().color(QPalette::WindowText);
}

void TestApparence::fenetres()
{
    QFETCH(QString, fenetre);
    QFETCH(QString, titre);
    QFETCH(QPoint, position);
    QFETCH(QSize, interieur);
    QFETCH(QColor, fond);
    QFETCH(QColor, texte);

    // The offscreen screen is 96 dpi: design pixels are pixels.
    QCOMPARE(Apparence::Echelle(), 1.0);
    const TFenetre *f = Fenetre(fenetre);
    QCOMPARE(f->windowTitle(), titre);
    QCOMPARE(f->pos(), position);
    QCOMPARE(f->size(), interieur);
    QCOMPARE(f->palette().color(QPalette::Window), fond);
    QVERIFY(f->autoFillBackground());
    QCOMPARE(QFontInfo(f->font()).pointSize(), 8);
    QCOMPARE(f->font().family(), Apparence::PoliceConception().family());
    for (const QLabel *etiquette : f->findChildren<QLabel *>())
        QCOMPARE(etiquette->palette().color(QPalette::WindowText), texte);
}

void TestApparence::controles_data()
{
    QTest::addColumn<QString>("fenetre");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QRect>("conception");

    QTest::newRow("accueil Button1") << "Form1" << "Button1" << "&Gravolin" << QRect(136, 96, 273, 129);
    QTest::newRow("accueil Button3") << "Form1" << "Button3" << "&Quitter" << QRect(32, 312, 81, 25);
    QTest::newRow("accueil Button4") << "Form1" << "Button4" << "A &propos" << QRect(240, 288, 113, 41);
    QTest::newRow("accueil Label1") << "Form1" << "Label1" << "© Le Gravolin" << QRect(392, 320, 131, 13);
    QTest::newRow("carnet Nom") << "Form2" << "Nom" << "" << QRect(104, 8, 353, 21);
    QTest::newRow("carnet Prenom") << "Form2" << "Prenom" << "" << QRect(104, 40, 353, 21);
    QTest::newRow("carnet Adresse") << "Form2" << "Adresse" << "Adresse" << QRect(104, 72, 353, 185);
    QTest::newRow("carnet Telephone") << "Form2" << "Telephone" << "" << QRect(104, 272, 353, 21);
    QTest::newRow("carnet EMail") << "Form2" << "EMail" << "" << QRect(104, 304, 353, 21);
    QTest::newRow("carnet Label1") << "Form2" << "Label1" << "Date" << QRect(64, 16, 23, 13);
    QTest::newRow("carnet Label2") << "Form2" << "Label2" << "Taux d'alcool " << QRect(24, 48, 66, 13);
    QTest::newRow("carnet Label3") << "Form2" << "Label3" << "Résultats" << QRect(32, 80, 44, 13);
    QTest::newRow("carnet Label4") << "Form2" << "Label4" << "Lieu" << QRect(64, 280, 20, 13);
    QTest::newRow("carnet Label5") << "Form2" << "Label5" << "Météo" << QRect(56, 312, 30, 13);
    QTest::newRow("carnet Quitter") << "Form2" << "Quitter" << "&Quitter" << QRect(16, 352, 185, 49);
    QTest::newRow("carnet Premier") << "Form2" << "Premier" << "<<" << QRect(216, 352, 49, 49);
    QTest::newRow("carnet Precedent") << "Form2" << "Precedent" << "<" << QRect(280, 352, 49, 49);
    QTest::newRow("carnet Suivant") << "Form2" << "Suivant" << ">" << QRect(344, 352, 49, 49);
    QTest::newRow("carnet Dernier") << "Form2" << "Dernier" << ">>" << QRect(408, 352, 49, 49);
    QTest::newRow("à propos Label1") << "Form3" << "Label1" << "Le Gravolin v1.0, carnet de pêche" << QRect(56, 24, 174, 13);
    QTest::newRow("à propos Label2") << "Form3" << "Label2" << "Pour noter chaque sortie" << QRect(64, 56, 154, 13);
    QTest::newRow("à propos Button1") << "Form3" << "Button1" << "OK !" << QRect(120, 96, 49, 25);
    QTest::newRow("à propos Label3") << "Form3" << "Label3" << "© Le Gravolin" << QRect(152, 136, 131, 13);
}

void TestApparence::controles()
{
    QFETCH(QString, fenetre);
    QFETCH(QString, nom);
    QFETCH(QString, texte);
    QFETCH(QRect, conception);

    QWidget *controle = Fenetre(fenetre)->findChild<QWidget *>(nom);
    QVERIFY(controle != nullptr);
    if (auto *etiquette = qobject_cast<QLabel *>(controle)) {
        QCOMPARE(etiquette->text(), texte);
        // Labels grow with their text from where they were designed, or
        // move left when there is no room on their right.
        QVERIFY(etiquette->width() >= conception.width());
        QCOMPARE(etiquette->y(), conception.y());
        QVERIFY(etiquette->x() <= conception.x());
    } else {
        if (auto *bouton = qobject_cast<QPushButton *>(controle))
            QCOMPARE(bouton->text(), texte);
        if (auto *memo = qobject_cast<TMemo *>(controle))
            QCOMPARE(memo->Texte(), texte);
        if (auto *edit = qobject_cast<TEdit *>(controle))
            QCOMPARE(edit->text(), texte);
        QCOMPARE(controle->geometry(), conception);
    }
}

void TestApparence::rienNEstRogne_data()
{
    QTest::addColumn<QString>("fenetre");
    QTest::newRow("accueil") << "Form1";
    QTest::newRow("carnet") << "Form2";
    QTest::newRow("à propos") << "Form3";
}

void TestApparence::rienNEstRogne()
{
    QFETCH(QString, fenetre);
    const TFenetre *f = Fenetre(fenetre);
    const auto controles = f->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *controle : controles) {
        const QByteArray nom = controle->objectName().toUtf8();
        QVERIFY2(f->rect().contains(controle->geometry()), nom);
        const QFontMetrics mesure(controle->font());
        if (auto *etiquette = qobject_cast<const QLabel *>(controle)) {
            QVERIFY2(mesure.horizontalAdvance(etiquette->text()) <= etiquette->width(), nom);
            QVERIFY2(mesure.height() <= etiquette->height(), nom);
            // A label touches no other control.
            for (const QWidget *autre : controles) {
                if (autre != controle)
                    QVERIFY2(!etiquette->geometry().intersects(autre->geometry()), nom + " / " + autre->objectName().toUtf8());
            }
        }
        if (auto *bouton = qobject_cast<const QPushButton *>(controle)) {
            // The caption with the style's own margins.
            QVERIFY2(bouton->sizeHint().height() <= bouton->height(), nom);
            QVERIFY2(mesure.horizontalAdvance(SansEsperluette(bouton->text())) + 8 <= bouton->width(), nom);
        }
        if (qobject_cast<const QLineEdit *>(controle) != nullptr)
            QVERIFY2(controle->sizeHint().height() <= controle->height() + 2, nom);
    }
}

void TestApparence::etiquettesNommentLeursChamps()
{
    const std::pair<QLabel *, QWidget *> paires[] = {{Form2->Label1, Form2->Nom},
                                                     {Form2->Label2, Form2->Prenom},
                                                     {Form2->Label3, Form2->Adresse},
                                                     {Form2->Label4, Form2->Telephone},
                                                     {Form2->Label5, Form2->EMail}};
    for (const auto &[etiquette, champ] : paires) {
        QCOMPARE(etiquette->buddy(), champ);
        // What a screen reader announces for the field.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(champ);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), etiquette->text().trimmed());
    }
}

void TestApparence::menusContextuelsEnFrancais()
{
    for (QWidget *champ : {static_cast<QWidget *>(Form2->Nom), static_cast<QWidget *>(Form2->Adresse)}) {
        const QStringList textes = TextesDuMenu(champ);
        QVERIFY2(textes.contains(QStringLiteral("Coller")), qPrintable(textes.join(", ")));
        QVERIFY2(textes.contains(QStringLiteral("Tout sélectionner")), qPrintable(textes.join(", ")));
        QVERIFY2(!textes.contains(QStringLiteral("Paste")), qPrintable(textes.join(", ")));
    }
}

void TestApparence::memoSansBarresRevientALaLigne()
{
    Form2->Adresse->Remplacer(QString(200, QLatin1Char('m')) + QStringLiteral("\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15"));
    QTest::qWait(50);
    QVERIFY(!Form2->Adresse->verticalScrollBar()->isVisible());
    QVERIFY(!Form2->Adresse->horizontalScrollBar()->isVisible());
    // The long first line wraps at the memo's width.
    const QTextLayout *premiere = Form2->Adresse->document()->firstBlock().layout();
    QVERIFY(premiere->lineCount() > 1);
}

GRAVOLIN_TESTS_FENETRES(TestApparence)

#include "TestApparence.moc"
