// What the windows look like at 1×, 1.5× and 2× the design's font size
// (screens of 96, 144 and 192 dpi, one run each, see CMakeLists.txt) and
// when Qt scales everything: the designed background colours, nothing cut
// off or overlapping, labels that name their fields, French menus.

#include "Apparence.h"
#include "Banc.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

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

// How many pixels one design pixel takes in this run, as "dpi/96" in
// ECHELLE_ATTENDUE (1 when unset, also when Qt itself scales everything).
double EchelleDemandee()
{
    const QStringList dpi = qEnvironmentVariable("ECHELLE_ATTENDUE", QStringLiteral("96/96")).split(QLatin1Char('/'));
    return dpi.value(0).toDouble() / dpi.value(1).toDouble();
}

}

class TestApparence : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void echelle();
    void couleurDeFond();
    void rienNEstRogne();
    void aucunControleNEnChevaucheUnAutre();
    void etiquettesNommentLeursChamps();
    void menusContextuelsEnFrancais();
    void memoSansBarresRevientALaLigne();
    void carnetDessineEtAgrandi_data();
    void carnetDessineEtAgrandi();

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

// The run really has the font size it asked for: otherwise the checks below
// would all measure 1×.
void TestApparence::echelle()
{
    QCOMPARE(Apparence::Echelle(), EchelleDemandee());
    // 8 points, in pixels of this screen.
    QCOMPARE(QFontInfo(Form2->Nom->font()).pixelSize(), qRound(8 * 96 * EchelleDemandee() / 72));
}

void TestApparence::couleurDeFond()
{
    const std::pair<const char *, QColor> fonds[] = {
        {"Form1", QColor(192, 220, 192)}, // clMoneyGreen
        {"Form2", QColor(166, 202, 240)}, // clSkyBlue
        {"Form3", QColor(255, 251, 240)}, // clCream
    };
    for (const auto &[fenetre, fond] : fonds) {
        TFenetre *f = Fenetre(QLatin1String(fenetre));
        // What is drawn, where no control stands: the window's top-left corner.
        const QImage image = f->grab().toImage();
        QCOMPARE(image.pixelColor(1, 1), fond);
        QCOMPARE(image.pixelColor(1, image.height() - 2), fond);
    }
}

