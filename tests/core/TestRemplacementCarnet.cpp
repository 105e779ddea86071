// The save replaces only the logbook it loaded, and keeps every version it
// replaces in sauvegardes/: with hard links, by copy where links fail, and
// never at the cost of the save itself.

#include "ECarnetModifie.h"
#include "EInOutError.h"
#include "FichierFiches.h"
#include "MessageErreur.h"
#include "SauvegardesCarnet.h"
#include "SupportDisqueMemoire.h"
#include "SupportCommande.h"
#include "SupportOctets.h"
#include "SupportSansPrivileges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <ctime>
#include <sys/stat.h>

using FichierFiches::TEmpreinte;

namespace {

// A logbook of nombre entries whose first field says which version it is.
std::vector<TFiche> Version(int version, int nombre = 2)
{
    // The entries are value-initialised, so the bytes not written below are the same on each call.
    // The tests rely on this when they compare a file with a second call of Version() for the same
    // number.
    std::vector<TFiche> fiches(static_cast<std::size_t>(nombre));
    const QByteArray texte = "version " + QByteArray::number(version);
    for (TFiche &fiche : fiches) {
        // The field is stored as a length byte followed by the text, hence the copy to begin() +
        // 1. "version 1" puts 9 in byte 0, "version 12" puts 10.
        fiche.Nom.Octets[0] = static_cast<std::uint8_t>(texte.size());
        std::copy(texte.begin(), texte.end(), fiche.Nom.Octets.begin() + 1);
    }
    return fiches;
}

// The memory of the entries taken as they are: this matches the file only as long as TFiche has
// exactly the layout of a record on disk.
QByteArray Octets(const std::vector<TFiche> &fiches)
{
    // This constructor copies the bytes, so a temporary may be passed, as in Octets(Version(1)).
    return QByteArray(reinterpret_cast<const char *>(fiches.data()), qsizetype(fiches.size() * sizeof(TFiche)));
}

// The backups of a logbook, oldest first (by the number in their name), as
// their content.
QList<QByteArray> Sauvegardes(const QString &carnet)
{
    QDir dossier(SauvegardesCarnet::Dossier(carnet));
    const QRegularExpression modele(QStringLiteral(R"(^%1\.(\d{6,})\.\d{4}-\d\d-\d\d-\d{6}(\.[0-9a-f]{32})?\.adr$)")
                                        .arg(QRegularExpression::escape(QFileInfo(carnet).fileName())));
    QList<std::pair<qint64, QString>> noms;
    for (const QString &nom : dossier.entryList(QDir::Files | QDir::Hidden))
        if (const auto trouve = modele.match(nom); trouve.hasMatch())
            noms.push_back({trouve.captured(1).toLongLong(), nom});
    std::sort(noms.begin(), noms.end());
    QList<QByteArray> contenus;
    for (const auto &nom : noms)
        contenus.push_back(LireOctets(dossier.filePath(nom.second)));
    return contenus;
}

// What the user would read for the error code raises; "" when none.
QString ErreurDe(const std::function<void()> &code)
{
    // Catches everything, so that a refused save becomes a text to compare instead of ending the
    // test function.
    try {
        code();
    } catch (...) {
        // The function takes no argument and works on the exception being handled, so it has to be
        // called inside the catch block.
        return MessageErreurEnCours();
    }
    return {};
}

// Taken from the exception itself, so the comparisons follow if its wording changes.
const QString CarnetModifie = ECarnetModifie().Message();

// What happens to the file between the load and the save. Aucun, Touche and ReecritALIdentique
// leave the bytes as loaded and must let the save through; the others must make it refuse.
enum class Changement {
    Aucun,
    RemplaceParRenommage,
    ReecritMemeTaille,
    ReecritDateRemise,
    ReecritPlusLong,
    Supprime,
    CreeApresAbsence,
    Touche,
    ReecritALIdentique,
};

}

class TestRemplacementCarnet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void changementDepuisLeChargement_data();
    void changementDepuisLeChargement();
    void empreinteRendueSertALaSuivante();
    void onzeEnregistrementsDixSauvegardes();
    void memesOctetsSansSauvegarde();
    void versionRevenueGardeeUneFois_data();
    void versionRevenueGardeeUneFois();
    void sauvegardeParLienSansCopie();
    void sauvegardeACoteDuVraiFichier();
    void sauvegardeParCopieQuandLeLienEchoue();
    void sauvegardeImpossibleNeBloquePas_data();
    void sauvegardeImpossibleNeBloquePas();
    void horlogeQuiReculeGardeLesDernieres();
    void numerosDeToutesLongueurs();
    void apresLeRenommageRienNEchoue();
    void dossiersEtCarnetPrives_data();
    void dossiersEtCarnetPrives();
    void resteReecritApresLesFiches();

private:
    // Replaced before each test function and each data row; destroying the old object removes its
    // folder with everything in it.
    std::unique_ptr<QTemporaryDir> Dossier_;
    // Path of the logbook inside Dossier_. init() only sets the path: a test that needs the file
    // to exist writes it itself.
    QString Chemin_;
};

