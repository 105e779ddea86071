// Paths that are not a plain logbook: a FIFO, a socket, a device, a folder,
// a link to a drive that is not mounted, and data and state folders given
// as relative paths. None may block the program, and none may become an
// empty logbook that a save then writes somewhere unexpected.

#include "CheminFichier.h"
#include "EInOutError.h"
#include "FichierFiches.h"
#include "SupportOctets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

enum class Sorte { Fifo, FifoAvecEcrivain, Socket, Peripherique, Dossier };

// The load of chemin, run on a thread that the test does not wait for
// beyond a few seconds: a load that blocks fails the test instead of
// hanging it (the thread is then left behind, stuck, and the test ends).
QString ChargerSansAttendre(const QString &chemin)
{
    auto resultat = std::make_shared<std::promise<QString>>();
    std::future<QString> futur = resultat->get_future();
    std::thread([resultat, chemin] {
        try {
            FichierFiches::Charger(chemin);
            resultat->set_value(QString());
        } catch (const EInOutError &erreur) {
            resultat->set_value(erreur.Message());
        }
    }).detach();
    if (futur.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return QStringLiteral("the load is still blocked after 5 s");
    return futur.get();
}

}

class TestCheminsSpeciaux : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cheminQuiNEstPasUnFichier_data();
    void cheminQuiNEstPasUnFichier();
    void lienCasse_data();
    void lienCasse();
    void lienVersUnCarnetAbsentQuiPeutEtreCree();
    void donneesRelativesIgnorees_data();
    void donneesRelativesIgnorees();

private:
    std::unique_ptr<QTemporaryDir> Dossier_;
};

void TestCheminsSpeciaux::init()
{
    Dossier_ = std::make_unique<QTemporaryDir>();
    QVERIFY(Dossier_->isValid());
}

void TestCheminsSpeciaux::cheminQuiNEstPasUnFichier_data()
{
    QTest::addColumn<Sorte>("sorte");
    QTest::newRow("FIFO sans écrivain") << Sorte::Fifo;
    QTest::newRow("FIFO qu'un programme tient ouverte") << Sorte::FifoAvecEcrivain;
    QTest::newRow("socket") << Sorte::Socket;
    QTest::newRow("périphérique") << Sorte::Peripherique;
    QTest::newRow("dossier") << Sorte::Dossier;
}