void TestApparence::rienNEstRogne()
{
    for (const char *nomFenetre : {"Form1", "Form2", "Form3"}) {
        const TFenetre *f = Fenetre(QLatin1String(nomFenetre));
        for (const QWidget *controle : f->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const QByteArray nom = QByteArray(nomFenetre) + '.' + controle->objectName().toUtf8();
            QVERIFY2(f->rect().contains(controle->geometry()), nom);
            const QFontMetrics mesure(controle->font());
            if (auto *etiquette = qobject_cast<const QLabel *>(controle)) {
                QVERIFY2(mesure.horizontalAdvance(etiquette->text()) <= etiquette->width(), nom);
                QVERIFY2(mesure.height() <= etiquette->height(), nom);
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
}

void TestApparence::aucunControleNEnChevaucheUnAutre()
{
    for (const char *nomFenetre : {"Form1", "Form2", "Form3"}) {
        const auto controles =
            Fenetre(QLatin1String(nomFenetre))->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < controles.size(); ++i) {
            for (qsizetype j = i + 1; j < controles.size(); ++j)
                QVERIFY2(!controles[i]->geometry().intersects(controles[j]->geometry()),
                         qPrintable(QStringLiteral("%1: %2 / %3")
                                        .arg(QLatin1String(nomFenetre), controles[i]->objectName(),
                                             controles[j]->objectName())));
        }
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
    // The long first line wraps at the memo's width, once laid out.
    QTRY_VERIFY(Form2->Adresse->document()->firstBlock().layout()->lineCount() > 1);
    QVERIFY(!Form2->Adresse->verticalScrollBar()->isVisible());
    QVERIFY(!Form2->Adresse->horizontalScrollBar()->isVisible());
}

// Each control of the logbook window where it was drawn, and how it
// follows the window enlarged by half: the fields take the width,
// « Résultats » the height, and what is below it keeps its distance to the
// bottom edge; labels and buttons keep their size.
void TestApparence::carnetDessineEtAgrandi_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QRect>("dessin");
    QTest::addColumn<bool>("elargi");
    QTest::addColumn<bool>("allonge");
    QTest::addColumn<bool>("descend");
    const auto ligne = [](const char *nom, QRect dessin, bool elargi, bool allonge, bool descend) {
        QTest::newRow(nom) << QString::fromLatin1(nom) << dessin << elargi << allonge << descend;
    };
    ligne("Nom", QRect(104, 8, 353, 21), true, false, false);
    ligne("Prenom", QRect(104, 40, 353, 21), true, false, false);
    ligne("Adresse", QRect(104, 72, 353, 185), true, true, false);
    ligne("Telephone", QRect(104, 272, 353, 21), true, false, true);
    ligne("EMail", QRect(104, 304, 353, 21), true, false, true);
    ligne("Label1", QRect(64, 16, 23, 13), false, false, false);
    ligne("Label2", QRect(24, 48, 66, 13), false, false, false);
    ligne("Label3", QRect(32, 80, 44, 13), false, false, false);
    ligne("Label4", QRect(64, 280, 20, 13), false, false, true);
    ligne("Label5", QRect(56, 312, 30, 13), false, false, true);
    ligne("Quitter", QRect(16, 352, 185, 49), false, false, true);
    ligne("Premier", QRect(216, 352, 49, 49), false, false, true);
    ligne("Precedent", QRect(280, 352, 49, 49), false, false, true);
    ligne("Suivant", QRect(344, 352, 49, 49), false, false, true);
    ligne("Dernier", QRect(408, 352, 49, 49), false, false, true);
}

void TestApparence::carnetDessineEtAgrandi()
{
    QFETCH(QString, nom);
    QFETCH(QRect, dessin);
    QFETCH(bool, elargi);
    QFETCH(bool, allonge);
    QFETCH(bool, descend);
    const QWidget *controle = Form2->findChild<QWidget *>(nom);
    QVERIFY(controle != nullptr);
    const auto pixels = [](int conception) { return qRound(conception * EchelleDemandee()); };
    const QRect place(pixels(dessin.x()), pixels(dessin.y()), pixels(dessin.width()), pixels(dessin.height()));
    const QSize concue = Form2->size();
    QCOMPARE(concue, QSize(pixels(480), pixels(415)));
    QCOMPARE(Form2->minimumSize(), concue);
    // Labels grow to their text from their drawn corner.
    const QRect avant = controle->geometry();
    if (qobject_cast<const QLabel *>(controle) != nullptr) {
        QCOMPARE(avant.topLeft(), place.topLeft());
        QVERIFY(avant.width() >= place.width() && avant.height() >= place.height());
    } else {
        QCOMPARE(avant, place);
    }

    const QSize agrandie = concue * 3 / 2;
    Form2->windowHandle()->resize(agrandie);
    QTRY_COMPARE(Form2->size(), agrandie);
    const QSize ecart = agrandie - concue;
    const QRect apres = controle->geometry();
    QCOMPARE(apres.x(), avant.x());
    QCOMPARE(apres.width(), avant.width() + (elargi ? ecart.width() : 0));
    QCOMPARE(apres.height(), avant.height() + (allonge ? ecart.height() : 0));
    QCOMPARE(apres.y(), avant.y() + (descend ? ecart.height() : 0));

    // Back to its drawn size, the window is as drawn again.
    Form2->windowHandle()->resize(concue);
    QTRY_COMPARE(Form2->size(), concue);
    QCOMPARE(controle->geometry(), avant);
}

GRAVOLIN_TESTS_FENETRES(TestApparence)

#include "TestApparence.moc"
