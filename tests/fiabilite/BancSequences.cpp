/*
 * Runs sequences of random steps on a logbook in a private folder and, after each one, compares
 * the disk with a model of what must still be there. TirerEtapes draws the steps from a seed,
 * Rejouer runs them in a new TBanc until a deviation that is not a listed one, and Raccourcir
 * replays shorter and shorter lists that still fail. A step is a kind and a seed of its own, so it
 * can be written as text and replayed alone or among others. The window's part runs in this
 * process, the command's part in a child. The bench changes the environment and the file size
 * limit of the whole process, so two benches must not live at once.
 */
#include "BancSequences.h"

#include "EnfantCarnet.h"
#include "OracleCarnet.h"
#include "SupportVueFiche.h"

#include "CopieSecours.h"
#include "ECarnetIntrouvable.h"
#include "ECarnetModifie.h"
#include "EInOutError.h"
#include "FichierFiches.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using OracleCarnet::TCondensat;

namespace {

using THasard = std::mt19937_64;

// Gives 0 to n - 1. For n = 0 it returns 0 without drawing, which avoids a division by zero when
// there is nothing to choose from.
std::size_t Entre(THasard &hasard, std::size_t n)
{
    return n == 0 ? 0 : static_cast<std::size_t>(hasard() % n);
}

// Texts the window could hold: Windows-1252 (here its Latin-1 part), a CR
// LF now and then in "Résultats".
QByteArray TexteAuHasard(THasard &hasard, bool plusieursLignes)
{
    static const char lettres[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ 0123456789\xe9\xe8\xe0\xe7\xf4\xb0";
    QByteArray texte;
    // At most 39 rounds, and a CR LF adds two bytes in one round: the longest text is 78 bytes,
    // well under the 255 that a length byte can tell.
    const std::size_t longueur = Entre(hasard, 40);
    for (std::size_t i = 0; i < longueur; ++i) {
        // The test on plusieursLignes comes first, so a one-line text spends no draw here.
        // Swapping the two would change what every recorded seed produces.
        if (plusieursLignes && Entre(hasard, 12) == 0)
            texte += "\r\n";
        else
            texte += lettres[Entre(hasard, sizeof lettres - 1)];
    }
    return texte;
}

// Rows for an import: plain letters, so that the CSV needs no quotes.
std::vector<std::array<QByteArray, 5>> LignesAuHasard(THasard &hasard, std::size_t nombre)
{
    static const char lettres[] = "abcdefghijklmnopqrstuvwxyz 0123456789";
    std::vector<std::array<QByteArray, 5>> lignes(nombre);
    for (auto &ligne : lignes)
        for (QByteArray &texte : ligne) {
            // From 1 to 20 characters: no cell is empty.
            const std::size_t longueur = 1 + Entre(hasard, 20);
            for (std::size_t i = 0; i < longueur; ++i)
                texte += lettres[Entre(hasard, sizeof lettres - 1)];
        }
    return lignes;
}

// The accents of the header are written as UTF-8 bytes, and the cells are ASCII, so the whole file
// is valid UTF-8.
QByteArray Csv(const std::vector<std::array<QByteArray, 5>> &lignes)
{
    QByteArray csv = "Date;Taux d'alcool;R\xc3\xa9sultats;Lieu;M\xc3\xa9t\xc3\xa9o\r\n";
    for (const auto &ligne : lignes) {
        for (std::size_t i = 0; i < 5; ++i)
            csv += (i ? ";" : "") + ligne[i];
        csv += "\r\n";
    }
    return csv;
}

// Gives the bytes the logbook should hold for this table: the records in order, then the tail that
// made no whole record. Each record is copied straight from memory, so this relies on TFiche
// having the layout of the file.
QByteArray OctetsTable(const TTableFiches &table)
{
    QByteArray octets;
    for (const TFiche &fiche : table.Fiches())
        octets.append(reinterpret_cast<const char *>(&fiche), TailleFiche);
    return octets + table.Carnet().Reste();
}

// Eight hexadecimal digits, for messages only. The comparisons use the whole digest.
QString Court(const std::optional<TCondensat> &condensat)
{
    return condensat ? QString::fromLatin1(condensat->toHex().left(8)) : QStringLiteral("(none)");
}

// Zones far from each other, some with offsets that are not whole hours: Kiritimati is 14 hours
// ahead of UTC, Kathmandu 5 hours 45 minutes.
const char *const Fuseaux[] = {"UTC", "Europe/Paris", "America/Sao_Paulo", "Pacific/Kiritimati", "Asia/Kathmandu",
                               "America/St_Johns"};
// Offsets for faketime: back, forward, across a year.
const char LibFaketime[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
// They move the clock of the child only; this process keeps the real time.
const char *const Decalages[] = {"", "-1d", "-400d", "+3y", "-2h", "+30s", "-10y"};

// Holds the private folder's paths, the fake window and the model: Historique_, MiseAPart_ and
// Copies_. The steps act on the files and note what they may remove, then Verifier compares and
// brings the model up to date, so that a deviation is told once.
class TBanc {
public:
    explicit TBanc(const QString &racine);
    ~TBanc();

    // Adds to Ecarts without emptying it: the caller reads the deviations and clears them before
    // the next step.
    void Executer(const TEtape &etape);

    // Filled by each step and check.
    std::vector<TEcart> Ecarts;
    int CopiesOffertes = 0;

private:
    // What is expected of one recovery copy, kept in Copies_ under its path.
    struct TCopieModele {
        // A file found under the same path with another digest counts as this copy being gone.
        TCondensat Condensat;
        std::optional<TCondensat> Base; // the version its edits started from; none: no file
        // The session that wrote the copy, or the one that took it back later. A newer copy from
        // that session may replace it.
        int Session = 0;
        bool Reprise = false;      // taken back in its session
        bool DepuisReprise = false; // written by a session that had taken a copy back
    };

    // The key names a kind of fault. Rejouer looks it up in DefautsConnus to decide whether the
    // sequence goes on.
    void Ecart(const QString &controle, const QString &texte, const QString &cle = {})
    {
        Ecarts.push_back({controle, cle, texte});
    }

    // The window's side.
    void AssurerOuvert(THasard &hasard);
    void Ouvrir(TGenre choix);
    // With leverLimiteAvantCopie false, a file size limit that made the save fail still holds
    // while the recovery copy is written.
    void Quitter(THasard &hasard, bool leverLimiteAvantCopie = true);
    void Question(THasard &hasard, bool leverLimiteAvantCopie);
    void Enregistre(bool modifie);
    void Echec(bool leverLimiteAvantCopie);
    void Saisir(THasard &hasard);
    void EchecEnregistrement(THasard &hasard);

    // Another program.
    void AutreRemplace(THasard &hasard);
    void AutreReecrit(THasard &hasard);
    void AutreTouche(THasard &hasard);
    void AutreSupprime();

    // gravolin-carnet in a child.
    TFinEnfant Carnet(QStringList arguments, const TOptionsEnfant &options = {});
    void Restaurer(THasard &hasard, const TOptionsEnfant &options = {});
    void Importer(THasard &hasard, bool remplacer, std::size_t lignes, const TOptionsEnfant &options = {});

    // The oracle.
    void Verifier(TGenre genre, const std::optional<TCondensat> &avant);
    std::set<TCondensat> SurLeDisque();
    std::map<QString, TCondensat> CopiesSurLeDisque();
    std::optional<TCondensat> CondensatCarnet() { return Lecteur_.Condensat(Chemin_); }
    OracleCarnet::TTextes TextesCarnet() const
    {
        // An absent logbook is compared as one of zero bytes.
        return OracleCarnet::Textes(Lecteur_.Octets(Chemin_).value_or(QByteArray()));
    }
    void RetirerLimite();

    QString Racine_;
    QString Dossier_;
    QString Chemin_;
    QString Sauvegardes_;
    QString Secours_;
    QString Temporaire_;
    QString Csv_;
    // Files the program must leave alone, with the content each must keep.
    std::map<QString, QByteArray> Sentinelles_;
    // A null value stands for a variable that was not set.
    std::map<QByteArray, QByteArray> Environnement_; // as it was before

    std::unique_ptr<TCarnetFactice> Fenetre_;
    bool Ouvert_ = false;
    // Goes up at each Ouvrir. It tells which copies belong to the same run of edits.
    int Session_ = 0;
    // The version the edits in the window started from, which is not always the one on the disk:
    // another program may have replaced the file, or a copy taken back may bring an older base.
    std::optional<TCondensat> Base_;
    // The copy taken back whose content is not yet saved in the logbook. A save that goes through
    // deletes the copy and empties this.
    std::optional<QString> CopieReprise_;
    // True when the copy taken back started from another version than the one loaded. Quitter then
    // asks its question without trying a plain save.
    bool CopieAutreVersion_ = false;

    OracleCarnet::TLecteur Lecteur_;
    // Every version the logbook held, the one held last most recently at
    // the end.
    std::vector<TCondensat> Historique_;
    // The version the last replacement that went through kept apart, under
    // its own name until the next one goes through or a restore puts it back.
    std::optional<TCondensat> MiseAPart_;
    // The version a restore killed after its rename put back while its
    // backup stayed at its old number.
    std::optional<TCondensat> RemiseInterrompue_;
    std::map<QString, TCopieModele> Copies_;
    // The writers' hidden files on the disk after the last step.
    std::set<QString> Restes_;
    // Copies this step may remove: deleted by the user, taken back and
    // saved, or held whole by a newer copy of their session.
    std::set<QString> PeuventPartir_;
    // Set when this step wrote a recovery copy, which gives the loss of another copy a key of its
    // own.
    bool NouvelleCopie_ = false;
    // Kept from one step to the next, until another Horloge step draws again.
    QString Decalage_;
    rlimit LimiteDeDepart_{};
};

// Replaces any earlier content. A failure ends the process, since a test file half written would
// make the later verdicts meaningless.
void Poser(const QString &chemin, const QByteArray &octets)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size())
        qFatal("cannot write %s", qPrintable(chemin));
}

TBanc::TBanc(const QString &racine)
    : Racine_(racine),
      Dossier_(racine + QStringLiteral("/donnees/gravolin")),
      Chemin_(Dossier_ + QStringLiteral("/peche.adr")),
      Sauvegardes_(Dossier_ + QStringLiteral("/sauvegardes")),
      Secours_(racine + QStringLiteral("/etat/gravolin/secours")),
      Temporaire_(racine + QStringLiteral("/tmp")),
      Csv_(racine + QStringLiteral("/import.csv"))
{
    // Read before the first change below. TZ is not set here, but a Fuseau step changes it later.
    for (const char *nom : {"XDG_STATE_HOME", "TMPDIR", "TZ"})
        Environnement_[nom] = qgetenv(nom);
    // Both folders must be set before the window is built and before a child starts, so that
    // copies and state land under racine.
    qputenv("XDG_STATE_HOME", QFile::encodeName(racine + QStringLiteral("/etat")));
    qputenv("TMPDIR", QFile::encodeName(Temporaire_));
    ::getrlimit(RLIMIT_FSIZE, &LimiteDeDepart_);
    // Making sauvegardes also makes its parent, the folder where the logbook is written further
    // down.
    for (const QString &dossier : {Sauvegardes_, Secours_, Temporaire_})
        QDir().mkpath(dossier);
    // Files of other names where the program writes: never touched.
    for (const QString &chemin : {Dossier_ + QStringLiteral("/notes.txt"), Dossier_ + QStringLiteral("/peche.bak"),
                                  Sauvegardes_ + QStringLiteral("/peche-notes.adr"),
                                  Secours_ + QStringLiteral("/peche-sans-compagnon.adr"),
                                  Temporaire_ + QStringLiteral("/gravolin-secours-peche-autre.adr")}) {
        // Each content comes from the file's own path, so two of these files swapped with each
        // other would show as well.
        Sentinelles_[chemin] = chemin.toUtf8().repeated(30);
        Poser(chemin, Sentinelles_[chemin]);
    }
    // A fixed seed: each bench starts from the same three entries, without which a sequence
    // replayed or shortened would not meet the same logbook. The braces below evaluate the five
    // texts from left to right, which keeps the draws in order.
    THasard hasard(7);
    QByteArray depart;
    for (int i = 0; i < 3; ++i)
        depart += OracleCarnet::Fiche({TexteAuHasard(hasard, false), TexteAuHasard(hasard, false),
                                       TexteAuHasard(hasard, true), TexteAuHasard(hasard, false),
                                       TexteAuHasard(hasard, false)});
    Poser(Chemin_, depart);
    // The logbook has just been written, so the digest exists. This first version is part of the
    // history that must be kept.
    Historique_.push_back(*CondensatCarnet());
    Fenetre_ = std::make_unique<TCarnetFactice>(Chemin_);
}

// Puts the process back as the constructor found it, so that the next bench, in the same process,
// does not inherit a limit, a folder or a time zone.
TBanc::~TBanc()
{
    RetirerLimite();
    for (const auto &[nom, valeur] : Environnement_) {
        // A variable that was not set must be removed: setting it to an empty value would not be
        // the same state.
        if (valeur.isNull())
            qunsetenv(nom.constData());
        else
            qputenv(nom.constData(), valeur);
    }
    ::tzset();
}

// Can be called when no limit is in force. It works because EchecEnregistrement lowers the soft
// limit only: a process without privileges may raise that one again up to the hard limit.
void TBanc::RetirerLimite()
{
    ::setrlimit(RLIMIT_FSIZE, &LimiteDeDepart_);
}

// ---- The window's side, as windows/ drives the table. ----

void TBanc::AssurerOuvert(THasard &)
{
    // A copy that is offered on this occasion is left on the disk, as if the user had put off the
    // answer.
    if (!Ouvert_)
        Ouvrir(TGenre::CopieGardee);
}

// Starts a session: loads the logbook, then answers for the user about the newest recovery copy.
// choix matters only when such a copy exists and can be read.
void TBanc::Ouvrir(TGenre choix)
{
    ++Session_;
    CopieReprise_.reset();
    CopieAutreVersion_ = false;
    TTableFiches &table = Fenetre_->Table;
    try {
        // The inner block turns an absent logbook into a new one. The outer block also covers that
        // second load, so an error in either is reported.
        try {
            table.ChargerFiches();
        } catch (const ECarnetIntrouvable &) {
            table.ChargerFiches(TTableFiches::TCarnetNeuf{});
        }
    } catch (const EInOutError &erreur) {
        Ecart(QStringLiteral("ouverture"), QStringLiteral("the logbook cannot be read: ") + erreur.Message());
    }
    // Read from the disk after the load. The steps run one after the other, so this is the version
    // the table has just read.
    Base_ = CondensatCarnet();
    Ouvert_ = true;
    // The session counts as open even so. Saisir, EchecEnregistrement and Quitter each test
    // LectureEchouee() and leave such a table alone.
    if (table.LectureEchouee())
        return;
    // The newest copy is offered first; the answer here stands for it.
    const QList<CopieSecours::TCopie> copies = CopieSecours::Lister(Chemin_);
    if (copies.isEmpty())
        return;
    const std::optional<CopieSecours::TCopie> copie = copies.front();
    ++CopiesOffertes;
    FichierFiches::TFiches fiches;
    try {
        fiches = FichierFiches::Charger(copie->Chemin).Fiches;
    } catch (...) {
        // A copy that cannot be read is left in place, and the model goes on expecting it.
        return;
    }
    // A copy without entries has nothing to take back. It is noted in PeuventPartir_, or Verifier
    // would report it as lost.
    if (fiches.empty()) {
        CopieSecours::Supprimer(*copie);
        PeuventPartir_.insert(copie->Chemin);
        return;
    }
    // "The logbook changed since" is said exactly when it did.
    const bool dit = copie->Condensat != table.CondensatCharge();
    const auto modele = Copies_.find(copie->Chemin);
    // Checks the warning against the model. A copy started from version A must be announced as
    // different while the logbook holds B, and no longer once the logbook holds A again.
    if (modele != Copies_.end() && dit != (modele->second.Base != Base_)) {
        Ecart(QStringLiteral("copie-offerte"),
              QStringLiteral("the copy %1 is offered as made on %2 version, but it started from %3 and the logbook is %4")
                  .arg(copie->Chemin, dit ? QStringLiteral("another") : QStringLiteral("this"),
                       Court(modele->second.Base), Court(Base_)),
              modele->second.DepuisReprise ? QStringLiteral("copie-sans-version") : QString());
    }
    switch (choix) {
    case TGenre::CopieReprise:
        table.Reprendre(std::move(fiches), *copie);
        CopieReprise_ = copie->Chemin;
        CopieAutreVersion_ = dit;
        if (modele != Copies_.end()) {
            modele->second.Reprise = true;
            // The copy now belongs to this session: a newer copy written here holds its content
            // and may replace it.
            modele->second.Session = Session_;
            // The edits go on from the version the copy started from, not from the one just
            // loaded. A copy written later in this session is recorded with that base.
            Base_ = modele->second.Base;
        }
        break;
    case TGenre::CopieSupprimee:
        CopieSecours::Supprimer(*copie);
        PeuventPartir_.insert(copie->Chemin);
        break;
    // Leaves the copy on the disk: this is the way of CopieGardee, which AssurerOuvert uses too.
    default:
        break;
    }
}

// "Quitter": stores nothing more (each typing was stored), saves, and on a
// failure writes the recovery copy and goes back to the welcome window.
void TBanc::Quitter(THasard &hasard, bool leverLimiteAvantCopie)
{
    TTableFiches &table = Fenetre_->Table;
    // Set first, so that each way out below, failures included, leaves the window closed and the
    // next step loads again.
    Ouvert_ = false;
    if (table.LectureEchouee())
        return;
    // Read before the save, because Enregistre needs to know whether there was something to write.
    const bool modifie = table.Modifie();
    try {
        if (CopieAutreVersion_) {
            Question(hasard, leverLimiteAvantCopie);
            return;
        }
        table.EnregistrerFiches();
        Enregistre(modifie);
    } catch (const ECarnetModifie &) {
        // A logbook changed under the window leads to a question for the user; an input or output
        // error goes straight to the recovery copy.
        Question(hasard, leverLimiteAvantCopie);
    } catch (const EInOutError &) {
        Echec(leverLimiteAvantCopie);
    }
}

// The logbook changed elsewhere: "Enregistrer ma version" or "Quitter sans
// enregistrer".
void TBanc::Question(THasard &hasard, bool leverLimiteAvantCopie)
{
    // One time in two the user imposes the table's version. Otherwise nothing is saved, and the
    // edits go to a recovery copy through Echec, just as after a failure.
    if (Entre(hasard, 2) == 0) {
        try {
            Fenetre_->Table.RemplacerFiches();
            Enregistre(true);
        } catch (const EInOutError &) {
            Echec(leverLimiteAvantCopie);
        }
        return;
    }
    Echec(leverLimiteAvantCopie);
}

// Comes after a save that returned without an exception; modifie is the state of the table before
// that save. An unmodified table is not compared with the file, which another program may have
// changed meanwhile.
void TBanc::Enregistre(bool modifie)
{
    const TTableFiches &table = Fenetre_->Table;
    if (modifie && TextesCarnet() != OracleCarnet::Textes(OctetsTable(table)))
        Ecart(QStringLiteral("enregistre"), QStringLiteral("a save said done, but the logbook is not what the table holds"));
    // The content taken back is in the logbook now, so its copy is deleted and allowed to be gone.
    if (CopieReprise_) {
        CopieSecours::Supprimer(CopieSecours::TCopie{*CopieReprise_, Chemin_, {}, {}, 0});
        PeuventPartir_.insert(*CopieReprise_);
        CopieReprise_.reset();
    }
    CopieAutreVersion_ = false;
    // The next edits start from what was just written. With nothing to write, the base stays where
    // it was.
    if (modifie)
        Base_ = CondensatCarnet();
}

// Has the table write its recovery copy, then checks that what the program says of it is true. The
// path returned must lead to a file with the table's texts, and an empty path must mean that no
// new copy appeared.
void TBanc::Echec(bool leverLimiteAvantCopie)
{
    if (leverLimiteAvantCopie)
        RetirerLimite();
    const std::map<QString, TCondensat> avant = CopiesSurLeDisque();
    const QString chemin = Fenetre_->Table.EcrireSecours();
    // Lifted here in any case, so that a limit meant for the copy does not reach the next steps.
    RetirerLimite();
    if (chemin.isEmpty()) {
        if (CopiesSurLeDisque().size() > avant.size())
            Ecart(QStringLiteral("copie-dite"), QStringLiteral("no copy could be written, said the program, yet one appeared"));
        return;
    }
    const std::optional<QByteArray> octets = Lecteur_.Octets(chemin);
    if (!octets || OracleCarnet::Textes(*octets) != OracleCarnet::Textes(OctetsTable(Fenetre_->Table))) {
        Ecart(QStringLiteral("copie-dite"), QStringLiteral("the recovery copy %1 does not hold what the table held").arg(chemin));
        return;
    }
    // The copies this session wrote, or took back, are held whole by this one.
    for (auto &[cheminCopie, copie] : Copies_)
        if (copie.Session == Session_)
            PeuventPartir_.insert(cheminCopie);
    // Entered after the loop, which would otherwise allow the new copy to disappear too. The last
    // value notes that the session was still working on a copy taken back.
    Copies_[chemin] = {*Lecteur_.Condensat(chemin), Base_, Session_, false, CopieReprise_.has_value()};
    NouvelleCopie_ = true;
}

// One to three rounds, each a move through the entries or none, then new texts in some fields.
void TBanc::Saisir(THasard &hasard)
{
    AssurerOuvert(hasard);
    TTableFiches &table = Fenetre_->Table;
    if (table.LectureEchouee())
        return;
    const std::size_t actions = 1 + Entre(hasard, 3);
    for (std::size_t a = 0; a < actions; ++a) {
        switch (Entre(hasard, 5)) {
        case 0:
            table.PremierClick();
            break;
        case 1:
            table.PrecedentClick();
            break;
        case 2:
            // ">" on the last entry starts one: the logbook stays small.
            if (table.Courant() < table.NbFiches() || table.NbFiches() < 60)
                table.SuivantClick();
            break;
        case 3:
            table.DernierClick();
            break;
        default:
            break;
        }
        // Each field has one chance in two of being typed over. Field 2 is the one that accepts
        // line breaks.
        for (std::size_t champ = 0; champ < 5; ++champ)
            if (Entre(hasard, 2) == 0)
                Fenetre_->Vue.Champs[champ].Remplacer(QString::fromLatin1(TexteAuHasard(hasard, champ == 2)));
        // Each round ends with the fields stored in the table. Quitter counts on it: it saves the
        // table without reading the fields again.
        table.MemoriserFiche();
    }
}

// A save that meets a file size limit (a full disk, as far as the save
// can tell); sometimes the copy meets it too.
void TBanc::EchecEnregistrement(THasard &hasard)
{
    AssurerOuvert(hasard);
    TTableFiches &table = Fenetre_->Table;
    if (table.LectureEchouee())
        return;
    // Without a change there might be nothing to write, and the limit would not be met. The number
    // in the text makes it unlikely to equal what the field held.
    if (!table.Modifie()) {
        Fenetre_->Vue.Champs[Entre(hasard, 5)].Remplacer(QStringLiteral("avant la panne %1").arg(hasard() % 100000));
        table.MemoriserFiche();
    }
    const auto taille = static_cast<rlim_t>(OctetsTable(table).size());
    // Drawn from 0 to one byte less than the file needs, so the logbook cannot be written whole.
    // The hard limit is kept as it was, which lets RetirerLimite raise the soft one again.
    const rlimit limite{static_cast<rlim_t>(Entre(hasard, taille)), LimiteDeDepart_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    // Three times in four the limit is lifted before the recovery copy; the fourth time the copy
    // meets it as well.
    Quitter(hasard, Entre(hasard, 4) != 0);
    RetirerLimite();
}

// ---- Another program at the file. ----

QByteArray FichesAuHasard(THasard &hasard)
{
    QByteArray octets;
    // One to five whole records, with no bytes after the last.
    const std::size_t nombre = 1 + Entre(hasard, 5);
    for (std::size_t i = 0; i < nombre; ++i)
        octets += OracleCarnet::Fiche({TexteAuHasard(hasard, false), TexteAuHasard(hasard, false),
                                       TexteAuHasard(hasard, true), TexteAuHasard(hasard, false),
                                       TexteAuHasard(hasard, false)});
    return octets;
}

void TBanc::AutreRemplace(THasard &hasard)
{
    // A synchronisation writes its own temporary file, then renames it.
    const QString temporaire = Dossier_ + QStringLiteral("/.peche.adr.synchro");
    // Written in the logbook's own folder, because rename() replaces a file in one move only
    // within one file system.
    Poser(temporaire, FichesAuHasard(hasard));
    ::rename(QFile::encodeName(temporaire).constData(), QFile::encodeName(Chemin_).constData());
}

void TBanc::AutreReecrit(THasard &hasard)
{
    const QByteArray chemin = QFile::encodeName(Chemin_);
    struct stat etat {};
    // An absent file, or one shorter than a record, has no text to change in place: it gets new
    // content.
    if (::stat(chemin.constData(), &etat) != 0 || etat.st_size < TailleFiche) {
        Poser(Chemin_, FichesAuHasard(hasard));
        return;
    }
    // One byte of a text changed in place, the size and time put back.
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // One byte past the start of a whole record: for the third, 2 * TailleFiche + 1. The first
    // byte of the record stays as it is.
    const auto ou = static_cast<off_t>(Entre(hasard, static_cast<std::size_t>(etat.st_size / TailleFiche)) * TailleFiche + 1);
    const char octet = static_cast<char>('a' + Entre(hasard, 26));
    [[maybe_unused]] const ssize_t ecrit = ::pwrite(fd, &octet, 1, ou);
    // Taken from the stat() made before the write, and set back after it, since pwrite() moves the
    // modification time. Size and date then tell nothing of the change: only the content does.
    const timespec temps[2] = {etat.st_atim, etat.st_mtim};
    ::futimens(fd, temps);
    ::close(fd);
}

void TBanc::AutreTouche(THasard &hasard)
{
    // Now, or a date far in the future or the past.
    timespec temps[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    // One time in two the modification time lands within 1,000,000,000 seconds of now, about 31
    // years either way: a draw of 0 gives the earliest date. The content does not change.
    if (Entre(hasard, 2) == 0)
        temps[1] = {static_cast<time_t>(std::time(nullptr) + static_cast<time_t>(Entre(hasard, 2000000000)) - 1000000000), 0};
    ::utimensat(AT_FDCWD, QFile::encodeName(Chemin_).constData(), temps, 0);
}

// An absent logbook makes the call fail without effect, which suits a step that may come twice in
// a row.
void TBanc::AutreSupprime()
{
    ::unlink(QFile::encodeName(Chemin_).constData());
}

// ---- gravolin-carnet, as the user types it. ----

TFinEnfant TBanc::Carnet(QStringList arguments, const TOptionsEnfant &options)
{
    arguments.prepend(QStringLiteral(GRAVOLIN_CARNET));
    // Each command is pointed at the private logbook; without this option it would not be told
    // which one to use.
    arguments << QStringLiteral("--carnet") << Chemin_;
    TOptionsEnfant avecHorloge = options;
    // Where the library is not installed, the command runs at the real time and the sequence goes
    // on.
    if (!Decalage_.isEmpty() && QFileInfo::exists(QLatin1String(LibFaketime))) {
        // The library itself, not the faketime command: that one runs the
        // command in a child of its own, which a signal sent to it would
        // not reach. It comes before AddressSanitizer's run-time library.
        avecHorloge.Environnement << QByteArray("LD_PRELOAD=") + LibFaketime << "FAKETIME=" + Decalage_.toLatin1()
                                  << "ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0";
    }
    if (qEnvironmentVariableIsSet("GRAVOLIN_BAVARD"))
        qInfo("%s", qPrintable(arguments.join(u' ')));
    return LancerEnfant(arguments, avecHorloge);
}

void TBanc::Restaurer(THasard &hasard, const TOptionsEnfant &options)
{
    // Listed before the command runs, as the restore may itself change the folder. These digests
    // are the only results accepted from it.
    const std::map<QString, TCondensat> gardees = Lecteur_.Dossier(Sauvegardes_);
    std::set<TCondensat> attendus;
    for (const auto &[chemin, condensat] : gardees)
        attendus.insert(condensat);
    const std::optional<TCondensat> avant = CondensatCarnet();
    // From 1 to the number of files kept. With none, Entre gives 0 and the command is asked for
    // number 1, which it cannot have.
    const auto numero = 1 + Entre(hasard, gardees.size());
    const TFinEnfant fin = Carnet({QStringLiteral("restaurer"), QString::number(numero)}, options);
    const std::optional<TCondensat> apres = CondensatCarnet();
    // The version set apart has become the logbook again, so Verifier must no longer look for it
    // under its own name.
    if (apres && apres == MiseAPart_)
        MiseAPart_.reset();
    const bool gardee = apres && attendus.count(*apres);
    // Killed after the logbook was replaced: the version put back is both the logbook and still a
    // file of sauvegardes. It is remembered because that double can later cost a version, which
    // Verifier then files under a key of its own.
    if (fin.Signal != 0 && gardee && apres != avant) {
        for (const auto &[chemin, condensat] : Lecteur_.Dossier(Sauvegardes_))
            if (condensat == *apres)
                RemiseInterrompue_ = apres;
    }
    // Three outcomes are judged. A success may leave a kept version or no change, a failure that
    // was announced must leave the logbook alone, and a killed command may leave either the old
    // logbook or a whole kept version.
    QString ecart;
    if (fin.Statut == 0 && apres != avant && !gardee)
        ecart = QStringLiteral("said done, but the logbook is none of the kept versions");
    else if (fin.Statut > 0 && apres != avant)
        ecart = QStringLiteral("said it failed, but the logbook was changed");
    else if (fin.Signal != 0 && apres != avant && !gardee)
        ecart = QStringLiteral("was killed, and the logbook is no version it ever was");
    if (!ecart.isEmpty())
        Ecart(QStringLiteral("restaurer"), QStringLiteral("restaurer %1 %2 (%3 to %4)").arg(numero).arg(ecart, Court(avant), Court(apres)));
}

// Writes random rows as a CSV, has the child import them, and compares the logbook's entries
// before and after. With remplacer the rows take the place of the entries, otherwise they follow
// them.
void TBanc::Importer(THasard &hasard, bool remplacer, std::size_t nombre, const TOptionsEnfant &options)
{
    const auto lignes = LignesAuHasard(hasard, nombre);
    Poser(Csv_, Csv(lignes));
    QStringList arguments{QStringLiteral("importer"), Csv_};
    if (remplacer)
        arguments << QStringLiteral("--remplacer") << QStringLiteral("--oui");
    if (Entre(hasard, 2) == 0)
        arguments << QStringLiteral("--nouveau-carnet");
    // Both readings keep the whole content: the entries before are needed to work out the result,
    // and the bytes to tell whether a failed command changed something.
    const std::optional<QByteArray> avant = Lecteur_.Octets(Chemin_);
    const TFinEnfant fin = Carnet(arguments, options);
    const std::optional<QByteArray> apres = Lecteur_.Octets(Chemin_);
    OracleCarnet::TTextes attendu = remplacer ? OracleCarnet::TTextes{} : OracleCarnet::Textes(avant.value_or(QByteArray()));
    // With 3 entries before and 2 rows, 5 entries are expected, or 2 when replacing.
    attendu.Fiches.insert(attendu.Fiches.end(), lignes.begin(), lignes.end());
    const bool fait = apres && OracleCarnet::Textes(*apres).Fiches == attendu.Fiches;
    // Killed once the logbook was replaced, it may not have given the name
    // to the version it replaced yet: nothing is expected of the name then.
    if (remplacer && fait && avant && apres != avant)
        MiseAPart_ = fin.Signal == 0 && fin.Statut == 0 ? std::optional(QCryptographicHash::hash(*avant, QCryptographicHash::Sha1))
                                                         : std::nullopt;
    const QString commande = arguments.join(u' ')
        + QStringLiteral(" (status %1, signal %2, %3 entries before, %4 after, %5 expected)")
              .arg(fin.Statut)
              .arg(fin.Signal)
              .arg(avant ? avant->size() / TailleFiche : -1)
              .arg(apres ? apres->size() / TailleFiche : -1)
              .arg(attendu.Fiches.size());
    // A success must show the rows. Any other end may leave the old bytes or the whole import,
    // nothing in between, and a failure the command announced itself leaves only the old bytes as
    // an answer.
    if (fin.Statut == 0 && !fait)
        Ecart(QStringLiteral("importer"), commande + QStringLiteral(" said done, but the logbook does not hold the rows"));
    else if (fin.Statut != 0 && !fait && apres != avant)
        Ecart(QStringLiteral("importer"), commande + QStringLiteral(" failed or was killed, and the logbook is neither as "
                                                                    "it was nor the import whole"));
    else if (fin.Statut > 0 && fait && apres != avant)
        Ecart(QStringLiteral("importer"), commande + QStringLiteral(" said it failed, but the logbook was changed"));
}

// ---- The oracle. ----

std::set<TCondensat> TBanc::SurLeDisque()
{
    // A set of digests: two files with the same bytes count as one version. Recovery copies are
    // not looked at, so a version found only there counts as gone.
    std::set<TCondensat> versions;
    if (const std::optional<TCondensat> carnet = CondensatCarnet())
        versions.insert(*carnet);
    // A writer's hidden leftover is not a kept version: the next write in
    // the folder clears it.
    for (const auto &[chemin, condensat] : Lecteur_.Dossier(Sauvegardes_))
        if (!QFileInfo(chemin).fileName().startsWith(u'.'))
            versions.insert(condensat);
    return versions;
}

std::map<QString, TCondensat> TBanc::CopiesSurLeDisque()
{
    // A copy may be in the state folder or in the temporary one, so both are read. The keys are
    // whole paths, and the two lists cannot hide each other's files.
    std::map<QString, TCondensat> copies = Lecteur_.Dossier(Secours_);
    copies.merge(Lecteur_.Dossier(Temporaire_));
    std::erase_if(copies, [&](const auto &copie) {
        // Left out: the companion files that go with the copies, and the files of other names
        // placed by the constructor.
        return copie.first.endsWith(QStringLiteral(".origine")) || Sentinelles_.count(copie.first);
    });
    return copies;
}

// Among the numbered backups and the logbook: the version kept apart by a
// replacement is its numbered twin by design, a writer's hidden leftover is
// no kept version.
bool Doublons(const std::map<QString, TCondensat> &gardees, const std::optional<TCondensat> &carnet)
{
    // The logbook goes in first, so a numbered backup with the same bytes as the logbook is a
    // double too.
    std::set<TCondensat> vues;
    if (carnet)
        vues.insert(*carnet);
    // Six digits or more between dots: peche.adr.000012.adr matches,
    // peche.adr.avant-remplacement.adr does not.
    static const QRegularExpression numerotee(QStringLiteral(R"(^peche\.adr\.\d{6,}\.)"));
    for (const auto &[chemin, condensat] : gardees)
        if (numerotee.match(QFileInfo(chemin).fileName()).hasMatch() && !vues.insert(condensat).second)
            return true;
    return false;
}

// Compares the disk with the model after a step; avant is the logbook's digest before it. The
// history is brought up to date first, because the versions that must remain are counted from its
// end.
void TBanc::Verifier(TGenre genre, const std::optional<TCondensat> &avant)
{
    const std::optional<TCondensat> carnet = CondensatCarnet();
    // A version another program wrote over, or deleted, is that program's
    // doing when nothing of this one kept it.
    const bool autre = genre == TGenre::AutreRemplace || genre == TGenre::AutreReecrit || genre == TGenre::AutreSupprime;
    std::set<TCondensat> disque = SurLeDisque();
    if (autre && avant && !disque.count(*avant))
        std::erase(Historique_, *avant);
    // A version that comes back moves to the end and is not listed twice, so the history holds
    // distinct versions. Without a logbook it stays as it is.
    if (carnet) {
        std::erase(Historique_, *carnet);
        Historique_.push_back(*carnet);
    }
    if (qEnvironmentVariableIsSet("GRAVOLIN_BAVARD")) {
        QStringList gardees;
        for (const auto &[chemin, condensat] : Lecteur_.Dossier(Sauvegardes_))
            gardees << QFileInfo(chemin).fileName() + u' ' + Court(condensat);
        qInfo("after %s: logbook %s, kept %s", Genres[static_cast<std::size_t>(genre)].Nom, qPrintable(Court(carnet)),
              qPrintable(gardees.join(QStringLiteral(", "))));
    }
    // The logbook and the ten distinct versions before it.
    const std::size_t exigees = std::min(Historique_.size(), std::size_t(carnet ? 11 : 10));
    // Gone while older than the ten: pruned by the rule, and not asked
    // back when a restore later takes one of the ten out of the past.
    Historique_.erase(std::remove_if(Historique_.begin(), Historique_.end() - static_cast<std::ptrdiff_t>(exigees),
                                     [&](const TCondensat &version) { return !disque.count(version); }),
                      Historique_.end() - static_cast<std::ptrdiff_t>(exigees));
    std::vector<TCondensat> perdues;
    for (std::size_t i = Historique_.size() - exigees; i < Historique_.size(); ++i)
        if (!disque.count(Historique_[i]))
            perdues.push_back(Historique_[i]);
    if (!perdues.empty()) {
        const std::map<QString, TCondensat> gardees = Lecteur_.Dossier(Sauvegardes_);
        // The key sorts the loss by its likely cause, and the first case that fits wins: an
        // interrupted restore, then a double among the backups, then the kind of step. When none
        // fits, the key stays empty.
        QString cle;
        if (RemiseInterrompue_ && std::count(perdues.begin(), perdues.end(), *RemiseInterrompue_))
            cle = QStringLiteral("restauration-tuee");
        // A restore has no excuse for a double: it knows what it put back.
        else if (Doublons(gardees, carnet))
            cle = genre == TGenre::Restaurer ? QStringLiteral("restaurer-doublon") : QStringLiteral("doublon-garde");
        else if (genre == TGenre::Remplacer || genre == TGenre::EchecEnfant || genre == TGenre::TuerKill
                 || genre == TGenre::TuerTerm)
            cle = QStringLiteral("remplacement-echoue");
        else if (genre == TGenre::Enregistrer || genre == TGenre::EchecEnregistrement || genre == TGenre::CopieReprise
                 || genre == TGenre::CopieGardee || genre == TGenre::CopieSupprimee)
            cle = QStringLiteral("enregistrement-elague");
        else if (genre == TGenre::Restaurer)
            cle = QStringLiteral("restaurer-elague");
        QStringList noms;
        for (const TCondensat &perdue : perdues) {
            noms << Court(perdue);
            // Taken out of the history once told, or each later step would report the same loss
            // again.
            std::erase(Historique_, perdue);
        }
        QStringList liste;
        for (const auto &[chemin, condensat] : gardees)
            liste << QFileInfo(chemin).fileName() + u' ' + Court(condensat);
        Ecart(QStringLiteral("version-perdue"),
              QStringLiteral("%1 of the last versions gone from the disk (%2) during a step %3; the logbook is %4, "
                             "sauvegardes/ holds: %5")
                  .arg(perdues.size())
                  .arg(noms.join(u' '), QLatin1String(Genres[static_cast<std::size_t>(genre)].Nom), Court(carnet),
                       liste.join(QStringLiteral(", "))),
              cle);
    }

    // A replacement that went through keeps the earlier version under this fixed name. An absent
    // file differs from the digest too. The expectation is dropped after one report.
    if (MiseAPart_ && Lecteur_.Condensat(Sauvegardes_ + QStringLiteral("/peche.adr.avant-remplacement.adr")) != MiseAPart_) {
        Ecart(QStringLiteral("mise-a-part"), QStringLiteral("the version kept apart by the last replacement (%1) is no longer "
                                                            "under its name, during a step %2")
                                                 .arg(Court(MiseAPart_), QLatin1String(Genres[static_cast<std::size_t>(genre)].Nom)));
        MiseAPart_.reset();
    }

    const std::map<QString, TCondensat> copies = CopiesSurLeDisque();
    for (auto copie = Copies_.begin(); copie != Copies_.end();) {
        const auto trouvee = copies.find(copie->first);
        // Path and content must both match: a copy written over by something else is as lost as
        // one deleted.
        if (trouvee != copies.end() && trouvee->second == copie->second.Condensat) {
            ++copie;
            continue;
        }
        // A copy may go only if this step gave leave for it in PeuventPartir_, which Executer
        // empties before each step.
        if (!PeuventPartir_.count(copie->first)) {
            Ecart(QStringLiteral("copie-perdue"),
                  QStringLiteral("the recovery copy %1 (session %2, now %3) is gone, neither taken back and saved nor "
                                 "deleted by the user")
                      .arg(copie->first)
                      .arg(copie->second.Session)
                      .arg(Session_),
                  NouvelleCopie_ ? QStringLiteral("copie-gardee-effacee") : QString());
        }
        // erase() gives the next element, which is why the loop header does not advance by itself.
        copie = Copies_.erase(copie);
    }
    // A copy the model did not see written.
    for (const auto &[chemin, condensat] : copies)
        if (!Copies_.count(chemin))
            Copies_[chemin] = {condensat, std::nullopt, Session_, false, false};

    // What a writer did not put in place goes with it; only a killed one
    // leaves its file, for the next write in that folder to clear.
    std::set<QString> restes;
    // The five folders where a writer may leave a hidden file behind.
    for (const QString &dossier : {Dossier_, Sauvegardes_, Secours_, Temporaire_, Racine_ + QStringLiteral("/etat/gravolin")})
        for (const QString &nom : OracleCarnet::TemporairesEcrivain(dossier))
            restes.insert(dossier + u'/' + nom);
    // Only files that were not there after the last step are reported. What a killed command left
    // is already in Restes_ and is not blamed on a later step.
    if (genre != TGenre::TuerKill && genre != TGenre::TuerTerm)
        for (const QString &reste : restes)
            if (!Restes_.count(reste))
                Ecart(QStringLiteral("reste-ecrivain"),
                      QStringLiteral("a writer's file left behind during a step %1: %2")
                          .arg(QLatin1String(Genres[static_cast<std::size_t>(genre)].Nom), reste));
    // Done after killed commands too: this is how their leftovers become known.
    Restes_ = std::move(restes);

    // A file that was deleted reads as no content, and so counts as changed.
    for (const auto &[chemin, octets] : Sentinelles_)
        if (Lecteur_.Octets(chemin) != octets)
            Ecart(QStringLiteral("autre-fichier"), QStringLiteral("%1 is not the program's, and it changed").arg(chemin));
}

// Runs one step, then the checks, even when the step found nothing to do. The kind of step goes to
// Verifier, which judges some losses by it.
void TBanc::Executer(const TEtape &etape)
{
    // A generator for this step alone: removing other steps from the sequence does not shift its
    // draws, on which Raccourcir relies.
    THasard hasard(etape.Graine);
    PeuventPartir_.clear();
    NouvelleCopie_ = false;
    // Read before the step acts; afterwards a version written over by another program could no
    // longer be named.
    const std::optional<TCondensat> avant = CondensatCarnet();
    switch (etape.Genre) {
    case TGenre::Saisir:
        Saisir(hasard);
        break;
    case TGenre::Enregistrer:
        AssurerOuvert(hasard);
        Quitter(hasard);
        break;
    case TGenre::EchecEnregistrement:
        EchecEnregistrement(hasard);
        break;
    case TGenre::CopieReprise:
    case TGenre::CopieGardee:
    case TGenre::CopieSupprimee:
        // The open session ends first, and its failure may write the very copy that Ouvrir then
        // offers.
        if (Ouvert_)
            Quitter(hasard);
        Ouvrir(etape.Genre);
        break;
    case TGenre::AutreRemplace:
        AutreRemplace(hasard);
        break;
    case TGenre::AutreReecrit:
        AutreReecrit(hasard);
        break;
    case TGenre::AutreTouche:
        AutreTouche(hasard);
        break;
    case TGenre::AutreSupprime:
        AutreSupprime();
        break;
    case TGenre::Fuseau:
        // tzset() must follow, as the C library does not promise to read TZ again at each
        // conversion.
        qputenv("TZ", Fuseaux[Entre(hasard, std::size(Fuseaux))]);
        ::tzset();
        break;
    case TGenre::Horloge:
        Decalage_ = QString::fromLatin1(Decalages[Entre(hasard, std::size(Decalages))]);
        break;
    case TGenre::Restaurer:
        Restaurer(hasard);
        break;
    case TGenre::Importer:
        Importer(hasard, false, 1 + Entre(hasard, 3));
        break;
    case TGenre::Remplacer:
        Importer(hasard, true, 1 + Entre(hasard, 6));
        break;
    case TGenre::EchecEnfant: {
        TOptionsEnfant options;
        // The limit falls anywhere below 20 records while the import brings 1 to 20 rows, so some
        // of these commands fit under it and others do not.
        options.LimiteFichiers = static_cast<long long>(Entre(hasard, 20 * TailleFiche));
        Importer(hasard, Entre(hasard, 2) == 0, 1 + Entre(hasard, 20), options);
        break;
    }
    case TGenre::TuerKill:
    case TGenre::TuerTerm: {
        TOptionsEnfant options;
        options.Signal = etape.Genre == TGenre::TuerKill ? SIGKILL : SIGTERM;
        // From 0 to 79,999 microseconds, so the signal can come at many points of the command's
        // work, or after its end.
        options.DelaiMicrosecondes = static_cast<long>(Entre(hasard, 80000));
        // One time in four a restore is hit, otherwise a replacement with 200 to 799 rows, whose
        // writing gives the signal more time to land in.
        if (Entre(hasard, 4) == 0)
            Restaurer(hasard, options);
        else
            Importer(hasard, true, 200 + Entre(hasard, 600), options);
        break;
    }
    }
    Verifier(etape.Genre, avant);
}

// Where the saves cost least: memory, when the machine offers it.
QString DossierDeTravail()
{
    const QString memoire = QStringLiteral("/dev/shm");
    return QFileInfo(memoire).isDir() && QFileInfo(memoire).isWritable() ? memoire : QDir::tempPath();
}

}

// The same seed and number give the same steps, as long as the table Genres does not change.
std::vector<TEtape> TirerEtapes(quint64 graine, std::size_t nombre)
{
    THasard hasard(graine);
    int total = 0;
    for (const TGenreEtape &genre : Genres)
        total += genre.Poids;
    std::vector<TEtape> etapes;
    for (std::size_t i = 0; i < nombre; ++i) {
        auto tirage = static_cast<int>(Entre(hasard, static_cast<std::size_t>(total)));
        std::size_t g = 0;
        // Walks the weights until the draw falls within one. With weights 3, 2 and 5, a draw of 4
        // passes the first, leaves 1, and picks the second. The draw is below the total, so the
        // walk stops inside the table.
        while (tirage >= Genres[g].Poids)
            tirage -= Genres[g++].Poids;
        etapes.push_back({Genres[g].Genre, hasard()});
    }
    return etapes;
}

// Gives the form that LireEtape reads back. The kind serves as an index, so Genres must list the
// kinds in the order of TGenre.
QString EcrireEtape(const TEtape &etape)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(Genres[static_cast<std::size_t>(etape.Genre)].Nom)).arg(etape.Graine);
}