// Qt Test calls this before each test function and each data row, so no backup or rank carries
// over from one to the next.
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
    QTest::newRow("réécrit sur place, taille et date remises (cp --preserve=timestamps)") << Changement::ReecritDateRemise;
    QTest::newRow("date changée seulement (touch)") << Changement::Touche;
    QTest::newRow("réécrit à l'identique") << Changement::ReecritALIdentique;
}

// Loads, changes the file as another program would, then saves with the identity from the load.
// The row decides which half runs: same bytes must save at once, other bytes must be refused,
// leave the folder untouched, and go through only with ForcerRemplacement.
void TestRemplacementCarnet::changementDepuisLeChargement()
{
    QFETCH(Changement, changement);
    if (changement != Changement::CreeApresAbsence)
        EcrireOctets(Chemin_, Octets(Version(1)));
    // Load and digest both come before the switch, so that lu describes the logbook as it was
    // before the other program touched it.
    FichierFiches::TCarnetLu lu = FichierFiches::Charger(Chemin_);
    FichierFiches::PrendreCondensat(lu);
    QCOMPARE(lu.Empreinte.Absent, changement == Changement::CreeApresAbsence);

    // What the other program leaves: another logbook of the same size, so
    // that only the identity tells.
    QByteArray autre = Octets(Version(2));
    // Each case leaves in autre exactly what the file now holds; the checks after the save rely on
    // it.
    switch (changement) {
    case Changement::Aucun:
        autre = Octets(Version(1));
        break;
    case Changement::RemplaceParRenommage: {
        // QSaveFile writes a temporary file and renames it on commit, so the path leads to a new
        // inode while the size stays the same.
        QSaveFile remplacant(Chemin_);
        QVERIFY(remplacant.open(QIODevice::WriteOnly));
        remplacant.write(autre);
        QVERIFY(remplacant.commit());
        break;
    }
    // One write serves both rows: over the logbook that was loaded, or where the load found no
    // file.
    case Changement::ReecritMemeTaille:
    case Changement::CreeApresAbsence:
        EcrireOctets(Chemin_, autre);
        break;
    case Changement::ReecritPlusLong:
        // Three entries instead of two, so the size differs as well.
        autre = Octets(Version(2, 3));
        EcrireOctets(Chemin_, autre);
        break;
    case Changement::Supprime:
        QVERIFY(QFile::remove(Chemin_));
        // An empty autre stands for "no file" in the checks below.
        autre.clear();
        break;
    case Changement::ReecritDateRemise: {
        // What sync tools do: the other bytes copied in place, then the
        // size and the date of the file they replace put back.
        const QString source = Dossier_->filePath(QStringLiteral("venu-d-ailleurs.adr"));
        EcrireOctets(source, autre);
        // UTIME_OMIT leaves the access time alone. The modification time is split into seconds and
        // the rest: 1'700'000'000'123'456'789 ns gives 1'700'000'000 s and 123'456'789 ns.
        const timespec temps[2] = {{0, UTIME_OMIT},
                                   {lu.Empreinte.ModifieeNs / 1'000'000'000, lu.Empreinte.ModifieeNs % 1'000'000'000}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), temps, 0) == 0);
        // cp writes into the existing destination, which keeps its inode, and then gives it the
        // date just set on the source. The date must therefore be on the source before this step.
        QCOMPARE(ExecuterCommande({QStringLiteral("cp"), QStringLiteral("--preserve=timestamps"), source, Chemin_}), 0);
        // Removed so that the listing of the folder after the refused save finds nothing but the
        // logbook.
        QVERIFY(QFile::remove(source));
        struct stat etat {};
        QVERIFY(::stat(QFile::encodeName(Chemin_).constData(), &etat) == 0);
        // Checks the scene itself: inode and date are those of the load, and the size is too, as
        // both versions have two entries. Without this the row could pass because of a difference
        // it is meant to exclude.
        QCOMPARE(static_cast<std::uint64_t>(etat.st_ino), lu.Empreinte.Inode);
        QCOMPARE(etat.st_mtim.tv_sec * 1'000'000'000 + etat.st_mtim.tv_nsec, lu.Empreinte.ModifieeNs);
        break;
    }
    case Changement::Touche:
        // The date moves but the content stays, so the expected bytes go back to version 1.
        QCOMPARE(ExecuterCommande({QStringLiteral("touch"), QStringLiteral("-d"), QStringLiteral("2001-09-09"), Chemin_}), 0);
        autre = Octets(Version(1));
        break;
    case Changement::ReecritALIdentique:
        autre = Octets(Version(1));
        EcrireOctets(Chemin_, autre);
        break;
    }

    const auto nouvelle = Version(3);
    // nouvelle is version 3, which differs from anything on disk so far: the file shows at once
    // whether the save went through.
    const QString erreur = ErreurDe([&] { FichierFiches::Enregistrer(Chemin_, nouvelle, {}, lu.Empreinte); });
    // The same bytes are the same logbook, whatever moved its date.
    if (changement == Changement::Aucun || changement == Changement::Touche || changement == Changement::ReecritALIdentique) {
        QCOMPARE(erreur, QString());
        QCOMPARE(LireOctets(Chemin_), Octets(nouvelle));
        // In these three rows autre equals version 1, the logbook that was loaded and has now been
        // replaced.
        QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>{autre});
        return;
    }
    // From here on the save must have been refused, with the logbook left as the other program
    // left it, or still missing.
    QCOMPARE(erreur, CarnetModifie);
    QCOMPARE(QFileInfo::exists(Chemin_), changement != Changement::Supprime);
    if (!autre.isEmpty())
        QCOMPARE(LireOctets(Chemin_), autre);
    QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>());
    // Hidden entries are listed too, so a temporary file or an empty sauvegardes/ left by the
    // refused save would show up here.
    QCOMPARE(QDir(Dossier_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QFileInfo::exists(Chemin_) ? QStringList{QStringLiteral("peche.adr")} : QStringList());

    // The user chose « Remplacer »: saved, and what the other program left is kept.
    QCOMPARE(ErreurDe([&] { FichierFiches::Enregistrer(Chemin_, nouvelle, {}, FichierFiches::ForcerRemplacement); }), QString());
    QCOMPARE(LireOctets(Chemin_), Octets(nouvelle));
    // After a deletion there was nothing to replace, so no backup is expected; in the other rows
    // the other program's version is the only one.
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
        QCOMPARE(ErreurDe([&] { empreinte = FichierFiches::Enregistrer(Chemin_, fiches, {}, empreinte).Empreinte; }), QString());
        // The identity returned by the save must describe the file as a fresh load sees it;
        // otherwise the next pass of the loop would be refused.
        QVERIFY(empreinte.MemeEtat(FichierFiches::Charger(Chemin_).Empreinte));
        QCOMPARE(empreinte.Condensat, FichierFiches::CondensatDuFichier(Chemin_));
    }
    // Three saves but two backups: the first created the file and replaced nothing, the second
    // kept version 1, the third version 2.
    QCOMPARE(Sauvegardes(Chemin_), (QList<QByteArray>{Octets(Version(1)), Octets(Version(2))}));
    // A stale identity, kept from before the last save, is refused.
    const TEmpreinte ancienne = FichierFiches::Charger(Chemin_).Empreinte;
    // ancienne is still current for this save, which makes it stale; the same object is then used
    // a second time and must be refused.
    FichierFiches::Enregistrer(Chemin_, Version(4), {}, ancienne);
    QCOMPARE(ErreurDe([&] { FichierFiches::Enregistrer(Chemin_, Version(5), {}, ancienne); }), CarnetModifie);
    QCOMPARE(LireOctets(Chemin_), Octets(Version(4)));
}

