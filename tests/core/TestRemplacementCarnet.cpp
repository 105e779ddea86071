// The save replaces only the logbook it loaded, and keeps every version it
// replaces in sauvegardes/: with hard links, by copy where links fail, and
// never at the cost of the save itself.

#include "ECarnetModifie.h"
#include "EInOutError.h"
#include "FichierFiches.h"
#include "SauvegardesCarnet.h"
#include "SupportDisqueMemoire.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using FichierFiches::TEmpreinte;

namespace {

// A logbook of nombre entries whose first field says which version it is.
std::vector<TFiche> Version(int version, int nombre = 2)
{
    std::vector<TFiche> fiches(static_cast<std::size_t>(nombre));
    const QByteArray texte = "version " + QByteArray::number(version);
    for (TFiche &fiche : fiches) {
        fiche.Nom.Octets[0] = static_cast<std::uint8_t>(texte.size());
        std::copy(texte.begin(), texte.end(), fiche.Nom.Octets.begin() + 1);
    }
    return fiches;
}

QByteArray Octets(const std::vector<TFiche> &fiches)
{
    return QByteArray(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size() * sizeof(TFiche)));
}

// The backups of a logbook, oldest first, as their content.
QList<QByteArray> Sauvegardes(const QString &carnet)
{
    QDir dossier(SauvegardesCarnet::Dossier(carnet));
    const QRegularExpression modele(QStringLiteral(R"(^(\d{4}-\d\d-\d\d-\d{6})(?:-(\d+))?$)"));
    QList<std::pair<std::pair<QString, int>, QString>> noms;
    for (const QString &nom : dossier.entryList(QDir::Files | QDir::Hidden)) {
        const QString radical = QFileInfo(carnet).completeBaseName() + QLatin1Char('-');
        if (!nom.startsWith(radical) || !nom.endsWith(QStringLiteral(".adr")))
            continue;
        const auto trouve = modele.match(nom.mid(radical.size()).chopped(4));
        if (!trouve.hasMatch())
            continue;
        noms.push_back({{trouve.captured(1), trouve.captured(2).isEmpty() ? 1 : trouve.captured(2).toInt()}, nom});
    }
    std::sort(noms.begin(), noms.end());
    QList<QByteArray> contenus;
    for (const auto &nom : noms)
        contenus.push_back(LireOctets(dossier.filePath(nom.second)));
    return contenus;
}

QString ErreurDe(const std::function<void()> &code)
{
    try {
        code();
    } catch (const ECarnetModifie &) {
        return QStringLiteral("ECarnetModifie");
    } catch (const EInOutError &erreur) {
        return erreur.Message();
    }
    return {};
}

enum class Changement { Aucun, RemplaceParRenommage, ReecritMemeTaille, ReecritPlusLong, Supprime, CreeApresAbsence, Touche };

}

class TestRemplacementCarnet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void changementDepuisLeChargement_data();
    void changementDepuisLeChargement();
    void empreinteRendueSertALaSuivante();
    void onzeEnregistrementsDixSauvegardes();
    void sauvegardeParLienSansCopie();
    void sauvegardeACoteDuVraiFichier();
    void sauvegardeParCopieQuandLeLienEchoue();
    void sauvegardeImpossibleNeBloquePas_data();
    void sauvegardeImpossibleNeBloquePas();

private:
    std::unique_ptr<QTemporaryDir> Dossier_;
    QString Chemin_;
};

void TestRemplacementCarnet::init()
{
    Dossier_ = std::make_unique<QTemporaryDir>();
    QVERIFY(Dossier_->isValid());
    Chemin_ = Dossier_->filePath(QStringLiteral("peche.adr"));
}