TEtape LireEtape(const QString &texte)
{
    const QStringList parties = texte.trimmed().split(u':');
    // Exactly two parts and a known name are needed; anything else ends the process, as the
    // sequence could not be replayed faithfully.
    for (const TGenreEtape &genre : Genres)
        if (parties.size() == 2 && parties[0] == QLatin1String(genre.Nom))
            return {genre.Genre, parties[1].toULongLong()};
    qFatal("unknown step %s", qPrintable(texte));
}

TResultat Rejouer(const std::vector<TEtape> &etapes)
{
    TResultat resultat;
    // Declared before the bench, so it is destroyed after it: the folder goes once the window is
    // closed and the environment is back.
    QTemporaryDir dossier(DossierDeTravail() + QStringLiteral("/gravolin-sequences-XXXXXX"));
    if (!dossier.isValid())
        qFatal("no private folder");
    TBanc banc(dossier.path());
    for (std::size_t i = 0; i < etapes.size(); ++i) {
        banc.Executer(etapes[i]);
        // Counted before the deviations are read, so the step that fails is in the totals.
        ++resultat.Comptes[static_cast<std::size_t>(etapes[i].Genre)];
        for (const TEcart &ecart : banc.Ecarts) {
            // A fault whose line went, once fixed, fails again.
            const bool listee = std::any_of(DefautsConnus.begin(), DefautsConnus.end(),
                                            [&](const TDefautConnu &d) { return ecart.Cle == QLatin1String(d.Cle); });
            // The first deviation that is not listed ends the replay with its step's index. Those
            // that follow it in the same step are not looked at.
            if (!listee) {
                resultat.Ecart = ecart;
                resultat.Index = static_cast<int>(i);
                resultat.CopiesOffertes = banc.CopiesOffertes;
                return resultat;
            }
            TConnu &connu = resultat.Connus[ecart.Cle];
            // The test sees the count before it goes up, so Premier keeps the step where this
            // fault first appeared.
            if (connu.Fois++ == 0)
                connu.Premier = static_cast<int>(i);
        }
        banc.Ecarts.clear();
    }
    resultat.CopiesOffertes = banc.CopiesOffertes;
    return resultat;
}

