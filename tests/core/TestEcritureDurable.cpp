// A file put in place stays its owner's: a save by another user (root
// through sudo) gives it back to them, with its mode, and what cannot be
// given back is refused before anything is replaced.

#include "AppelsSysteme.h"
#include "EInOutError.h"
#include "EcritureDurable.h"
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
    void secondNomDuMemeFichierNeLaissePasLeNomCache();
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

// A version kept apart by a hard link may already have its name: the kept
// copy of the last replacement is the very backup the next one keeps. A
// rename between two names of one file does nothing and says it succeeded,
// which left the writer's hidden name behind for ever.
void TestEcritureDurable::secondNomDuMemeFichierNeLaissePasLeNomCache()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString sauvegarde = dossier.filePath(QStringLiteral("peche.adr.000001.adr"));
    const QString cible = dossier.filePath(QStringLiteral("peche.adr.avant-remplacement.adr"));
    EcrireOctets(sauvegarde, QByteArray(TailleFiche, 'v'));
    QCOMPARE(::link(QFile::encodeName(sauvegarde).constData(), QFile::encodeName(cible).constData()), 0);

    struct stat etat {};
    const AppelsSysteme::TDescripteur source =
        AppelsSysteme::OuvrirFichierOrdinaire(QFile::encodeName(sauvegarde), etat);
    QVERIFY(source.EstOuvert());
    {
        TEcritureDurable ecriture(cible);
        QVERIFY(ecriture.Lier(source.Fd()));
        QVERIFY(ecriture.Preparer().Reussie());
        QVERIFY(ecriture.Remplacer().Reussie());
    }
    QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("peche.adr.000001.adr"), QStringLiteral("peche.adr.avant-remplacement.adr")}));
    QCOMPARE(Etat(cible).st_ino, Etat(sauvegarde).st_ino);
}

QTEST_GUILESS_MAIN(TestEcritureDurable)
#include "TestEcritureDurable.moc"