// Saved again with the same bytes, by a save that knows the version on
// disk or by one that replaces it whatever it is: no backup, which would
// be the logbook twice among the ten.
void TestRemplacementCarnet::memesOctetsSansSauvegarde()
{
    EcrireOctets(Chemin_, Octets(Version(1)));
    FichierFiches::TCarnetLu lu = FichierFiches::Charger(Chemin_);
    FichierFiches::PrendreCondensat(lu);
    // The two saves test two sources of the identity: first the one from the load, then the one
    // the previous save returned.
    TEmpreinte empreinte = FichierFiches::Enregistrer(Chemin_, Version(1), {}, lu.Empreinte).Empreinte;
    empreinte = FichierFiches::Enregistrer(Chemin_, Version(1), {}, empreinte).Empreinte;
    FichierFiches::Enregistrer(Chemin_, Version(1), {}, FichierFiches::ForcerRemplacement);
    QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>());
    // The counter-check: with other bytes the forced save does keep a backup, so the empty list
    // above comes from the bytes being equal and not from ForcerRemplacement.
    FichierFiches::Enregistrer(Chemin_, Version(2), {}, FichierFiches::ForcerRemplacement);
    QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>{Octets(Version(1))});
}

enum class Retour {
    Enregistree,             // saved again (a recovery copy of it taken back)
    RestaurationInterrompue, // killed after the rename, before removing the backup it put back
    AutreProgramme,          // another program copied it over the logbook
    NomTrompeur,             // as the second, and its backup then rewritten in place
};

void TestRemplacementCarnet::versionRevenueGardeeUneFois_data()
{
    QTest::addColumn<Retour>("retour");
    QTest::addColumn<QList<int>>("revenue");
    QTest::addColumn<QList<int>>("apres");
    const QList<int> onze{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Last the logbook, it is the newest, whatever is later written over it.
    QTest::newRow("enregistree") << Retour::Enregistree << QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5}
                                 << QList<int>{2, 3, 4, 6, 7, 8, 9, 10, 11, 5};
    QTest::newRow("restauration interrompue") << Retour::RestaurationInterrompue << onze
                                              << QList<int>{2, 3, 4, 6, 7, 8, 9, 10, 11, 5};
    QTest::newRow("autre programme") << Retour::AutreProgramme << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                                     << QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 5};
    // Its name no longer tells its bytes: the version is kept anew.
    QTest::newRow("nom trompeur") << Retour::NomTrompeur << QList<int>{1, 2, 3, 4, 99, 6, 7, 8, 9, 10, 11}
                                  << QList<int>{3, 4, 99, 6, 7, 8, 9, 10, 11, 5};
}

