// A file put in place stays its owner's: a save by another user (root
// through sudo) gives it back to them, with its mode, and what cannot be
// given back is refused before anything is replaced.

#include "EInOutError.h"
#include "FichierFiches.h"
#include "SauvegardesCarnet.h"
#include "SupportOctets.h"
#include "SupportRoot.h"
#include "SupportSansPrivileges.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<TFiche> Fiches(int nombre)
{
    return std::vector<TFiche>(static_cast<std::size_t>(nombre));
}

struct stat Etat(const QString &chemin)
{
    struct stat etat {};
    if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0)
        throw std::runtime_error("no such file");
    return etat;
}

}

class TestEcritureDurable : public QObject {
    Q_OBJECT

private slots:
    void enregistrementParRootRendAuProprietaire_data();
    void enregistrementParRootRendAuProprietaire();
    void proprietaireQuOnNePeutRendreRefuse();
};

void TestEcritureDurable::enregistrementParRootRendAuProprietaire_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("privé") << 0600;
    QTest::newRow("lisible par le groupe") << 0640;
}

void TestEcritureDurable::enregistrementParRootRendAuProprietaire()
{
    QFETCH(int, mode);
    GRAVOLIN_EXIGER_ROOT("a file of another user, saved by root");
    TDossierSansPrivileges dossier;
    QVERIFY(dossier.EstValide());
    const QString carnet = dossier.Chemin(QStringLiteral("peche.adr"));
    EcrireOctets(carnet, QByteArray(TailleFiche, 'a'));
    DonnerAuSansPrivileges(carnet);
    QCOMPARE(::chmod(QFile::encodeName(carnet).constData(), mode_t(mode)), 0);

    FichierFiches::Enregistrer(carnet, Fiches(2), {}, FichierFiches::ForcerRemplacement);
    QCOMPARE(QFileInfo(carnet).size(), 2 * TailleFiche);
    for (const QString &chemin : {carnet, SauvegardesCarnet::Dossier(carnet)}) {
        const struct stat etat = Etat(chemin);
        QCOMPARE(etat.st_uid, IdSansPrivileges);
        QCOMPARE(etat.st_gid, gid_t(IdSansPrivileges));
    }
    QCOMPARE(int(Etat(carnet).st_mode & 07777), mode);
    // The version kept belongs to the owner too, and they can read it.
    const QList<SauvegardesCarnet::TSauvegarde> sauvegardes = SauvegardesCarnet::Lister(carnet);
    QCOMPARE(sauvegardes.size(), 1);
    QCOMPARE(Etat(sauvegardes.first().Chemin).st_uid, IdSansPrivileges);
    const QString lecture = ExecuterSansPrivileges([&] {
        Exiger(LireOctets(carnet).size() == 2 * TailleFiche, QStringLiteral("the owner cannot read the logbook"));
        Exiger(LireOctets(sauvegardes.first().Chemin).size() == TailleFiche, QStringLiteral("nor its backup"));
    });
    QVERIFY2(lecture.isEmpty(), qPrintable(lecture));
}

// Without root, a file of another user in a folder one may write to can
// be replaced, but not given back: refused, nothing replaced, nothing left.
void TestEcritureDurable::proprietaireQuOnNePeutRendreRefuse()
{
    GRAVOLIN_EXIGER_ROOT("a file of another user than the one that saves");
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    QCOMPARE(::chmod(QFile::encodeName(dossier.path()).constData(), 0777), 0);
    const QString carnet = dossier.filePath(QStringLiteral("peche.adr"));
    EcrireOctets(carnet, QByteArray(TailleFiche, 'a'));
    QCOMPARE(::chmod(QFile::encodeName(carnet).constData(), 0666), 0);

    const QString raison = ExecuterSansPrivileges([&] {
        try {
            FichierFiches::Enregistrer(carnet, Fiches(2), {}, FichierFiches::ForcerRemplacement);
        } catch (const EInOutError &erreur) {
            Exiger(erreur.Issue().Genre == TIssue::ProprietaireNonRendu, erreur.Message());
            return;
        }
        Exiger(false, QStringLiteral("saved over another user's file"));
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    QCOMPARE(LireOctets(carnet), QByteArray(TailleFiche, 'a'));
    QCOMPARE(Etat(carnet).st_uid, uid_t(0));
    QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("peche.adr")});
}

QTEST_GUILESS_MAIN(TestEcritureDurable)
#include "TestEcritureDurable.moc"
