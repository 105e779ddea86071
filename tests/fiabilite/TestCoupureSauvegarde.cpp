// Kills a program at random moments while it saves the logbook over and
// over, and checks after every kill that the logbook on disk is whole.

#include "CarnetsConnus.h"
#include "SupportVueFiche.h"
#include "SupportOctets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <random>

class TestCoupureSauvegarde : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void chaqueCoupureLaisseUnCarnetEntier();

private:
    // Starts the saver on the logbook and waits until it is about to save.
    void Demarrer(QProcess &sauveur, const QStringList &arguments);
    QByteArray Suivant(const QByteArray &octets) const;
    void VerifierChargement(const QByteArray &octets);

    QTemporaryDir Dossier_;
    QString Chemin_;
    QByteArray Court_;
    QByteArray Long_;
};

namespace {

constexpr int NombreDeCoupures = 200;
constexpr std::uint32_t Graine = 20240611;
constexpr int SauvegardesEtalon = 40;
// Kills fall within this many saves' time after the start, so that they
// land at every point of a save, in the first one and in later ones; but
// never later than the cap, so that a slow disk does not slow the test.
constexpr qint64 EnSauvegardes = 10;
constexpr qint64 FenetreMaxUs = 50'000;
// Stops the test by itself even on a machine far slower than expected.
constexpr qint64 DureeMaxMs = 4 * 60 * 1000;

int CompterSauvegardes(const QByteArray &sortie)
{
    return static_cast<int>(sortie.count("s\n"));
}

}

void TestCoupureSauvegarde::initTestCase()
{
    QVERIFY(Dossier_.isValid());
    Chemin_ = Dossier_.filePath(QStringLiteral("peche.adr"));
    Court_ = CarnetsConnus::Octets(CarnetsConnus::Court());
    Long_ = CarnetsConnus::Octets(CarnetsConnus::Long());
    QCOMPARE(Court_.size(), 3 * TailleFiche);
    QCOMPARE(Long_.size(), 7 * TailleFiche);
}