// Shortens a failing sequence by leaving out pieces and replaying the rest, with smaller pieces
// when none can go. The result is the shortest list found in the time given, not always the
// shortest possible.
std::vector<TEtape> Raccourcir(const std::vector<TEtape> &etapes, const TEcart &ecart, int secondes)
{
    QElapsedTimer montre;
    montre.start();
    // The same control must fail. The message may differ, since it quotes digests, paths and
    // counts that change with the steps.
    auto echoue = [&](const std::vector<TEtape> &essai) {
        const TResultat resultat = Rejouer(essai);
        return resultat.Ecart && resultat.Ecart->Controle == ecart.Controle;
    };
    // Everything after the failing step is of no use.
    std::vector<TEtape> courte = etapes;
    const TResultat premier = Rejouer(courte);
    // A failure at index 41 keeps 42 steps. If the replay does not fail, the list stays whole.
    if (premier.Ecart)
        courte.resize(static_cast<std::size_t>(premier.Index) + 1);
    std::size_t morceaux = 2;
    // The time is looked at between replays, so one already running is finished and may go past
    // the limit.
    while (courte.size() >= 2 && montre.elapsed() < secondes * 1000LL) {
        // Rounded up, so that the pieces cover the list: 7 steps in 2 pieces make 4 and 3.
        const std::size_t taille = (courte.size() + morceaux - 1) / morceaux;
        bool retire = false;
        for (std::size_t debut = 0; debut < courte.size() && montre.elapsed() < secondes * 1000LL; debut += taille) {
            std::vector<TEtape> essai(courte.begin(), courte.begin() + static_cast<std::ptrdiff_t>(debut));
            // The trial is the list without the piece that starts at debut. The last piece may be
            // shorter, hence the bound.
            essai.insert(essai.end(), courte.begin() + static_cast<std::ptrdiff_t>(std::min(debut + taille, courte.size())),
                         courte.end());
            if (!essai.empty() && echoue(essai)) {
                courte = essai;
                // One piece fewer in a shorter list keeps the pieces at about the same size. The
                // scan starts again from the beginning of the new list.
                morceaux = std::max<std::size_t>(morceaux - 1, 2);
                retire = true;
                break;
            }
        }
        if (!retire) {
            // The pieces were single steps already, and none could be left out: nothing more to
            // gain. Otherwise the pieces are halved for another pass.
            if (morceaux >= courte.size())
                break;
            morceaux = std::min(morceaux * 2, courte.size());
        }
    }
    return courte;
}
