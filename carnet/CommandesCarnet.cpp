/*
 * Carries out the command-line operations on a logbook: export, import, check, search, and the
 * listing, restoring or deleting of kept versions and recovery copies. Every command takes the
 * parsed TDemande, leaves the file formats and the saving to other modules, and words the outcome
 * in French; a refusal leaves as an exception, anything else as an exit status. Export and search
 * pull the logbook in slices through BilanCarnet::ParcourirCarnet and push text into a
 * TSortieCarnet. Import runs the other way: TSourceCsv makes the input readable twice, a reader is
 * picked from its content, and ImportCarnet calls back into Confirmer before a replacement.
 */
#include "CommandesCarnet.h"

#include "Affichage.h"
#include "BilanCarnet.h"
#include "CopieSecours.h"
#include "CsvCarnet.h"
#include "ERefusCarnet.h"
#include "HeureEnFrancais.h"
#include "ImportCarnet.h"
#include "JsonCarnet.h"
#include "LecteurCsv.h"
#include "LecteurJson.h"
#include "LecteurTableur.h"
#include "MessagesSysteme.h"
#include "OdsCarnet.h"
#include "XlsxCarnet.h"
#include "RechercheCarnet.h"
#include "RefusCarnetOuvert.h"
#include "SortieCarnet.h"
#include "EInOutError.h"
#include "SauvegardesCarnet.h"
#include "SauvegardeAvantRemplacement.h"
#include "TexteChamp.h"
#include "VersionsGardees.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CommandesCarnet {

namespace {

using MessagesSysteme::Cite;
using MessagesSysteme::Fiches;
using MessagesSysteme::Nombre;

using Affichage::Afficher;

// Compares device and inode, not names, so a symbolic link, a hard link or another spelling of the
// path counts as the same file. A path that cannot be examined gives false: an output file that
// does not exist yet matches nothing.
bool MemeFichier(const QString &a, const QString &b)
{
    struct stat etatA {}, etatB {};
    return ::stat(QFile::encodeName(a).constData(), &etatA) == 0 && ::stat(QFile::encodeName(b).constData(), &etatB) == 0
        && etatA.st_dev == etatB.st_dev && etatA.st_ino == etatB.st_ino;
}

// The CSV to import, from a file or from standard input. What cannot be
// read twice (standard input, a pipe, a FIFO) is copied to a temporary file
// first: the reader goes through the file twice and never holds it whole.
struct TSourceCsv {
    // On return Source points at Fichier when a named file can seek, at Copie otherwise. Both are
    // members, so this object must outlive any reader built on *Source.
    explicit TSourceCsv(const QString &nom)
        : Lecture(nom == u"-" ? QStringLiteral("l'entrée standard") : Cite(nom))
        , Feminin(nom == u"-")
    {
        bool ouvert = false;
        if (nom == u"-") {
            ouvert = Fichier.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered);
        } else if (QFileInfo(nom).isDir()) {
            // Tested before the open because open(2) accepts a directory read-only; the failure
            // would only show at the first read, with a less helpful message.
            throw ERefusCarnet(QStringLiteral("%1 est un dossier, pas un fichier CSV").arg(Lecture));
        } else {
            // Opened here for its errno: QFile says only "denied" or "not found".
            const int fd = ::open(QFile::encodeName(nom).constData(), O_RDONLY | O_CLOEXEC);
            // Refuser does not return, so the descriptor is valid from here on.
            if (fd < 0)
                Refuser(QStringLiteral("lecture"), errno);
            // AutoCloseHandle gives the descriptor to Fichier, which closes it when destroyed; by
            // default QFile leaves a descriptor it was handed open.
            ouvert = Fichier.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
        }
        // No errno is reliable at this point, so a general input/output error stands for the
        // cause.
        if (!ouvert)
            Refuser(QStringLiteral("lecture"), EIO);
        // A device (/dev/zero, /dev/urandom) never ends: its copy would fill
        // the disk. A terminal ends with Ctrl+D.
        struct stat etat {};
        // A terminal is a character device too, hence the isatty exception. The test is made on
        // the open handle, so it also covers a device redirected to standard input; /dev/null is
        // refused like the others.
        if (::fstat(Fichier.handle(), &etat) == 0 && S_ISCHR(etat.st_mode) && !::isatty(Fichier.handle()))
            throw ERefusCarnet(QStringLiteral("%1 est un périphérique, pas un fichier CSV").arg(Lecture));
        Source = &Fichier;
        // Standard input is copied even when it is redirected from an ordinary file that could
        // seek; only a file opened by name is read in place.
        if (!Fichier.isSequential() && nom != u"-")
            return;
        // errno is read right after the call that failed: Qt's own texts
        // for it are English.
        if (!Copie.open())
            Refuser(QStringLiteral("copie"), errno);
        // One block of 1 MiB serves for the whole copy, so a long pipe costs disk space, not
        // memory.
        QByteArray bloc(1 << 20, Qt::Uninitialized);
        qint64 lu = 0;
        // The flush after each block makes a full disk show up here, while errno still tells of
        // it, and not later when buffered bytes are pushed out.
        while ((lu = Fichier.read(bloc.data(), bloc.size())) > 0)
            if (Copie.write(bloc.constData(), lu) != lu || !Copie.flush())
                Refuser(QStringLiteral("copie"), errno);
        // read gives 0 at the end and -1 on an error. Without this test an input cut short by an
        // error would be imported as if it were complete.
        if (lu < 0)
            Refuser(QStringLiteral("lecture"), errno);
        Source = &Copie;
    }
    // Builds, for instance, « lecture de l'entrée standard impossible : … » from the operation and
    // Lecture. The error code is passed in, not read here, since building the strings could
    // overwrite errno.
    [[noreturn]] void Refuser(const QString &quoi, int erreur) const
    {
        throw ERefusCarnet(QStringLiteral("%1 de %2 impossible\u00A0: %3")
                               .arg(quoi, Lecture,
                                    erreur == ENOENT ? QStringLiteral("fichier introuvable")
                                                     : TexteErreurSysteme(erreur)));
    }
    QString Lecture; // the file as messages name it
    bool Feminin;    // « elle » or « il » in a sentence
    QFile Fichier;
    // Opened only when a copy is needed; QTemporaryFile deletes the file along with this object.
    QTemporaryFile Copie;
    QIODevice *Source = nullptr;
};