void TestCoupureSauvegarde::Demarrer(QProcess &sauveur, const QStringList &arguments)
{
    sauveur.start(QStringLiteral(SAUVEUR_EN_BOUCLE), arguments);
    QVERIFY2(sauveur.waitForStarted(10'000), qPrintable(sauveur.errorString()));
    while (!sauveur.canReadLine())
        QVERIFY2(sauveur.waitForReadyRead(10'000), "the saver never got ready");
    QCOMPARE(sauveur.readLine(), QByteArray("pret\n"));
}

QByteArray TestCoupureSauvegarde::Suivant(const QByteArray &octets) const
{
    return octets == Court_ ? Long_ : Court_;
}

void TestCoupureSauvegarde::chaqueCoupureLaisseUnCarnetEntier()
{
    {
        QFile fichier(Chemin_);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        QCOMPARE(fichier.write(Court_), Court_.size());
    }

    // How long one load and save takes here.
    QProcess sauveur;
    sauveur.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Demarrer(sauveur, {Chemin_, QString::number(SauvegardesEtalon)});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(sauveur.waitForFinished(60'000));
    QCOMPARE(sauveur.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sauveur.exitCode(), 0);
    const QByteArray sortie = sauveur.readAllStandardOutput();
    QCOMPARE(CompterSauvegardes(sortie), SauvegardesEtalon);
    const qsizetype posDuree = sortie.indexOf("duree ");
    QVERIFY(posDuree >= 0);
    const qint64 periodeUs = std::max<qint64>(sortie.mid(posDuree + 6).trimmed().toLongLong() / SauvegardesEtalon, 50);
    QByteArray attendu = Court_; // an even number of saves brings it back
    QCOMPARE(QFile(Chemin_).size(), attendu.size());

    std::mt19937 hasard(Graine);
    const qint64 fenetreUs = std::min(EnSauvegardes * periodeUs, FenetreMaxUs);
    std::uniform_int_distribution<qint64> delai(0, fenetreUs);
    const QRegularExpression nomTemporaire(QStringLiteral(R"(^\.peche\.adr\.gravolin-[A-Za-z0-9]{6}$)"));
    // Files of the user's that look like leftovers and are not: never removed.
    const QStringList voisins{QStringLiteral("peche.adr.abc123"), QStringLiteral(".peche.adr.gravolin-abc12"),
                              QStringLiteral(".peche.adr.gravolin-abc1234"), QStringLiteral("peche.adr.gravolin-abc123"),
                              QStringLiteral(".peche.adr.tmp-abc123")};
    for (const QString &voisin : voisins)
        EcrireOctets(Dossier_.filePath(voisin), "a moi");
    QElapsedTimer duree;
    duree.start();
    int sansSauvegarde = 0;
    int sauvegardes = 0;
    int temporaires = 0;
    int temporairesMax = 0;
    for (int coupure = 1; coupure <= NombreDeCoupures; ++coupure) {
        QVERIFY2(duree.elapsed() < DureeMaxMs, "the kills take far too long");
        Demarrer(sauveur, {Chemin_});
        if (QTest::currentTestFailed())
            return;
        QThread::usleep(static_cast<unsigned long>(delai(hasard)));
        sauveur.kill();
        QVERIFY(sauveur.waitForFinished(10'000));
        QCOMPARE(sauveur.exitStatus(), QProcess::CrashExit);

        // Every save it reported is on disk; the one it was in may or may
        // not have replaced the file, but nothing in between exists.
        const int faites = CompterSauvegardes(sauveur.readAllStandardOutput());
        for (int i = 0; i < faites; ++i)
            attendu = Suivant(attendu);
        QFile fichier(Chemin_);
        QVERIFY2(fichier.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("kill %1: %2").arg(coupure).arg(fichier.errorString())));
        const QByteArray surDisque = fichier.readAll();
        fichier.close();
        QVERIFY2(surDisque == attendu || surDisque == Suivant(attendu),
                 qPrintable(QStringLiteral("kill %1 after %2 saves left %3 bytes that are not the expected logbook")
                                .arg(coupure).arg(faites).arg(surDisque.size())));
        attendu = surDisque;
        VerifierChargement(surDisque);
        if (QTest::currentTestFailed())
            return;

        // A killed save may leave its temporary file, never anything else.
        const QStringList autres = QDir(Dossier_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const int avant = temporaires;
        temporaires = 0;
        for (const QString &nom : autres) {
            if (nom == QLatin1String("peche.adr") || voisins.contains(nom))
                continue;
            QVERIFY2(nomTemporaire.match(nom).hasMatch(), qPrintable(nom));
            QFile reste(Dossier_.filePath(nom));
            QVERIFY(reste.open(QIODevice::ReadOnly));
            const QByteArray octetsReste = reste.readAll();
            QVERIFY2(octetsReste == Court_ || octetsReste == Long_, qPrintable(nom + QStringLiteral(" is not a whole logbook")));
            ++temporaires;
        }
        // Each save removes what the ones killed before it left.
        QVERIFY2(temporaires <= (faites > 0 ? 1 : avant + 1), "leftovers of earlier kills kept");
        temporairesMax = std::max(temporairesMax, temporaires);
        sansSauvegarde += faites == 0;
        sauvegardes += faites;
    }
    qInfo("%d kills survived in %lld ms (seed %u, one save every %lld us, kills within 0..%lld us);"
          " %d kills before the first save completed, %d saves completed in all; %d temporary files left (at most %d)",
          NombreDeCoupures, static_cast<long long>(duree.elapsed()), Graine, static_cast<long long>(periodeUs),
          static_cast<long long>(fenetreUs), sansSauvegarde, sauvegardes, temporaires, temporairesMax);

    // The next save runs as usual and removes what a killed one left, and
    // nothing else.
    Demarrer(sauveur, {Chemin_, QStringLiteral("1")});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(sauveur.waitForFinished(10'000));
    QCOMPARE(sauveur.exitCode(), 0);
    QFile fichier(Chemin_);
    QVERIFY(fichier.open(QIODevice::ReadOnly));
    QCOMPARE(fichier.readAll(), Suivant(attendu));
    QStringList apres = QDir(Dossier_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    apres.sort();
    QStringList restants = voisins + QStringList{QStringLiteral("peche.adr")};
    restants.sort();
    QCOMPARE(apres, restants);
    for (const QString &voisin : voisins)
        QCOMPARE(LireOctets(Dossier_.filePath(voisin)), QByteArray("a moi"));
}

void TestCoupureSauvegarde::VerifierChargement(const QByteArray &octets)
{
    TCarnetFactice carnet(Chemin_);
    carnet.Table.ChargerFiches();
    QCOMPARE(carnet.Table.NbFiches(), octets.size() / TailleFiche);
    QCOMPARE(carnet.Table.Courant(), 1);
    for (std::int32_t i = 1; i <= carnet.Table.NbFiches(); ++i) {
        const TFiche &fiche = carnet.Table.Fiche(i);
        QCOMPARE(QByteArrayView(reinterpret_cast<const char *>(&fiche), TailleFiche),
                 QByteArrayView(octets).sliced((i - 1) * TailleFiche, TailleFiche));
    }
    QCOMPARE(carnet.Vue.Nom.Texte(), QStringLiteral("01/06/2024"));
}

QTEST_GUILESS_MAIN(TestCoupureSauvegarde)
#include "TestCoupureSauvegarde.moc"
