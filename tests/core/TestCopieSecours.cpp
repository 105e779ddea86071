// The recovery copy, written when the logbook cannot be saved: the whole
// table byte for byte, in the state folder or else the temporary folder,
// never over another file, and never an exception.

#include "FichierFiches.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

std::vector<TFiche> Table(int nombre)
{
    std::vector<TFiche> fiches(static_cast<std::size_t>(nombre));
    for (std::size_t i = 0; i < fiches.size(); ++i) {
        // Every byte of a slot, tails included, is the user's.
        auto *octets = reinterpret_cast<std::uint8_t *>(&fiches[i]);
        for (std::size_t j = 0; j < sizeof(TFiche); ++j)
            octets[j] = static_cast<std::uint8_t>((i * 31 + j * 7) & 0xff);
    }
    return fiches;
}

QByteArray Octets(const std::vector<TFiche> &fiches)
{
    return QByteArray(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size() * sizeof(TFiche)));
}

// Sets the variables for one test and puts them back after it.
class Environnement {
public:
    Environnement(const QByteArray &nom, const QByteArray &valeur) : Nom_(nom), Avant_(qgetenv(nom)), Existait_(qEnvironmentVariableIsSet(nom))
    {
        qputenv(nom, valeur);
    }
    ~Environnement()
    {
        if (Existait_)
            qputenv(Nom_, Avant_);
        else
            qunsetenv(Nom_);
    }

private:
    QByteArray Nom_;
    QByteArray Avant_;
    bool Existait_;
};

enum class Lieu { Etat, Temporaire, Aucun };

}

class TestCopieSecours : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ouVaLaCopie_data();
    void ouVaLaCopie();
    void jamaisParDessusUneAutre();

private:
    std::unique_ptr<TDossierSansPrivileges> Dossier_;
};

void TestCopieSecours::init()
{
    Dossier_ = std::make_unique<TDossierSansPrivileges>();
    QVERIFY(Dossier_->EstValide());
}

void TestCopieSecours::cleanup()
{
    // Closed folders would outlive the temporary folder when not run as root.
    for (const QString &ferme : {QStringLiteral("ferme"), QStringLiteral("ferme/tmp"), QStringLiteral("ferme/maison")})
        QFile::setPermissions(Dossier_->Chemin(ferme), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestCopieSecours::ouVaLaCopie_data()
{
    // Folders as the unprivileged user finds them: "libre" is its own,
    // "ferme" belongs to someone else, "fichier" is a file.
    QTest::addColumn<QString>("etat");
    QTest::addColumn<QString>("temporaire");
    QTest::addColumn<Lieu>("lieu");
    QTest::addColumn<QString>("dossierAttendu");
    QTest::newRow("dossier d'état") << "libre/etat" << "libre/tmp" << Lieu::Etat << "libre/etat/gravolin/secours";
    QTest::newRow("XDG_STATE_HOME absent: ~/.local/state") << "" << "libre/tmp" << Lieu::Etat
                                                           << "maison/.local/state/gravolin/secours";
    QTest::newRow("XDG_STATE_HOME relatif: ignoré") << "etat-relatif" << "libre/tmp" << Lieu::Etat
                                                    << "maison/.local/state/gravolin/secours";
    QTest::newRow("dossier d'état fermé: dossier temporaire") << "ferme/etat" << "libre/tmp" << Lieu::Temporaire << "libre/tmp";
    QTest::newRow("dossier d'état pris par un fichier") << "fichier/etat" << "libre/tmp" << Lieu::Temporaire << "libre/tmp";
    QTest::newRow("les deux fermés") << "ferme/etat" << "ferme/tmp" << Lieu::Aucun << "";
    QTest::newRow("maison fermée, temporaire pris par un fichier") << "" << "fichier" << Lieu::Aucun << "";
}

void TestCopieSecours::ouVaLaCopie()
{
    QFETCH(QString, etat);
    QFETCH(QString, temporaire);
    QFETCH(Lieu, lieu);
    QFETCH(QString, dossierAttendu);
    const QDir racine(Dossier_->Chemin());
    QVERIFY(racine.mkpath(QStringLiteral("libre")) && racine.mkpath(QStringLiteral("ferme")));
    EcrireOctets(racine.filePath(QStringLiteral("fichier")), "pas un dossier");
    // The temporary folder exists, as on any system (Qt ignores one that does not).
    QVERIFY(racine.mkpath(QStringLiteral("libre/tmp")) && racine.mkpath(QStringLiteral("ferme/tmp")));
    DonnerAuSansPrivileges(racine.filePath(QStringLiteral("libre")));
    DonnerAuSansPrivileges(racine.filePath(QStringLiteral("libre/tmp")));
    const bool maisonFermee = lieu == Lieu::Aucun;
    const QString maison = racine.filePath(maisonFermee ? QStringLiteral("ferme/maison") : QStringLiteral("maison"));
    QVERIFY(racine.mkpath(maison));
    if (!maisonFermee)
        DonnerAuSansPrivileges(maison);
    for (const QString &ferme : {QStringLiteral("ferme"), QStringLiteral("ferme/tmp")})
        QVERIFY(QFile::setPermissions(racine.filePath(ferme), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(maison, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                                              | (maisonFermee ? QFile::Permissions() : QFile::WriteOwner)));
    const Environnement variableMaison("HOME", QFile::encodeName(maison));
    const Environnement variableEtat("XDG_STATE_HOME", etat.isEmpty() || !etat.contains(QLatin1Char('/'))
                                                           ? QFile::encodeName(etat)
                                                           : QFile::encodeName(racine.filePath(etat)));
    const Environnement variableTemporaire("TMPDIR", QFile::encodeName(racine.filePath(temporaire)));
    const std::vector<TFiche> fiches = Table(5);
    const QString attendu = dossierAttendu.isEmpty() ? QString() : racine.filePath(dossierAttendu);
    const QString raison = ExecuterSansPrivileges([&] {
        const QString chemin = FichierFiches::EcrireSecours(fiches);
        Exiger(QFileInfo(chemin).path() == attendu, QStringLiteral("written to \"%1\"").arg(chemin));
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    if (lieu == Lieu::Aucun)
        return;
    const QStringList trouves = QDir(attendu).entryList({QStringLiteral("*.adr")}, QDir::Files);
    QCOMPARE(trouves.size(), 1);
    const QString radical = lieu == Lieu::Etat ? QStringLiteral("peche") : QStringLiteral("gravolin-secours-peche");
    QVERIFY2(QRegularExpression(QStringLiteral("^%1-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.adr$").arg(radical)).match(trouves.first()).hasMatch(),
             qPrintable(trouves.first()));
    const QString copie = QDir(attendu).filePath(trouves.first());
    QCOMPARE(LireOctets(copie), Octets(fiches));
    QCOMPARE(QFile::permissions(copie) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

void TestCopieSecours::jamaisParDessusUneAutre()
{
    const Environnement variableEtat("XDG_STATE_HOME", QFile::encodeName(Dossier_->Chemin()));
    QStringList chemins;
    for (int n = 1; n <= 3; ++n)
        chemins << FichierFiches::EcrireSecours(Table(n));
    chemins.removeDuplicates();
    QCOMPARE(chemins.size(), 3);
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(LireOctets(chemins[n - 1]), Octets(Table(n)));
    // An empty table still leaves a copy the user is told about.
    const QString vide = FichierFiches::EcrireSecours({});
    QVERIFY(!vide.isEmpty());
    QCOMPARE(LireOctets(vide), QByteArray());
}

QTEST_GUILESS_MAIN(TestCopieSecours)
#include "TestCopieSecours.moc"