// A version already among the backups comes back as the logbook: it is
// not one of the ten before it, and the save that replaces it must find it
// by its bytes, not only by the file, or it is kept twice and pushes a
// distinct one out.
void TestRemplacementCarnet::versionRevenueGardeeUneFois()
{
    QFETCH(Retour, retour);
    QFETCH(QList<int>, revenue);
    QFETCH(QList<int>, apres);
    const auto versions = [](const QList<int> &numeros) {
        QList<QByteArray> octets;
        for (int numero : numeros)
            octets.push_back(Octets(Version(numero)));
        return octets;
    };
    EcrireOctets(Chemin_, Octets(Version(0)));
    FichierFiches::TCarnetLu lu = FichierFiches::Charger(Chemin_);
    FichierFiches::PrendreCondensat(lu);
    TEmpreinte empreinte = lu.Empreinte;
    for (int version = 1; version <= 11; ++version)
        empreinte = FichierFiches::Enregistrer(Chemin_, Version(version), {}, empreinte).Empreinte;
    switch (retour) {
    case Retour::Enregistree:
        FichierFiches::Enregistrer(Chemin_, Version(5), {}, empreinte);
        break;
    case Retour::AutreProgramme: {
        QSaveFile autre(Chemin_);
        QVERIFY(autre.open(QIODevice::WriteOnly));
        autre.write(Octets(Version(5)));
        QVERIFY(autre.commit());
        break;
    }
    case Retour::RestaurationInterrompue:
    case Retour::NomTrompeur: {
        // What a restore does up to its rename.
        QVERIFY(!SauvegardesCarnet::Garder(Chemin_, std::time(nullptr)).Chemin.isEmpty());
        const auto ecrire = [](const FichierFiches::TEcrireFiches &e) { e(Version(5)); };
        FichierFiches::Enregistrer(Chemin_, ecrire, {}, empreinte, FichierFiches::DejaGardee);
        break;
    }
    }
    if (retour == Retour::NomTrompeur) {
        for (const SauvegardesCarnet::TSauvegarde &sauvegarde : SauvegardesCarnet::Lister(Chemin_)) {
            QFile fichier(sauvegarde.Chemin);
            if (LireOctets(sauvegarde.Chemin) == Octets(Version(5)))
                QVERIFY(fichier.open(QIODevice::ReadWrite) && fichier.write(Octets(Version(99))) > 0);
        }
    }
    QCOMPARE(Sauvegardes(Chemin_), versions(revenue));

    lu = FichierFiches::Charger(Chemin_);
    FichierFiches::PrendreCondensat(lu);
    FichierFiches::Enregistrer(Chemin_, Version(12), {}, lu.Empreinte);
    QCOMPARE(Sauvegardes(Chemin_), versions(apres));
}

void TestRemplacementCarnet::onzeEnregistrementsDixSauvegardes()
{
    // All within a second or two: the ranks, not only the times, must order them.
    EcrireOctets(Chemin_, Octets(Version(0)));
    TEmpreinte empreinte = FichierFiches::Charger(Chemin_).Empreinte;
    // Save n replaces version n - 1, so eleven saves back up versions 0 to 10. That is one more
    // than is kept, and version 0 has to go.
    for (int version = 1; version <= 11; ++version)
        empreinte = FichierFiches::Enregistrer(Chemin_, Version(version), {}, empreinte).Empreinte;
    QList<QByteArray> attendues;
    for (int version = 1; version <= 10; ++version)
        attendues.push_back(Octets(Version(version)));
    QCOMPARE(Sauvegardes(Chemin_), attendues);
    QCOMPARE(LireOctets(Chemin_), Octets(Version(11)));

    // A file of any other name in the folder is never removed.
    const QStringList autres{QStringLiteral("a-garder.adr"), QStringLiteral("peche.adr.1999-01-01-000000.adr"),
                             QStringLiteral("peche.adr.000001.1999-01-01-000000.adr.txt"),
                             QStringLiteral("peche.adr.1.1999-01-01-000000.adr"),
                             QStringLiteral("peche.adr-000001-1999-01-01-000000.adr")};
    // Each name misses the pattern in one way: no logbook name and rank, no rank, a further ending
    // after .adr, a rank of one digit, or dashes in place of dots.
    for (const QString &autre : autres)
        EcrireOctets(SauvegardesCarnet::Dossier(Chemin_) + QLatin1Char('/') + autre, "mien");
    FichierFiches::Enregistrer(Chemin_, Version(12), {}, empreinte);
    // Ten backups plus the five other files make 15: the twelfth save added version 11 and pruned
    // version 1, without counting the other files among the ten.
    QCOMPARE(QDir(SauvegardesCarnet::Dossier(Chemin_)).entryList(QDir::Files).size(), 10 + autres.size());
    for (const QString &autre : autres)
        QCOMPARE(LireOctets(SauvegardesCarnet::Dossier(Chemin_) + QLatin1Char('/') + autre), QByteArray("mien"));
    QCOMPARE(Sauvegardes(Chemin_).last(), Octets(Version(11)));
    // Versions 2 to 11 remain, so the oldest one left is version 2.
    QCOMPARE(Sauvegardes(Chemin_).first(), Octets(Version(2)));
}

