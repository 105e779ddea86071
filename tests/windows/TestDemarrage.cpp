// The start-up refuses to run without the logbook's text codec: every text
// would be read and written as nothing. What can wait runs once the first
// window has been painted, or a moment later when none is.

#include "ApresPremierAffichage.h"
#include "Banc.h"
#include "BoiteMessage.h"
#include "TexteAnsi.h"

#include <QApplication>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

class TFenetreComptee : public QWidget {
public:
    int Peintures = 0;

protected:
    // Counts paints without drawing anything; the callback in apresLaPremierePeinture reads the
    // count.
    void paintEvent(QPaintEvent *) override { ++Peintures; }
};

// What fonction writes on standard error.
QByteArray ErreurStandard(const std::function<void()> &fonction)
{
    QTemporaryFile fichier;
    if (!fichier.open())
        return "(pas de fichier temporaire)";
    // Text already buffered must leave now, or it would land in the capture.
    std::fflush(stderr);
    // Keeps the real standard error open under another descriptor, so that it can be put back
    // afterwards.
    const int avant = ::dup(STDERR_FILENO);
    ::dup2(fichier.handle(), STDERR_FILENO);
    fonction();
    // Flushed while still redirected: text left in the buffer would go to the real standard error
    // and be missing from the result.
    std::fflush(stderr);
    ::dup2(avant, STDERR_FILENO);
    ::close(avant);
    // The redirected descriptor shares this file's offset, which the writes have moved to the end.
    fichier.seek(0);
    return fichier.readAll();
}

}

class TestDemarrage : public QObject {
    Q_OBJECT

private slots:
    void codageDisponible_data();
    void codageDisponible();
    void demarrageRefuseSansCodage();
    void apresLaPremierePeinture();
    void apresUnMomentSansFenetre();
};

void TestDemarrage::codageDisponible_data()
{
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<bool>("disponible");
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << true;
    QTest::newRow("autre casse") << QByteArray("Windows-1252") << true;
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << true;
    QTest::newRow("inconnu") << QByteArray("pas-un-codage") << false;
    QTest::newRow("vide") << QByteArray("") << false;
}

void TestDemarrage::codageDisponible()
{
    QFETCH(QByteArray, nom);
    QFETCH(bool, disponible);
    QCOMPARE(TexteAnsi::CodageDisponible(nom.constData()), disponible);
    // The logbook's own, on this machine's Qt.
    QVERIFY(TexteAnsi::CodageDisponible());
}

void TestDemarrage::demarrageRefuseSansCodage()
{
    TBoitesSimulees boites;
    // Starts at 0, so the 1 expected below can only come from Lancer.
    int code = 0;
    const QString erreur = QString::fromUtf8(ErreurStandard([&code] {
        code = Lancer(*qApp, TexteAnsi::CodageDisponible("pas-un-codage"));
    }));

    QCOMPARE(code, 1);
    QVERIFY2(erreur.contains(QStringLiteral("ne peut pas démarrer")), qPrintable(erreur));
    QVERIFY2(erreur.contains(QStringLiteral("windows-1252")), qPrintable(erreur));
    // One line in all: the box's text plus this single newline must equal the whole output.
    QCOMPARE(erreur.count(u'\n'), 1);
    QCOMPARE(boites.Demandees().size(), 1);
    const TBoiteDemandee &boite = boites.Demandees().front();
    QCOMPARE(boite.Icone, QMessageBox::Critical);
    QCOMPARE(boite.Texte + QLatin1Char('\n'), erreur);
    // No window was made, and none is left behind.
    QCOMPARE(Fenetre(QStringLiteral("Form1")), nullptr);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestDemarrage::apresLaPremierePeinture()
{
    TFenetreComptee fenetre;
    // -1 means the callback has not run; 0 would mean it ran before any paint.
    int peinturesAvant = -1;
    int fois = 0;
    ApresPremierAffichage([&] {
        peinturesAvant = fenetre.Peintures;
        ++fois;
    });
    fenetre.show();
    // show() alone must not run the callback; the events processed by the next line do.
    QCOMPARE(fois, 0);
    QTRY_COMPARE(fois, 1);
    QVERIFY(peinturesAvant >= 1);
    // Once only.
    fenetre.update();
    // Leaves time for the repaint, and for a delayed second call, to show up in fois.
    QTest::qWait(1200);
    QCOMPARE(fois, 1);
}

void TestDemarrage::apresUnMomentSansFenetre()
{
    int fois = 0;
    ApresPremierAffichage([&] { ++fois; });
    // Without a window the call must still wait: not yet at 100 ms, then within 3 seconds more.
    QTest::qWait(100);
    QCOMPARE(fois, 0);
    QTRY_COMPARE_WITH_TIMEOUT(fois, 1, 3000);
}

GRAVOLIN_TESTS_FENETRES(TestDemarrage)

#include "TestDemarrage.moc"
