// Large text on a small screen (run on a 1366 × 768 screen at 192 dpi, and
// with Qt scaling everything 2 times, see CMakeLists.txt): every window and
// every one of its controls stays on the screen's free area, the text still
// fits its controls, and each window can still be made larger.

#include "Apparence.h"
#include "Banc.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

class TestPetitEcran : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void toutTientSurLEcran_data();
    void toutTientSurLEcran();
    void agrandieSansRienRogner_data();
    void agrandieSansRienRogner();

private:
    std::unique_ptr<TBanc> Banc_;
};

namespace {

void Fenetres()
{
    QTest::addColumn<QString>("nom");
    QTest::newRow("accueil") << "Form1";
    QTest::newRow("carnet") << "Form2";
    QTest::newRow("à propos") << "Form3";
}

// The window shown as the program shows it.
TFenetre *Montree(const QString &nom)
{
    TFenetre *fenetre = Fenetre(nom);
    fenetre->show();
    return QTest::qWaitForWindowExposed(fenetre) ? fenetre : nullptr;
}

}

void TestPetitEcran::init()
{
    Banc_ = std::make_unique<TBanc>();
    Banc_->Demarrer();
}

void TestPetitEcran::cleanup()
{
    Banc_.reset();
}

void TestPetitEcran::toutTientSurLEcran_data()
{
    Fenetres();
}

void TestPetitEcran::toutTientSurLEcran()
{
    QFETCH(QString, nom);
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    // The run really has a screen too small for the logbook window (442
    // design pixels high, frame included) at the text's full scale.
    QVERIFY2(442 * Apparence::Echelle() > libre.height(),
             qPrintable(QStringLiteral("%1×%2").arg(libre.width()).arg(libre.height())));
    TFenetre *fenetre = Montree(nom);
    QVERIFY(fenetre != nullptr);

    QVERIFY2(libre.contains(fenetre->frameGeometry()),
             qPrintable(QStringLiteral("%1 in %2").arg(QVariant(fenetre->frameGeometry()).toString(),
                                                       QVariant(libre).toString())));
    QCOMPARE(fenetre->minimumSize(), fenetre->size());
    for (const QWidget *controle : fenetre->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QByteArray quoi = nom.toUtf8() + '.' + controle->objectName().toUtf8();
        const QRect surEcran(controle->mapToGlobal(QPoint(0, 0)), controle->size());
        QVERIFY2(libre.contains(surEcran), quoi);
        // Shrunk with the window, the text still fits.
        const QFontMetrics mesure(controle->font());
        if (auto *etiquette = qobject_cast<const QLabel *>(controle))
            QVERIFY2(mesure.horizontalAdvance(etiquette->text()) <= etiquette->width(), quoi);
        if (auto *bouton = qobject_cast<const QPushButton *>(controle)) {
            QVERIFY2(mesure.horizontalAdvance(bouton->text().remove(QLatin1Char('&'))) < bouton->width(), quoi);
            QVERIFY2(mesure.height() < bouton->height(), quoi);
        }
    }
}

void TestPetitEcran::agrandieSansRienRogner_data()
{
    Fenetres();
}

void TestPetitEcran::agrandieSansRienRogner()
{
    QFETCH(QString, nom);
    TFenetre *fenetre = Montree(nom);
    QVERIFY(fenetre != nullptr);
    const QSize concue = fenetre->size();
    QHash<QString, QRect> places;
    for (const QWidget *controle : fenetre->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        places.insert(controle->objectName(), controle->geometry());

    fenetre->windowHandle()->resize(concue + QSize(40, 30));
    QTRY_COMPARE(fenetre->size(), concue + QSize(40, 30));
    // The logbook window's fields take the room (TestApparence); every
    // other control is as it was.
    for (const QWidget *controle : fenetre->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect avant = places.value(controle->objectName());
        QVERIFY2(fenetre->rect().contains(controle->geometry()), qPrintable(controle->objectName()));
        if (nom == QLatin1String("Form2"))
            QVERIFY(controle->width() >= avant.width() && controle->height() >= avant.height());
        else
            QCOMPARE(controle->geometry(), avant);
    }
    // Never smaller than designed.
    fenetre->resize(concue / 2);
    QCOMPARE(fenetre->size(), concue);
    QCOMPARE(fenetre->minimumSize(), concue);
}

GRAVOLIN_TESTS_FENETRES(TestPetitEcran)

#include "TestPetitEcran.moc"