void TestCheminsSpeciaux::cheminQuiNEstPasUnFichier()
{
    QFETCH(Sorte, sorte);
    QString chemin = Dossier_->filePath(QStringLiteral("peche.adr"));
    QFile ecrivain;
    int socketEcoute = -1;
    switch (sorte) {
    case Sorte::Fifo:
    case Sorte::FifoAvecEcrivain:
        QVERIFY(::mkfifo(QFile::encodeName(chemin).constData(), 0644) == 0);
        if (sorte == Sorte::FifoAvecEcrivain) {
            // A writer that never writes: a plain read would wait for it.
            const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QVERIFY(ecrivain.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        }
        break;
    case Sorte::Socket:
    {
        socketEcoute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(socketEcoute >= 0);
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        const QByteArray nom = QFile::encodeName(chemin);
        QVERIFY(std::size_t(nom.size()) < sizeof adresse.sun_path);
        std::copy(nom.begin(), nom.end(), adresse.sun_path);
        QVERIFY(::bind(socketEcoute, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) == 0);
        QVERIFY(::listen(socketEcoute, 1) == 0);
        break;
    }
    case Sorte::Peripherique:
        chemin = QStringLiteral("/dev/zero"); // a read would never end
        break;
    case Sorte::Dossier:
        QVERIFY(QDir().mkpath(chemin));
        break;
    }
    QCOMPARE(ChargerSansAttendre(chemin), QStringLiteral("File access denied"));
    if (socketEcoute >= 0)
        ::close(socketEcoute);
    ecrivain.close();
    QCOMPARE(DescripteursOuvertsSur(chemin), 0);
}

void TestCheminsSpeciaux::lienCasse_data()
{
    QTest::addColumn<QString>("cible");
    QTest::addColumn<QString>("lien");
    QTest::addColumn<QString>("chemin");
    // A logbook on a USB drive: the link points into its empty mount point.
    QTest::newRow("lien vers le fichier") << "cle/peche.adr" << "donnees/peche.adr" << "donnees/peche.adr";
    QTest::newRow("lien vers le dossier") << "cle/gravolin" << "donnees/gravolin" << "donnees/gravolin/peche.adr";
    QTest::newRow("lien vers un lien cassé") << "autre-lien" << "donnees/peche.adr" << "donnees/peche.adr";
}

void TestCheminsSpeciaux::lienCasse()
{
    QFETCH(QString, cible);
    QFETCH(QString, lien);
    QFETCH(QString, chemin);
    QVERIFY(QDir(Dossier_->path()).mkpath(QStringLiteral("cle")));
    QVERIFY(QDir(Dossier_->path()).mkpath(QStringLiteral("donnees")));
    QVERIFY(QFile::link(Dossier_->filePath(cible), Dossier_->filePath(lien)));
    QFile::link(Dossier_->filePath(QStringLiteral("nulle-part")), Dossier_->filePath(QStringLiteral("autre-lien")));
    chemin = Dossier_->filePath(chemin);

    QCOMPARE(ChargerSansAttendre(chemin), QStringLiteral("File not found"));
    // Even told to replace, the save never creates a logbook that the
    // drive, once mounted, would hide.
    const std::vector<TFiche> fiches(1);
    QCOMPARE(MessageErreur([&] { FichierFiches::Enregistrer(chemin, fiches, {}, FichierFiches::ForcerRemplacement); }),
             QStringLiteral("File not found"));
    QCOMPARE(MessageErreur([&] { FichierFiches::Enregistrer(chemin, fiches, {}, FichierFiches::TEmpreinte{}); }),
             QStringLiteral("File not found"));
    QCOMPARE(QDir(Dossier_->filePath(QStringLiteral("cle"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestCheminsSpeciaux::lienVersUnCarnetAbsentQuiPeutEtreCree()
{
    // The link's target is missing but its folder is there: the drive is
    // mounted, the logbook not yet made. Still a link to nothing, so still
    // refused: the program cannot tell it from an empty mount point.
    QVERIFY(QDir(Dossier_->path()).mkpath(QStringLiteral("documents")));
    const QString chemin = Dossier_->filePath(QStringLiteral("peche.adr"));
    QVERIFY(QFile::link(Dossier_->filePath(QStringLiteral("documents/carnet.adr")), chemin));
    QCOMPARE(ChargerSansAttendre(chemin), QStringLiteral("File not found"));
    // Without a link, a missing file is an empty logbook.
    const QString simple = Dossier_->filePath(QStringLiteral("documents/autre.adr"));
    const FichierFiches::TCarnetLu lu = FichierFiches::Charger(simple);
    QVERIFY(lu.Empreinte.Absent);
    QVERIFY(lu.Fiches.empty());
}

void TestCheminsSpeciaux::donneesRelativesIgnorees_data()
{
    QTest::addColumn<QByteArray>("valeur");
    QTest::newRow("entre guillemets, avec ~") << QByteArray("~/.local/share");
    QTest::newRow("relatif") << QByteArray("donnees");
    QTest::newRow("vide") << QByteArray("");
}

void TestCheminsSpeciaux::donneesRelativesIgnorees()
{
    QFETCH(QByteArray, valeur);
    const QByteArray maison = qgetenv("HOME");
    const QByteArray donnees = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(Dossier_->path()));
    qputenv("XDG_DATA_HOME", valeur);
    const QString chemin = CheminFichier();
    qputenv("HOME", maison);
    qputenv("XDG_DATA_HOME", donnees);
    QCOMPARE(chemin, Dossier_->path() + QStringLiteral("/.local/share/gravolin/peche.adr"));
}

QTEST_GUILESS_MAIN(TestCheminsSpeciaux)
#include "TestCheminsSpeciaux.moc"