void TestRemplacementCarnet::changementDepuisLeChargement_data()
{
    QTest::addColumn<Changement>("changement");
    QTest::newRow("rien") << Changement::Aucun;
    QTest::newRow("remplacé par renommage") << Changement::RemplaceParRenommage;
    QTest::newRow("réécrit sur place, même taille") << Changement::ReecritMemeTaille;
    QTest::newRow("réécrit sur place, plus long") << Changement::ReecritPlusLong;
    QTest::newRow("supprimé") << Changement::Supprime;
    QTest::newRow("créé après un chargement sans fichier") << Changement::CreeApresAbsence;
    QTest::newRow("date changée seulement") << Changement::Touche;
}

void TestRemplacementCarnet::changementDepuisLeChargement()
{
    QFETCH(Changement, changement);
    if (changement != Changement::CreeApresAbsence)
        EcrireOctets(Chemin_, Octets(Version(1)));
    const FichierFiches::TCarnetLu lu = FichierFiches::Charger(Chemin_);
    QCOMPARE(lu.Empreinte.Absent, changement == Changement::CreeApresAbsence);

    // What the other program leaves: another logbook of the same size, so
    // that only the identity tells.
    QByteArray autre = Octets(Version(2));
    switch (changement) {
    case Changement::Aucun:
        autre = Octets(Version(1));
        break;
    case Changement::RemplaceParRenommage: {
        QSaveFile remplacant(Chemin_);
        QVERIFY(remplacant.open(QIODevice::WriteOnly));
        remplacant.write(autre);
        QVERIFY(remplacant.commit());
        break;
    }
    case Changement::ReecritMemeTaille:
    case Changement::CreeApresAbsence:
        EcrireOctets(Chemin_, autre);
        break;
    case Changement::ReecritPlusLong:
        autre = Octets(Version(2, 3));
        EcrireOctets(Chemin_, autre);
        break;
    case Changement::Supprime:
        QVERIFY(QFile::remove(Chemin_));
        autre.clear();
        break;
    case Changement::Touche: {
        // Same bytes, same inode; only a sync client's time stamp moved.
        autre = Octets(Version(1));
        const timespec temps[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(Chemin_).constData(), temps, 0) == 0);
        break;
    }
    }

    const auto nouvelle = Version(3);
    const QString erreur = ErreurDe([&] { FichierFiches::Enregistrer(Chemin_, nouvelle, lu.Empreinte); });
    if (changement == Changement::Aucun) {
        QCOMPARE(erreur, QString());
        QCOMPARE(LireOctets(Chemin_), Octets(nouvelle));
        QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>{autre});
        return;
    }
    QCOMPARE(erreur, QStringLiteral("ECarnetModifie"));
    QCOMPARE(QFileInfo::exists(Chemin_), changement != Changement::Supprime);
    if (!autre.isEmpty())
        QCOMPARE(LireOctets(Chemin_), autre);
    QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>());
    QCOMPARE(QDir(Dossier_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QFileInfo::exists(Chemin_) ? QStringList{QStringLiteral("peche.adr")} : QStringList());

    // The user chose « Remplacer »: saved, and what the other program left is kept.
    QCOMPARE(ErreurDe([&] { FichierFiches::Enregistrer(Chemin_, nouvelle, FichierFiches::ForcerRemplacement); }), QString());
    QCOMPARE(LireOctets(Chemin_), Octets(nouvelle));
    QCOMPARE(Sauvegardes(Chemin_), autre.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{autre});
}

void TestRemplacementCarnet::empreinteRendueSertALaSuivante()
{
    // Absent at the load: the first save creates, and each save's identity
    // lets the next one through, with a backup of each version replaced.
    TEmpreinte empreinte = FichierFiches::Charger(Chemin_).Empreinte;
    QVERIFY(empreinte.Absent);
    for (int version = 1; version <= 3; ++version) {
        const auto fiches = Version(version);
        QCOMPARE(ErreurDe([&] { empreinte = FichierFiches::Enregistrer(Chemin_, fiches, empreinte); }), QString());
        QCOMPARE(empreinte, FichierFiches::Charger(Chemin_).Empreinte);
    }
    QCOMPARE(Sauvegardes(Chemin_), (QList<QByteArray>{Octets(Version(1)), Octets(Version(2))}));
    // A stale identity, kept from before the last save, is refused.
    const TEmpreinte ancienne = FichierFiches::Charger(Chemin_).Empreinte;
    FichierFiches::Enregistrer(Chemin_, Version(4), ancienne);
    QCOMPARE(ErreurDe([&] { FichierFiches::Enregistrer(Chemin_, Version(5), ancienne); }), QStringLiteral("ECarnetModifie"));
    QCOMPARE(LireOctets(Chemin_), Octets(Version(4)));
}