// --format, else the extension of --sortie for a spreadsheet, else CSV.
QString FormatExport(const TDemande &demande)
{
    // An explicit --format wins over the extension: --format csv with --sortie a.ods writes CSV
    // into a.ods.
    if (demande.FormatDonne)
        return demande.Format;
    // Lower-cased so that Carnet.ODS is recognised. Only the two spreadsheet extensions count:
    // with a.json and no --format, the default csv stays.
    const QString suffixe = QFileInfo(demande.Sortie).suffix().toLower();
    return suffixe == u"ods" || suffixe == u"xlsx" ? suffixe : demande.Format;
}

// The cells of a spreadsheet that were not text, for the summary: the
// angler typed them where the Text format did not hold.
QString Conversions(const TLignesImport &lecteur)
{
    constexpr qsizetype Nommees = 10;
    const QStringList conversions = lecteur.Conversions();
    // An empty text when there is nothing to tell, so callers can print it or put it before other
    // text without testing.
    if (conversions.isEmpty())
        return {};
    QString texte = (conversions.size() == 1 ? QStringLiteral("1\u00A0cellule n'était pas du texte\u00A0; elle est importée "
                                                              "comme le tableur l'affiche\u00A0:\n")
                                             : QStringLiteral("%1\u00A0cellules n'étaient pas du texte\u00A0; elles sont "
                                                              "importées comme le tableur les affiche\u00A0:\n")
                                                   .arg(Nombre(conversions.size())));
    for (const QString &conversion : conversions.first(std::min(Nommees, conversions.size())))
        texte += QStringLiteral("  %1\n").arg(conversion);
    // With 13 conversions, ten are named and this line counts the 3 left.
    if (conversions.size() > Nommees)
        texte += QStringLiteral("  et %1 autres\n").arg(Nombre(conversions.size() - Nommees));
    return texte;
}