void TestRemplacementCarnet::sauvegardeParLienSansCopie()
{
    EcrireOctets(Chemin_, Octets(Version(1)));
    const TEmpreinte avant = FichierFiches::Charger(Chemin_).Empreinte;
    FichierFiches::Enregistrer(Chemin_, Version(2), {}, avant);
    const QStringList noms = QDir(SauvegardesCarnet::Dossier(Chemin_)).entryList(QDir::Files);
    QCOMPARE(noms.size(), 1);
    // Its name tells its bytes: the next save need not read it to know.
    const QString hexadecimal = QString::fromLatin1(FichierFiches::Condensat(Version(1), {}).toHex());
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^peche\.adr\.000001\.\d{4}-\d\d-\d\d-\d{6}\.%1\.adr$)").arg(hexadecimal))
                 .match(noms.first())
                 .hasMatch(),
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
    // A relative target is resolved from the folder of the link, here gravolin/, hence the "../".
    QVERIFY(QFile::link(QStringLiteral("../documents/carnet.adr"), lien));

    const TEmpreinte avant = FichierFiches::Charger(lien).Empreinte;
    FichierFiches::Enregistrer(lien, Version(2), {}, avant);
    // The save must replace the file behind the link; a rename onto the link's own path would turn
    // it into a plain file and leave the real logbook old.
    QVERIFY(QFileInfo(lien).isSymLink());
    QCOMPARE(LireOctets(vrai), Octets(Version(2)));
    // Asked with the real path, so the backup must carry the name carnet.adr and not peche.adr,
    // the name of the link.
    QCOMPARE(Sauvegardes(vrai), QList<QByteArray>{Octets(Version(1))});
    QVERIFY(!QFileInfo::exists(Dossier_->filePath(QStringLiteral("gravolin/sauvegardes"))));
}

void TestRemplacementCarnet::sauvegardeParCopieQuandLeLienEchoue()
{
    // sauvegardes/ leads to another file system: link() fails for real
    // (EXDEV) and the backup is a copy.
    if (!EstRoot())
        QSKIP("mounting a disk needs root (CI runs as root)");
    // 1 << 20 is 1 MiB: room for the first small backup, and little to fill up later.
    TDisqueMemoire autreDisque(1 << 20);
    QVERIFY2(autreDisque.EstMonte(), qPrintable(autreDisque.Erreur()));
    // The link is in place before the first save, which therefore finds sauvegardes/ already there
    // and leading to the other disk.
    QVERIFY(QFile::link(autreDisque.Chemin(), SauvegardesCarnet::Dossier(Chemin_)));

    EcrireOctets(Chemin_, Octets(Version(1)));
    TEmpreinte empreinte = FichierFiches::Charger(Chemin_).Empreinte;
    empreinte = FichierFiches::Enregistrer(Chemin_, Version(2), {}, empreinte).Empreinte;
    QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>{Octets(Version(1))});
    const QString copie = QDir(autreDisque.Chemin()).entryInfoList(QDir::Files).first().filePath();
    // A copy is a new file, so its mode is not inherited as with a hard link: neither the group
    // nor others may read it.
    QCOMPARE(QFile::permissions(copie) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // Full: no copy fits. The save goes on, and no half copy stays behind.
    autreDisque.RemplirJusqua(0);
    // 200 entries of 1280 bytes are 256,000 bytes. The first save below has to back up the small
    // version 2, the second this large one; both copies must fail on the full disk, while the
    // logbook itself lies on another one.
    const auto grand = Version(3, 200);
    QCOMPARE(ErreurDe([&] { empreinte = FichierFiches::Enregistrer(Chemin_, grand, {}, empreinte).Empreinte; }), QString());
    QCOMPARE(ErreurDe([&] { empreinte = FichierFiches::Enregistrer(Chemin_, Version(4), {}, empreinte).Empreinte; }), QString());
    QCOMPARE(LireOctets(Chemin_), Octets(Version(4)));
    // Still only the backup made before the disk was full: nothing partial from versions 2 or 3.
    QCOMPARE(Sauvegardes(Chemin_), QList<QByteArray>{Octets(Version(1))});
}