void TestRemplacementCarnet::onzeEnregistrementsDixSauvegardes()
{
    // All within a second or two: the ranks, not only the times, must order them.
    EcrireOctets(Chemin_, Octets(Version(0)));
    TEmpreinte empreinte = FichierFiches::Charger(Chemin_).Empreinte;
    for (int version = 1; version <= 11; ++version)
        empreinte = FichierFiches::Enregistrer(Chemin_, Version(version), empreinte);
    QList<QByteArray> attendues;
    for (int version = 1; version <= 10; ++version)
        attendues.push_back(Octets(Version(version)));
    QCOMPARE(Sauvegardes(Chemin_), attendues);
    QCOMPARE(LireOctets(Chemin_), Octets(Version(11)));

    // A file of the user's own in the folder is never removed.
    EcrireOctets(SauvegardesCarnet::Dossier(Chemin_) + QStringLiteral("/a-garder.adr"), "mien");
    EcrireOctets(SauvegardesCarnet::Dossier(Chemin_) + QStringLiteral("/peche-1999-01-01-000000.adr"), "ancienne");
    FichierFiches::Enregistrer(Chemin_, Version(12), empreinte);
    QCOMPARE(QDir(SauvegardesCarnet::Dossier(Chemin_)).entryList(QDir::Files).size(), 11);
    QCOMPARE(LireOctets(SauvegardesCarnet::Dossier(Chemin_) + QStringLiteral("/a-garder.adr")), QByteArray("mien"));
    QCOMPARE(Sauvegardes(Chemin_).last(), Octets(Version(11)));
    QCOMPARE(Sauvegardes(Chemin_).first(), Octets(Version(2)));
}

void TestRemplacementCarnet::sauvegardeParLienSansCopie()
{
    EcrireOctets(Chemin_, Octets(Version(1)));
    const TEmpreinte avant = FichierFiches::Charger(Chemin_).Empreinte;
    FichierFiches::Enregistrer(Chemin_, Version(2), avant);
    const QStringList noms = QDir(SauvegardesCarnet::Dossier(Chemin_)).entryList(QDir::Files);
    QCOMPARE(noms.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^peche-\d{4}-\d\d-\d\d-\d{6}\.adr$)")).match(noms.first()).hasMatch(),
             qPrintable(noms.first()));
    // The very file that was replaced, not a copy of it.
    struct stat etat {};
    QVERIFY(::stat(QFile::encodeName(SauvegardesCarnet::Dossier(Chemin_) + QLatin1Char('/') + noms.first()).constData(), &etat) == 0);
    QCOMPARE(static_cast<std::uint64_t>(etat.st_ino), avant.Inode);
}

void TestRemplacementCarnet::sauvegardeACoteDuVraiFichier()
{
    // Through a link, the backups go beside the real file and take its name.
    const QString vrai = Dossier_->filePath(QStringLiteral("documents/carnet.adr"));
    QVERIFY(QDir().mkpath(QFileInfo(vrai).path()));
    QVERIFY(QDir().mkpath(Dossier_->filePath(QStringLiteral("gravolin"))));
    const QString lien = Dossier_->filePath(QStringLiteral("gravolin/peche.adr"));
    EcrireOctets(vrai, Octets(Version(1)));
    QVERIFY(QFile::link(QStringLiteral("../documents/carnet.adr"), lien));

    const TEmpreinte avant = FichierFiches::Charger(lien).Empreinte;
    FichierFiches::Enregistrer(lien, Version(2), avant);
    QVERIFY(QFileInfo(lien).isSymLink());
    QCOMPARE(LireOctets(vrai), Octets(Version(2)));
    QCOMPARE(Sauvegardes(vrai), QList<QByteArray>{Octets(Version(1))});
    QVERIFY(!QFileInfo::exists(Dossier_->filePath(QStringLiteral("gravolin/sauvegardes"))));
}