// The terminal of the user, whatever standard input and output are
// (the CSV, a file); closed at the end of the question.
struct TTerminal {
    // Fd is -1 when the process has no controlling terminal, as under a scheduler; Confirmer tests
    // it before using it. O_NOCTTY keeps the open from changing which terminal controls the
    // process.
    TTerminal() : Fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~TTerminal()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    // A copy would close the same descriptor a second time, perhaps after another file had taken
    // its number.
    TTerminal(const TTerminal &) = delete;
    TTerminal &operator=(const TTerminal &) = delete;

    // The first letter of the line typed; 0 at its end.
    char Repondre() const
    {
        // Reads on to the line break even once the answer is known, so the rest of the line is not
        // left for the shell. « Oui » gives 'O', an empty line gives 0, and a leading space counts
        // as the first letter.
        char reponse = 0;
        for (char c = 0;;) {
            const ssize_t lu = ::read(Fd, &c, 1);
            // A signal can interrupt the wait for a key; that is not an answer, so the read starts
            // again.
            if (lu < 0 && errno == EINTR)
                continue;
            if (lu <= 0 || c == '\n')
                return reponse;
            if (reponse == 0)
                reponse = c;
        }
    }

    int Fd;
};

// Asks on the terminal itself; without one, only --oui lets a replacement
// go on. The changes go to standard output too when it is a file, where a
// record of them is kept.
bool Confirmer(const TDemande &demande, const QString &changements)
{
    if (demande.Oui) {
        Afficher(STDOUT_FILENO, changements);
        return true;
    }
    const TTerminal terminal;
    if (terminal.Fd < 0)
        throw ERefusCarnet(QStringLiteral("sans terminal pour le confirmer, un remplacement demande --oui"));
    // When standard output is a terminal the changes are shown once, by the next call; writing
    // them here as well would show them twice.
    if (!::isatty(STDOUT_FILENO))
        Afficher(STDOUT_FILENO, changements);
    Afficher(terminal.Fd, changements);
    Affichage::Ecrire(terminal.Fd, QStringLiteral("Remplacer le carnet\u00A0? [o/N] "));
    const char reponse = terminal.Repondre();
    // Only o or O accepts. An empty line, the end of the input or any other letter refuses, as the
    // capital N of the prompt announces.
    return reponse == 'o' || reponse == 'O';
}

}

// All options are checked before a TSortieCarnet is built, so a bad combination is refused before
// the export begins.
int Exporter(const TDemande &demande)
{
    const QString format = FormatExport(demande);
    if (format != u"csv" && format != u"json" && format != u"ods" && format != u"xlsx")
        throw ERefusCarnet(QStringLiteral("format inconnu %1\u00A0: csv, json, ods ou xlsx").arg(Cite(format)));
    // Checked whatever the format, since the default « ; » passes. Only a separator actually given
    // with another format is refused further down.
    QChar separateur;
    if (demande.Separateur == u";" || demande.Separateur == u",")
        separateur = demande.Separateur[0];
    else if (demande.Separateur == u"tab" || demande.Separateur == u"\t")
        separateur = u'\t';
    else
        throw ERefusCarnet(QStringLiteral("séparateur %1 refusé\u00A0: «\u00A0;\u00A0», «\u00A0,\u00A0» ou «\u00A0tab\u00A0»")
                               .arg(Cite(demande.Separateur)));
    if (format != u"csv" && demande.SeparateurDonne)
        throw ERefusCarnet(QStringLiteral("--separateur ne s'applique qu'au format csv"));
    // An empty name and « - » are not compared as files. For the rest, MemeFichier also catches a
    // link to the logbook, which an export would otherwise replace with its own output.
    if (!demande.Sortie.isEmpty() && demande.Sortie != u"-" && MemeFichier(demande.Sortie, demande.Carnet))
        throw ERefusCarnet(QStringLiteral("%1 est le carnet lui-même\u00A0: choisissez un autre fichier de sortie")
                               .arg(Cite(demande.Sortie)));
    if (format == u"ods" || format == u"xlsx") {
        TSortieCarnet sortie(demande.Sortie);
        const QStringList avertissements = format == u"ods" ? OdsCarnet::Ecrire(demande.Carnet, sortie)
                                                            : XlsxCarnet::Ecrire(demande.Carnet, sortie);
        // Worded before the rename: once the export is in place, nothing
        // may fail and turn it into a failure.
        QByteArray messages;
        for (const QString &avertissement : avertissements)
            messages += QStringLiteral("gravolin-carnet\u00A0: %1.\n").arg(avertissement).toUtf8();
        sortie.Terminer();
        Affichage::Ecrire(STDERR_FILENO, QByteArrayView(messages));
        return 0;
    }
    TSortieCarnet sortie(demande.Sortie);
    // A slice at a time: the memory taken does not grow with the logbook.
    qsizetype nombre = 0;
    if (format == u"json") {
        JsonCarnet::TEcrivain json(sortie);
        BilanCarnet::ParcourirCarnet(demande.Carnet, [&](std::span<const TFiche> fiches) {
            json.Ecrire(fiches);
            nombre += static_cast<qsizetype>(fiches.size());
        });
        // The writer must end its document before sortie.Terminer() completes the output; the same
        // holds for the CSV writer below.
        json.Terminer();
    } else {
        CsvCarnet::TEcrivain csv(separateur, sortie);
        BilanCarnet::ParcourirCarnet(demande.Carnet, [&](std::span<const TFiche> fiches) {
            csv.Ecrire(fiches);
            nombre += static_cast<qsizetype>(fiches.size());
        });
        csv.Terminer();
    }
    // Worded before sortie.Terminer() for the same reason as the spreadsheet messages above. It
    // goes to standard error so that an export sent to standard output holds nothing but the data.
    const QByteArray bilan = demande.Silencieux
        ? QByteArray()
        : QStringLiteral("%1 %2 vers %3.\n")
              .arg(Fiches(nombre), nombre <= 1 ? QStringLiteral("exportée") : QStringLiteral("exportées"), sortie.Nom())
              .toUtf8();
    sortie.Terminer();
    Affichage::Ecrire(STDERR_FILENO, QByteArrayView(bilan));
    return 0;
}