void TestRemplacementCarnet::sauvegardeImpossibleNeBloquePas_data()
{
    QTest::addColumn<bool>("sansDroits");
    QTest::newRow("un fichier à la place de sauvegardes/") << false;
    QTest::newRow("sauvegardes/ sans droit d'écriture") << true;
}

// Runs the save without root's rights, since root may write whatever the permission bits say and
// the row with the read-only folder would prove nothing.
void TestRemplacementCarnet::sauvegardeImpossibleNeBloquePas()
{
    QFETCH(bool, sansDroits);
    TDossierSansPrivileges dossier;
    QVERIFY(dossier.EstValide());
    const QString chemin = dossier.Chemin(QStringLiteral("peche.adr"));
    const QString sauvegardes = SauvegardesCarnet::Dossier(chemin);
    EcrireOctets(chemin, Octets(Version(1)));
    // The logbook was written by the user running the test, so it is handed over before the save
    // runs as the other one.
    DonnerAuSansPrivileges(chemin);
    if (sansDroits) {
        QVERIFY(QDir().mkdir(sauvegardes));
        // Mode 0505: the folder can be listed and entered but not written, whether the save runs
        // as its owner or as another user.
        QVERIFY(QFile::setPermissions(sauvegardes, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    } else {
        // With a plain file of that name in the way, the folder cannot be created.
        EcrireOctets(sauvegardes, "pas un dossier");
    }
    // A condition that does not hold inside the block comes back as text; an empty text means that
    // all of them held.
    const QString raison = ExecuterSansPrivileges([&] {
        const TEmpreinte empreinte = FichierFiches::Charger(chemin).Empreinte;
        FichierFiches::TBilanEnregistrement bilan;
        const QString erreur = ErreurDe([&] { bilan = FichierFiches::Enregistrer(chemin, Version(2), {}, empreinte); });
        Exiger(erreur.isEmpty(), QStringLiteral("save: ") + erreur);
        // Saved, and the user is told that no backup was kept.
        Exiger(bilan.Avertissements == FichierFiches::TAvertissement::VersionPrecedenteNonGardee,
               QStringLiteral("warnings: %1").arg(bilan.Avertissements.toInt()));
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    QCOMPARE(LireOctets(chemin), Octets(Version(2)));
    // What stood in the way must be unchanged: the folder still empty, or the file still with its
    // own content.
    if (sansDroits)
        QCOMPARE(QDir(sauvegardes).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    else
        QCOMPARE(LireOctets(sauvegardes), QByteArray("pas un dossier"));
    // The full listing, hidden entries included, shows that no temporary file stays beside the
    // logbook.
    QCOMPARE(QDir(dossier.Chemin()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("peche.adr"), QStringLiteral("sauvegardes")}));
}

// The ten versions saved last are kept whatever the clock says: after a
// move west, and beside backups whose names lie in the future.
void TestRemplacementCarnet::horlogeQuiReculeGardeLesDernieres()
{
    const QByteArray fuseau = qgetenv("TZ");
    // A failed QCOMPARE returns from the function at once, so the time zone is put back by a
    // guard. A null value means that TZ was not set, which differs from set but empty; tzset()
    // makes the C library read the variable again.
    const auto rendreFuseau = qScopeGuard([&] {
        fuseau.isNull() ? qunsetenv("TZ") : qputenv("TZ", fuseau);
        ::tzset();
    });
    const QString dossier = SauvegardesCarnet::Dossier(Chemin_);
    QVERIFY(QDir().mkpath(dossier));
    // Ranks 000001 to 000003, dated 2099-12-31 at 23:59:11, 12 and 13. Pruning by date would keep
    // these three and drop versions saved later.
    for (int n = 1; n <= 3; ++n)
        EcrireOctets(dossier + QStringLiteral("/peche.adr.%1.2099-12-31-2359%2.adr").arg(n, 6, 10, QLatin1Char('0')).arg(n + 10),
                     "venue du futur");

    EcrireOctets(Chemin_, Octets(Version(0)));
    TEmpreinte empreinte = FichierFiches::Charger(Chemin_).Empreinte;
    qputenv("TZ", "Europe/Paris");
    ::tzset();
    // These eleven saves replace versions 0 to 10, which follow the three existing files as ranks
    // 4 to 14.
    for (int version = 1; version <= 11; ++version)
        empreinte = FichierFiches::Enregistrer(Chemin_, Version(version), {}, empreinte).Empreinte;
    // Guadeloupe is five or six hours behind Paris, so the next backups carry earlier local times
    // than those just made. They hold versions 11 to 13, under ranks 15 to 17.
    qputenv("TZ", "America/Guadeloupe");
    ::tzset();
    for (int version = 12; version <= 14; ++version)
        empreinte = FichierFiches::Enregistrer(Chemin_, Version(version), {}, empreinte).Empreinte;

    QList<QByteArray> attendues;
    // Version v has rank v + 4. Of the 17 ranks, 8 to 17 stay, which are versions 4 to 13.
    for (int version = 4; version <= 13; ++version)
        attendues.push_back(Octets(Version(version)));
    QCOMPARE(Sauvegardes(Chemin_), attendues);
    const QList<SauvegardesCarnet::TSauvegarde> liste = SauvegardesCarnet::Lister(Chemin_);
    QCOMPARE(liste.size(), SauvegardesCarnet::NombreGardees);
    // Lister gives the newest first, and the number without its leading zeros: the file name has
    // 000017.
    QCOMPARE(liste.first().Numero, QStringLiteral("17"));
    QCOMPARE(LireOctets(liste.first().Chemin), Octets(Version(13)));
    QVERIFY(liste.first().Quand.isValid());
}

// A number too long for any integer is still a backup: listed, pruned,
// and the next one follows it.
void TestRemplacementCarnet::numerosDeToutesLongueurs()
{
    const QString dossier = SauvegardesCarnet::Dossier(Chemin_);
    QVERIFY(QDir().mkpath(dossier));
    EcrireOctets(dossier + QStringLiteral("/peche.adr.000001.2026-01-01-000000.adr"), "petit numéro");
    // Ten numbers of 22 digits, from 1234567890123456789010 to ...019, where a signed 64-bit
    // integer ends at 19 digits. Code that converts them would fail or take them all for the same
    // number.
    for (int n = 0; n < 10; ++n)
        EcrireOctets(dossier + QStringLiteral("/peche.adr.123456789012345678901%1.2026-01-01-000000.adr").arg(n), "long");
    EcrireOctets(Chemin_, Octets(Version(1)));
    FichierFiches::Enregistrer(Chemin_, Version(2), {}, FichierFiches::Charger(Chemin_).Empreinte);

    const QList<SauvegardesCarnet::TSauvegarde> liste = SauvegardesCarnet::Lister(Chemin_);
    QCOMPARE(liste.size(), SauvegardesCarnet::NombreGardees);
    // One more than ...019, with the carry into the digit before the last.
    QCOMPARE(liste.first().Numero, QStringLiteral("1234567890123456789020"));
    QCOMPARE(LireOctets(liste.first().Chemin), Octets(Version(1)));
    // Eleven files and the new one make twelve, so two are pruned: the small number 1, then
    // ...010. The oldest left is ...011.
    QCOMPARE(liste.last().Numero, QStringLiteral("1234567890123456789011"));
}

// The folder may be written and searched but not read (0300): the rename
// replaces the logbook, but the folder cannot be synced. The save has
// succeeded: it says so, its identity lets the next save through, and the
// user is only warned.
void TestRemplacementCarnet::apresLeRenommageRienNEchoue()
{
    // Root could read the folder whatever its mode, so this too has to run without privileges.
    TDossierSansPrivileges dossier;
    QVERIFY(dossier.EstValide());
    const QString chemin = dossier.Chemin(QStringLiteral("gravolin/peche.adr"));
    QVERIFY(QDir().mkpath(QFileInfo(chemin).path()));
    EcrireOctets(chemin, Octets(Version(1)));
    // The folder is handed over as well as the logbook: the chmod inside the block is allowed only
    // to its owner.
    DonnerAuSansPrivileges(QFileInfo(chemin).path());
    DonnerAuSansPrivileges(chemin);
    const QString raison = ExecuterSansPrivileges([&] {
        Exiger(QFile::setPermissions(QFileInfo(chemin).path(), QFile::WriteOwner | QFile::ExeOwner), "chmod 0300");
        TEmpreinte empreinte = FichierFiches::Charger(chemin).Empreinte;
        // Two saves, because the second one proves that the identity returned along with a warning
        // is usable.
        for (int version = 2; version <= 3; ++version) {
            FichierFiches::TBilanEnregistrement bilan;
            const QString erreur = ErreurDe([&] { bilan = FichierFiches::Enregistrer(chemin, Version(version), {}, empreinte); });
            Exiger(erreur.isEmpty(), QStringLiteral("save %1: %2").arg(version).arg(erreur));
            // Tests the one flag and not the whole value, so another warning beside it would not
            // fail the test.
            Exiger(bilan.Avertissements.testFlag(FichierFiches::TAvertissement::DossierNonSynchronise),
                   QStringLiteral("no warning for the folder"));
            Exiger(!bilan.Empreinte.Absent, QStringLiteral("no identity"));
            empreinte = bilan.Empreinte;
        }
        // Made readable again so that the folder can be listed and removed afterwards, also where
        // the test does not run as root.
        Exiger(QFile::setPermissions(QFileInfo(chemin).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
               "chmod 0700");
    });
    QVERIFY2(raison.isEmpty(), qPrintable(raison));
    QCOMPARE(LireOctets(chemin), Octets(Version(3)));
    QCOMPARE(Sauvegardes(chemin), (QList<QByteArray>{Octets(Version(1)), Octets(Version(2))}));
    // Goes through the text of the three warnings here, although the saves above need only raise
    // the one for the folder.
    for (const auto avertissement : FichierFiches::ListeAvertissements(
             FichierFiches::TAvertissement::VersionPrecedenteNonGardee | FichierFiches::TAvertissement::DossierNonSynchronise
             | FichierFiches::TAvertissement::SauvegardesNonElaguees)) {
        const QString texte = FichierFiches::TexteAvertissement(avertissement);
        QVERIFY(texte.startsWith(QStringLiteral("Le carnet est enregistré, mais ")));
        // French puts a space before a colon and inside the quotation marks. It must be a no-break
        // one, so the plain space searched for here must not occur, or a line could break there.
        QVERIFY(!texte.contains(QStringLiteral(" :")) && !texte.contains(QStringLiteral("« ")));
    }
}

void TestRemplacementCarnet::dossiersEtCarnetPrives_data()
{
    QTest::addColumn<bool>("existant");
    QTest::newRow("nouveau carnet") << false;
    QTest::newRow("carnet existant en 0644") << true;
}

// With the usual umask 022, what the program makes is the user's alone;
// a logbook that exists keeps the mode its owner gave it, and so does its
// backup, the same file.
void TestRemplacementCarnet::dossiersEtCarnetPrives()
{
    QFETCH(bool, existant);
    const mode_t masque = ::umask(022);
    // The umask belongs to the whole process; the guard puts it back even when a check returns
    // early, so that later tests are not affected.
    const auto rendreMasque = qScopeGuard([&] { ::umask(masque); });
    // None of the four folders above the logbook exists yet: in the row for a new logbook, the
    // save has to make them all.
    const QString chemin = Dossier_->filePath(QStringLiteral("maison/.local/share/gravolin/peche.adr"));
    // Left as constructed in the row for a new logbook, where it is the identity passed for a file
    // that does not exist.
    TEmpreinte empreinte;
    if (existant) {
        QVERIFY(QDir().mkpath(QFileInfo(chemin).path()));
        EcrireOctets(chemin, Octets(Version(1)));
        // Set explicitly, so that the row does not depend on the mode with which the helper
        // creates files.
        QVERIFY(::chmod(QFile::encodeName(chemin).constData(), 0644) == 0);
        empreinte = FichierFiches::Charger(chemin).Empreinte;
    }
    FichierFiches::Enregistrer(chemin, Version(2), {}, empreinte);
    // The second save replaces a file in both rows, so there is a backup whose mode can be checked
    // even when the logbook was new.
    FichierFiches::Enregistrer(chemin, Version(3), {}, FichierFiches::Charger(chemin).Empreinte);

    const auto mode = [](const QString &nom) {
        struct stat etat {};
        // The mask drops the file type and keeps the permission bits. When stat() fails the result
        // is 07777, which equals none of the expected modes, so a missing file fails the
        // comparison.
        return ::stat(QFile::encodeName(nom).constData(), &etat) == 0 ? etat.st_mode & 07777 : mode_t(07777);
    };
    QCOMPARE(mode(chemin), existant ? mode_t(0644) : mode_t(0600));
    QCOMPARE(mode(SauvegardesCarnet::Dossier(chemin)), mode_t(0700));
    for (const auto &sauvegarde : SauvegardesCarnet::Lister(chemin))
        QCOMPARE(mode(sauvegarde.Chemin), existant ? mode_t(0644) : mode_t(0600));
    // Each folder on the way is checked, not just the last: under umask 022, one made with default
    // permissions would be 0755.
    if (!existant)
        for (const QString &dossier : {QStringLiteral("maison"), QStringLiteral("maison/.local"),
                                       QStringLiteral("maison/.local/share"), QStringLiteral("maison/.local/share/gravolin")})
            QCOMPARE(mode(Dossier_->filePath(dossier)), mode_t(0700));
}

// The bytes after the last whole record go back after the records, at
// every save, whatever the number of records.
void TestRemplacementCarnet::resteReecritApresLesFiches()
{
    // One byte less than a record, 1279, is the longest tail that cannot be taken for an entry.
    const QByteArray reste(TailleFiche - 1, '\x5A');
    EcrireOctets(Chemin_, Octets(Version(1)) + reste);
    FichierFiches::TCarnetLu lu = FichierFiches::Charger(Chemin_);
    // The file has 2 x 1280 + 1279 = 3839 bytes: two whole entries, and the rest goes to Reste.
    QCOMPARE(lu.Fiches.size(), std::size_t(2));
    QCOMPARE(lu.Reste, reste);
    const auto fiches = Version(2, 3);
    // The count goes from two entries to three, so the tail has to move from offset 2560 to 3840.
    // The caller hands it back through lu.Reste; the save gets it from nowhere else in this call.
    FichierFiches::Enregistrer(Chemin_, fiches, lu.Reste, lu.Empreinte);
    QCOMPARE(LireOctets(Chemin_), Octets(fiches) + reste);
    QCOMPARE(FichierFiches::Charger(Chemin_).Reste, reste);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRemplacementCarnet)
#include "TestRemplacementCarnet.moc"