void TestRemplacementCarnet::sauvegardeParCopieQuandLeLienEchoue()
{
    // sauvegardes/ leads to another file system: link() fails for real
    // (EXDEV) and the backup is a copy.
    if (!EstRoot())
        QSKIP("mounting a disk needs root (CI runs as root)");
    TDisqueMemoire autreDisque(1 << 20);
    QVERIFY2(autreDisque.EstMonte(), qPrintable(autreDisque.Erreur()));
    QVERIFY(QFile::link(autreDisque.Chemin(), SauvegardesCarnet::Dossier(Chemin_)));

    EcrireOctets(Chemin_, Octets(Version(1)));
    TEmpreinte empreinte = FichierFiches::Charger(Chemin_).Empreinte;
    empreinte = FichierFiches::Enregistrer(Chemin_, Version(2), empreinte);
    QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>{Octets(Version(1))});
    const QString copie = QDir(autreDisque.Chemin()).entryInfoList(QDir::Files).first().filePath();
    QCOMPARE(QFile::permissions(copie) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // Full: no copy fits. The save goes on, and no half copy stays behind.
    autreDisque.RemplirJusqua(0);
    const auto grand = Version(3, 200);
    QCOMPARE(ErreurDe([&] { empreinte = FichierFiches::Enregistrer(Chemin_, grand, empreinte); }), QString());
    QCOMPARE(ErreurDe([&] { empreinte = FichierFiches::Enregistrer(Chemin_, Version(4), empreinte); }), QString());
    QCOMPARE(LireOctets(Chemin_), Octets(Version(4)));
    QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>{Octets(Version(1))});
}

void TestRemplacementCarnet::sauvegardeImpossibleNeBloquePas_data()
{
    QTest::addColumn<bool>("sansDroits");
    QTest::newRow("un fichier à la place de sauvegardes/") << false;
    QTest::newRow("sauvegardes/ sans droit d'écriture") << true;
}

void TestRemplacementCarnet::sauvegardeImpossibleNeBloquePas()
{
    QFETCH(bool, sansDroits);
    TDossierSansPrivileges dossier;
    QVERIFY(dossier.EstValide());
    const QString chemin = dossier.Chemin(QStringLiteral("peche.adr"));
    const QString sauvegardes = SauvegardesCarnet::Dossier(chemin);
    EcrireOctets(chemin, Octets(Version(1)));
    DonnerAuSansPrivileges(chemin);
    if (sansDroits) {
        QVERIFY(QDir().mkdir(sauvegardes));
        QVERIFY(QFile::setPermissions(sauvegardes, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    } else {
        EcrireOctets(sauvegardes, "pas un dossier");
    }
    const QString raison = ExecuterSansPrivileges([&] {
        const TEmpreinte empreinte = FichierFiches::Charger(chemin).Empreinte;
        const QString erreur = ErreurDe([&] { FichierFiches::Enregistrer(chemin, Version(2), empreinte); });
        Exiger(erreur.isEmpty(), QStringLiteral("save: ") + erreur);
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    QCOMPARE(LireOctets(chemin), Octets(Version(2)));
    if (sansDroits)
        QCOMPARE(QDir(sauvegardes).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    else
        QCOMPARE(LireOctets(sauvegardes), QByteArray("pas un dossier"));
    QCOMPARE(QDir(dossier.Chemin()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("peche.adr"), QStringLiteral("sauvegardes")}));
}

QTEST_GUILESS_MAIN(TestRemplacementCarnet)
#include "TestRemplacementCarnet.moc"