// Settles the options, opens the source, picks the reader, then either shows a trial and stops or
// runs the import and reports what it did.
int Importer(const TDemande &demande)
{
    if (demande.Arguments.size() != 1)
        throw ERefusCarnet(QStringLiteral("indiquez un seul fichier (CSV, JSON, ODS ou XLSX) à importer («\u00A0-\u00A0» pour l'entrée standard)"));
    if (demande.Remplacer && demande.Ajouter)
        throw ERefusCarnet(QStringLiteral("--ajouter ou --remplacer, pas les deux"));
    if (demande.Essai && !demande.Remplacer)
        throw ERefusCarnet(QStringLiteral("--essai montre ce que changerait un remplacement : ajoutez --remplacer"));
    const QString nom = demande.Arguments[0];
    TSourceCsv source(nom);
    std::unique_ptr<TLignesImport> lecteur;
    // The content decides, not the extension: an archive is a spreadsheet, then JSON is tried, and
    // whatever is neither is read as CSV. The CSV reader is the fallback, so it must stay last.
    if (LecteurTableur::EstArchive(*source.Source)) {
        // The reader gets the plain path, while Lecture holds the quoted form meant for messages;
        // for standard input there is no path, so its description is passed.
        lecteur = LecteurTableur::Ouvrir(*source.Source, nom == u"-" ? source.Lecture : nom);
    } else if (TLecteurJson::EstJson(*source.Source)) {
        lecteur = std::make_unique<TLecteurJson>(*source.Source, source.Lecture);
    } else {
        auto csv = std::make_unique<TLecteurCsv>(*source.Source);
        if (csv->Codage() == TLecteurCsv::Windows1252)
            Afficher(STDERR_FILENO, QStringLiteral("gravolin-carnet\u00A0: %1 n'est pas en UTF-8\u00A0; %2 est lu%3 en Windows-1252.")
                                        .arg(source.Lecture, source.Feminin ? QStringLiteral("elle") : QStringLiteral("il"),
                                             source.Feminin ? QStringLiteral("e") : QString()));
        lecteur = std::move(csv);
    }

    if (demande.Essai) {
        // The trial runs before Conversions is asked for, so the reader has been used by then; its
        // result is held back to print the conversions above the changes.
        const QString changements = ImportCarnet::Essai(demande.Carnet, *lecteur, demande.NouveauCarnet);
        Affichage::Ecrire(STDOUT_FILENO, Conversions(*lecteur));
        Afficher(STDOUT_FILENO, changements);
        Afficher(STDOUT_FILENO, QStringLiteral("Essai seulement : le carnet %1 est inchangé.").arg(Cite(demande.Carnet)));
        return 0;
    }

    ImportCarnet::TOptions options;
    options.Remplacer = demande.Remplacer;
    options.ForcerAjout = demande.Ajouter;
    options.MalgreVerrou = demande.MalgreVerrou;
    options.NouveauCarnet = demande.NouveauCarnet;
    // The question shows the converted cells ahead of the changes, so the user agrees to both at
    // once. The captures by reference hold because Importer returns before demande and lecteur go
    // away.
    options.Confirmer = [&](const QString &changements) {
        return Confirmer(demande, Conversions(*lecteur) + changements);
    };
    const ImportCarnet::TBilan bilan = ImportCarnet::Importer(demande.Carnet, *lecteur, options);
    // A replacement has its conversions shown with the question; an addition asks nothing through
    // that path, so they are printed here.
    if (!demande.Remplacer)
        Affichage::Ecrire(STDOUT_FILENO, Conversions(*lecteur));
    // The number of entries added, used only by the last message below: 120 before and 125 after
    // gives 5.
    const qsizetype lignes = bilan.Apres - bilan.Avant;

    // The order of the cases matters: the two where nothing was written come first, so the later
    // ones can speak of a logbook that has changed. AvantGardee then decides whether a kept
    // version is mentioned.
    if (!bilan.Ecrit && demande.Remplacer)
        Afficher(STDOUT_FILENO, QStringLiteral("Le fichier donne exactement les fiches du carnet\u00A0: rien à remplacer."));
    else if (!bilan.Ecrit)
        Afficher(STDOUT_FILENO, QStringLiteral("Aucune fiche dans %1\u00A0: le carnet est inchangé.").arg(Cite(nom)));
    else if (demande.Remplacer && !bilan.AvantGardee)
        Afficher(STDOUT_FILENO, QStringLiteral("Carnet remplacé\u00A0: %1 au lieu de %2.")
                             .arg(Fiches(bilan.Apres), Fiches(bilan.Avant)));
    else if (demande.Remplacer)
        Afficher(STDOUT_FILENO, QStringLiteral("Carnet remplacé\u00A0: %1 au lieu de %2. La version remplacée est gardée "
                                        "dans %3.")
                             .arg(Fiches(bilan.Apres), Fiches(bilan.Avant),
                                  Cite(SauvegardeAvantRemplacement::Chemin(demande.Carnet))));
    else
        Afficher(STDOUT_FILENO, QStringLiteral("%1 %2 à %3 (%4 en tout).")
                             .arg(Fiches(lignes), lignes == 1 ? QStringLiteral("ajoutée") : QStringLiteral("ajoutées"),
                                  Cite(demande.Carnet), Nombre(bilan.Apres)));
    for (const QString &avertissement : bilan.Avertissements)
        Afficher(STDERR_FILENO, QStringLiteral("gravolin-carnet\u00A0: %1").arg(avertissement));
    return 0;
}

// Warnings about a readable logbook do not change the exit status, which stays 0; only an
// exception signals a logbook that cannot be read.
int Verifier(const TDemande &demande)
{
    Afficher(STDOUT_FILENO, QStringLiteral("Carnet\u00A0: %1").arg(demande.Carnet));
    BilanCarnet::TBilan bilan;
    try {
        bilan = BilanCarnet::Verifier(demande.Carnet);
    } catch (const ERefusCarnet &) {
        // The verdict goes to standard output, then the same exception goes on to the caller with
        // its reason intact.
        Afficher(STDOUT_FILENO, QStringLiteral("Lisible\u00A0: non"));
        throw;
    }
    Afficher(STDOUT_FILENO, QStringLiteral("Fiches\u00A0: %1").arg(Nombre(bilan.Fiches)));
    Afficher(STDOUT_FILENO, QStringLiteral("Fiches vides\u00A0: %1").arg(Nombre(bilan.FichesVides)));
    Afficher(STDOUT_FILENO,
             QStringLiteral("Octets après la dernière fiche entière\u00A0: %1").arg(Nombre(bilan.OctetsApresDerniere)));
    // The second argument is where the leftover bytes begin in the file: right after the last
    // whole entry.
    for (const QString &ligne : BilanCarnet::LignesHexa(bilan.Reste, bilan.Fiches * qint64(sizeof(TFiche))))
        Afficher(STDOUT_FILENO, ligne);
    Afficher(STDOUT_FILENO, QStringLiteral("Lisible\u00A0: oui"));
    for (const QString &attention : bilan.Attentions)
        Afficher(STDOUT_FILENO, attention);
    return 0;
}

// Returns 0 when something was found and 1 when nothing was, as grep does, so scripts can test it.
int Chercher(const TDemande &demande)
{
    if (demande.Arguments.size() != 1 || RechercheCarnet::Mots(demande.Arguments[0]).isEmpty())
        throw ERefusCarnet(QStringLiteral("indiquez un seul texte à chercher (entre guillemets s'il a des espaces)"));
    // -1 stands for no chosen field. It is replaced only when Champ is not null, and a negative
    // answer from ChampNomme then means an unknown name.
    int champ = -1;
    if (!demande.Champ.isNull() && (champ = RechercheCarnet::ChampNomme(demande.Champ)) < 0)
        throw ERefusCarnet(QStringLiteral("champ %1 inconnu\u00A0: date, alcool, resultats, lieu ou meteo")
                               .arg(Cite(demande.Champ)));
    // A slice at a time, each said as soon as found: the memory taken does
    // not grow with the logbook, and « | head -1 » ends the search.
    TSortieCarnet sortie({});
    // Entries in the slices already gone through. Passing it to Chercher makes the numbers count
    // from the start of the logbook, not of the slice.
    qsizetype lues = 0;
    bool trouve = false;
    BilanCarnet::ParcourirCarnet(demande.Carnet, [&](std::span<const TFiche> fiches) {
        const auto trouvees = RechercheCarnet::Chercher(fiches, demande.Arguments[0], champ, lues);
        QString texte;
        for (const RechercheCarnet::TTrouvee &trouvee : trouvees) {
            // Turns the number in the logbook, from 1, back into an index in this slice: with 1000
            // entries already read, entry 1003 is fiches[2].
            const TFiche &fiche = fiches[static_cast<std::size_t>(trouvee.Numero - 1 - lues)];
            QStringList passages;
            for (const RechercheCarnet::TPassage &passage : trouvee.Passages)
                passages << QStringLiteral("%1\u00A0: %2").arg(passage.Champ, passage.Extrait);
            // The texts from the logbook are filled in by a single arg call: chained calls would
            // take a « %3 » typed in a field for a place to fill.
            texte += QStringLiteral("%1\t%2\t%3\t%4\n")
                         .arg(trouvee.Numero)
                         .arg(RechercheCarnet::UneLigne(TexteChamp::Lire(fiche.Nom)),
                              RechercheCarnet::UneLigne(TexteChamp::Lire(fiche.Telephone)),
                              passages.join(QStringLiteral("\u00A0; ")));
        }
        if (!texte.isEmpty())
            sortie.Ecrire(texte.toUtf8());
        trouve = trouve || !trouvees.empty();
        // Moved forward last, since both the search and the index above need the count as it was
        // before this slice.
        lues += static_cast<qsizetype>(fiches.size());
    });
    return trouve ? 0 : 1;
}

}

namespace CommandesCarnet {

namespace {

using VersionsGardees::Decrire;

}

// The numbers shown are positions in the list from VersionsGardees::Lister, from 1; Restaurer
// looks its number up in a new call to the same function.
int Sauvegardes(const TDemande &demande)
{
    const QList<VersionsGardees::TVersion> versions = VersionsGardees::Lister(demande.Carnet);
    const QString dossier = SauvegardesCarnet::Dossier(demande.Carnet);
    if (versions.isEmpty()) {
        Afficher(STDOUT_FILENO, QStringLiteral("Aucune sauvegarde de %1 dans %2\u00A0: chaque enregistrement qui remplace le "
                                        "carnet en garde la version précédente.")
                             .arg(Cite(demande.Carnet), Cite(dossier)));
        return 0;
    }
    QString texte = QStringLiteral("Versions gardées de %1, dans %2\u00A0:\n").arg(Cite(demande.Carnet), Cite(dossier));
    // The number is padded to three characters to align the rows; description and path go in
    // together, so a % in a path is left alone.
    for (qsizetype i = 0; i < versions.size(); ++i)
        texte += QStringLiteral("%1\t%2\t%3\n").arg(i + 1, 3).arg(Decrire(versions[i]), versions[i].Chemin);
    texte += QStringLiteral("«\u00A0gravolin-carnet restaurer N\u00A0» remet la version N à la place du carnet.\n");
    TSortieCarnet sortie({});
    sortie.Ecrire(texte.toUtf8());
    return 0;
}

// Puts a kept version back as the logbook. The order is strict: open the logbook, load the backup,
// compare, keep the current version, replace, and only then remove the files the version came
// from.
int Restaurer(const TDemande &demande)
{
    const QList<VersionsGardees::TVersion> versions = VersionsGardees::Lister(demande.Carnet);
    bool nombre = false;
    // A wrong number of arguments leaves nombre false, as does text such as « 2a », so the test
    // below refuses both.
    const qsizetype numero = demande.Arguments.size() == 1 ? demande.Arguments[0].toLongLong(&nombre) : 0;
    // With no versions the upper bound is 0 and every number is refused, so the index taken below
    // is always within the list.
    if (!nombre || numero < 1 || numero > versions.size())
        throw ERefusCarnet(versions.isEmpty()
                               ? QStringLiteral("aucune sauvegarde de %1 à restaurer").arg(Cite(demande.Carnet))
                               : QStringLiteral("indiquez le numéro d'une version, de 1 à %1 (voir «\u00A0gravolin-carnet "
                                                "sauvegardes\u00A0»)")
                                     .arg(Nombre(versions.size())));
    const VersionsGardees::TVersion &version = versions[numero - 1];
    RefusCarnetOuvert::TOptions prise;
    prise.MalgreVerrou = demande.MalgreVerrou;
    // A logbook gone missing is what a backup is for.
    prise.NouveauCarnet = true;
    TCarnetOuvert carnet(demande.Carnet);
    RefusCarnetOuvert::Ouvrir(carnet, prise);
    FichierFiches::TCarnetLu sauvegarde;
    try {
        sauvegarde = FichierFiches::Charger(version.Chemin);
    } catch (const EInOutError &erreur) {
        BilanCarnet::RefuserLecture(version.Chemin, erreur);
    }
    // A backup deleted since the listing loads as absent and empty; without this test, the logbook
    // would be replaced by nothing.
    if (sauvegarde.Empreinte.Absent)
        throw ERefusCarnet(QStringLiteral("la sauvegarde %1 a disparu").arg(Cite(version.Chemin)));
    const QByteArray condensat = FichierFiches::Condensat(sauvegarde.Fiches, sauvegarde.Reste);
    // A missing logbook is restored whatever the digests say; only one that exists with the same
    // entries and the same leftover bytes makes the command stop here.
    if (!carnet.Empreinte().Absent && condensat == carnet.Empreinte().Condensat) {
        Afficher(STDOUT_FILENO, QStringLiteral("La version %1 (%2) est déjà celle du carnet %3\u00A0: rien n'est remplacé.")
                             .arg(numero)
                             .arg(Decrire(version), Cite(demande.Carnet)));
        return 0;
    }
    // Kept before anything is replaced: a restore can always be undone.
    const bool gardee = !RefusCarnetOuvert::GarderVersionActuelle(carnet).isEmpty();
    // It is the logbook again: the files that held it go (the next save
    // keeps it anew), or the logbook would count twice among the ten and
    // pruning would push a distinct version out. The file itself takes the
    // logbook's place where it can: a restore killed between its save and
    // the removal would leave the version at its old number, pruned too
    // early if another program then wrote over the logbook.
    // Its other names (the copy kept apart by a replacement) go after.
    const auto noms = static_cast<std::uint64_t>(std::count_if(
        version.Fichiers.cbegin(), version.Fichiers.cend(),
        [&](const QString &fichier) { return MemeFichier(fichier, version.Chemin); }));
    // noms counts the names in version.Fichiers that lead to the very file being moved: two hard
    // links give 2, while a separate copy with equal content is not counted.
    std::optional<QStringList> remise =
        RefusCarnetOuvert::Remettre(carnet, version.Chemin, sauvegarde.Fiches.size(), condensat, noms);
    // Without a value from Remettre, the file could not take the logbook's place, and the loaded
    // entries are saved in the ordinary way. Either path gives its warnings.
    QStringList avertissements =
        remise ? *std::move(remise) : RefusCarnetOuvert::Enregistrer(carnet, sauvegarde.Fiches, sauvegarde.Reste);
    bool retirees = true;
    // A file already gone counts as removed, which is the case of one that has just become the
    // logbook. &= evaluates its right side each time, so one failure does not stop the other
    // removals.
    for (const QString &fichier : version.Fichiers)
        retirees &= QFile::remove(fichier) || !QFileInfo::exists(fichier);
    // Pruning waits until all the old names are gone, since one left behind would still take a
    // place among the versions.
    if (retirees)
        avertissements << RefusCarnetOuvert::Elaguer(carnet);
    Afficher(STDOUT_FILENO, QStringLiteral("Version %1 (%2) remise à la place du carnet %3%4")
                         .arg(Nombre(numero), Decrire(version), Cite(demande.Carnet),
                              gardee ? QStringLiteral("\u00A0; la version remplacée est gardée parmi les sauvegardes "
                                                      "(numéro 1).")
                                     : QStringLiteral(".")));
    for (const QString &avertissement : avertissements)
        Afficher(STDERR_FILENO, QStringLiteral("gravolin-carnet\u00A0: %1").arg(avertissement));
    return 0;
}

// With --supprimer this deletes one recovery copy and returns; otherwise it lists them. Both use
// the order given by CopieSecours::Lister, so a number read in the listing holds as long as the
// copies do not change.
int Copies(const TDemande &demande)
{
    const QList<CopieSecours::TCopie> copies = CopieSecours::Lister(demande.Carnet);
    // The division drops an incomplete entry at the end: a copy of two entries and a few bytes is
    // announced as 2.
    const auto decrire = [](const CopieSecours::TCopie &copie) {
        return QStringLiteral("écrite le %1, %2")
            .arg(HeureEnFrancais::DateEtSeconde(copie.Quand), Fiches(copie.Taille / TailleFiche));
    };
    if (!demande.Supprimer.isEmpty()) {
        bool nombre = false;
        const qsizetype numero = demande.Supprimer.toLongLong(&nombre);
        // Refuses text that is not a number, zero, negatives and anything past the end, so
        // copies[numero - 1] exists below.
        if (!nombre || numero < 1 || numero > copies.size())
            throw ERefusCarnet(copies.isEmpty()
                                   ? QStringLiteral("aucune copie de secours de %1 à effacer").arg(Cite(demande.Carnet))
                                   : QStringLiteral("indiquez le numéro d'une copie, de 1 à %1 (voir «\u00A0gravolin-carnet "
                                                    "copies\u00A0»)")
                                         .arg(Nombre(copies.size())));
        const CopieSecours::TCopie &copie = copies[numero - 1];
        if (!CopieSecours::Supprimer(copie))
            throw ERefusCarnet(QStringLiteral("la copie de secours %1 n'a pas pu être effacée").arg(Cite(copie.Chemin)));
        Afficher(STDOUT_FILENO, QStringLiteral("Copie de secours %1 (%2) effacée.").arg(Nombre(numero), decrire(copie)));
        return 0;
    }
    // An empty list is a normal result with status 0 here, whereas asking to delete from it is
    // refused above.
    if (copies.isEmpty()) {
        Afficher(STDOUT_FILENO, QStringLiteral("Aucune copie de secours de %1.").arg(Cite(demande.Carnet)));
        return 0;
    }
    QString texte = QStringLiteral("Copies de secours de %1, la plus récente d'abord\u00A0:\n").arg(Cite(demande.Carnet));
    for (qsizetype i = 0; i < copies.size(); ++i)
        texte += QStringLiteral("%1\t%2\t%3\n").arg(i + 1, 3).arg(decrire(copies[i]), copies[i].Chemin);
    texte += QStringLiteral("Le programme les propose à l'ouverture du carnet\u00A0; «\u00A0gravolin-carnet copies "
                            "--supprimer N\u00A0» efface la copie N.\n");
    TSortieCarnet sortie({});
    sortie.Ecrire(texte.toUtf8());
    return 0;
}

}
