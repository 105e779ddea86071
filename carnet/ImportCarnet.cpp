/*
 * Turns the rows of a file into logbook entries, then appends them to a logbook, replaces its
 * entries with them, or reports what a replacement would change. The header comes first and gives
 * a map from columns to fields, through which each later row is read. Refused rows are gathered
 * and thrown together when the rows run out or the reader fails. Appending pulls rows while the
 * new file is being written, so a refusal can come out of the write callback. Replacing compares
 * digests first, and goes back to the old entries only when something changed.
 */
#include "ImportCarnet.h"

#include "BilanCarnet.h"
#include "ComparaisonImport.h"
#include "EInOutError.h"
#include "ERefusCarnet.h"
#include "FichesConnues.h"
#include "SauvegardeAvantRemplacement.h"
#include "LecteurCsv.h"
#include "LignesComparaison.h"
#include "LibellesChamps.h"
#include "MessagesSysteme.h"
#include "NomColonne.h"
#include "RechercheCarnet.h"
#include "RefusCarnetOuvert.h"
#include "TexteChamp.h"
#include "TexteImporte.h"

#include <QBuffer>

#include <array>
#include <optional>
#include <vector>

namespace ImportCarnet {

namespace {

using MessagesSysteme::Cite;
using MessagesSysteme::Fiches;
using MessagesSysteme::Nombre;

constexpr std::size_t NombreChamps = LibellesChamps.size();

using NomColonne::Cle;

QString ListeColonnes()
{
    QStringList noms;
    for (const TLibelleChamp &colonne : LibellesChamps)
        noms << Cite(colonne.Nom);
    return noms.join(QStringLiteral(", "));
}

// For each column of the file, the field it fills; trailing columns without
// a name are ignored, as long as their cells are empty.
struct TColonnes {
    // One element per named column, in file order: Champ[j] tells what column j fills.
    std::vector<int> Champ; // index in LibellesChamps, or ColonneFiche
    qsizetype Nommees = 0;
    qsizetype Fiche = -1; // the column of the entries' numbers, if any
};

// Marks in TColonnes::Champ the column that fills no field. It must stay outside the indices of
// LibellesChamps and be tested before an element of Champ is used as one.
constexpr int ColonneFiche = -1;

QString NomDe(int champ)
{
    return Cite(champ == ColonneFiche ? NomColonne::Fiche : LibellesChamps[static_cast<std::size_t>(champ)].Nom);
}

// Throws at the first column that is unknown or repeated, then at the first field without a
// column. On return each field has exactly one column, so an accepted row fills them all.
TColonnes Placer(const TLignesImport::TLigne &entete)
{
    // Only blanks at the end are dropped: a header of three names and two blank cells gives 3,
    // while a blank between two names stays and is refused below as a column without a name.
    qsizetype nommees = entete.Nombre;
    while (nommees > 0 && entete.Champs[nommees - 1].trimmed().isEmpty())
        --nommees;
    TColonnes colonnes;
    colonnes.Nommees = nommees;
    // The inverse of Champ: for each field, its column, or -1 until one is found. It serves to
    // catch both repeated and missing fields.
    std::array<qsizetype, NombreChamps> place;
    place.fill(-1);
    for (qsizetype j = 0; j < nommees; ++j) {
        const QString cle = Cle(entete.Champs[j]);
        // Only the first such column is taken. A second one goes on to the search among the
        // fields, like any other name.
        if (NomColonne::EstFiche(entete.Champs[j]) && colonnes.Fiche < 0) {
            colonnes.Fiche = j;
            colonnes.Champ.push_back(ColonneFiche);
            continue;
        }
        int trouve = -1;
        for (std::size_t k = 0; k < NombreChamps; ++k)
            if (Cle(LibellesChamps[k].Nom) == cle)
                trouve = static_cast<int>(k);
        const QString nom = entete.Champs[j].trimmed();
        if (trouve < 0)
            throw ERefusCarnet(QStringLiteral("ligne %1 (en-tête), colonne %2\u00A0: %3 n'est pas une colonne du carnet, "
                                              "qui a %4")
                                   .arg(Nombre(entete.Ligne), Nombre(j + 1),
                                        nom.isEmpty() ? QStringLiteral("une colonne sans nom") : Cite(nom),
                                        ListeColonnes()));
        // Without this, the later of two columns for one field would silently overwrite the
        // earlier in every row.
        if (place[static_cast<std::size_t>(trouve)] >= 0)
            throw ERefusCarnet(QStringLiteral("ligne %1 (en-tête), colonne %2\u00A0: %3 déjà en colonne %4")
                                   .arg(Nombre(entete.Ligne), Nombre(j + 1),
                                        Cite(LibellesChamps[static_cast<std::size_t>(trouve)].Nom),
                                        Nombre(place[static_cast<std::size_t>(trouve)] + 1)));
        place[static_cast<std::size_t>(trouve)] = j;
        colonnes.Champ.push_back(trouve);
    }
    for (std::size_t k = 0; k < NombreChamps; ++k)
        if (place[k] < 0)
            throw ERefusCarnet(QStringLiteral("ligne %1 (en-tête)\u00A0: la colonne %2 manque\u00A0; il faut %3")
                                   .arg(Nombre(entete.Ligne), Cite(LibellesChamps[k].Nom), ListeColonnes()));
    return colonnes;
}

// The number in a « Fiche » cell: 0 when empty, -1 when it is no number.
qsizetype Numero(const QString &cellule)
{
    const QString texte = cellule.trimmed();
    if (texte.isEmpty())
        return 0;
    bool lu = false;
    const qsizetype numero = texte.toLongLong(&lu);
    // 0 is kept for the empty cell, so a written "0" gives -1, as do "-3" and "12a"; "12" gives
    // 12.
    return lu && numero > 0 ? numero : -1;
}

// Throws ERefusLigne at the first cell that does not fit, with the fields before it already
// stored: the caller must blank fiche before using it again. numero may be null, and is left alone
// when the file has no such column.
void Remplir(const TLignesImport::TLigne &ligne, const TColonnes &colonnes, TFiche &fiche, qsizetype *numero)
{
    // j counts from 0. Columns past the named ones have no element in Champ, so they are told by
    // position, from 1.
    const auto refuser = [&](qsizetype j, const QString &raison) {
        if (j < colonnes.Nommees)
            throw ERefusLigne(QStringLiteral("ligne %1, champ %2\u00A0: %3")
                                  .arg(Nombre(ligne.Ligne), NomDe(colonnes.Champ[static_cast<std::size_t>(j)]), raison));
        throw ERefusLigne(QStringLiteral("ligne %1, colonne %2\u00A0: %3").arg(Nombre(ligne.Ligne), Nombre(j + 1), raison));
    };
    // The count of cells is also the index of the first absent one: 3 cells under 5 named columns
    // blame index 3, the fourth column.
    if (ligne.Nombre < colonnes.Nommees)
        refuser(ligne.Nombre,
                QStringLiteral("absent (%1 colonnes au lieu de %2)").arg(Nombre(ligne.Nombre), Nombre(colonnes.Nommees)));
    // Extra cells pass only when truly empty. There is no trimming here, unlike in the header, so
    // a lone space is refused.
    for (qsizetype j = colonnes.Nommees; j < ligne.Nombre; ++j)
        if (!ligne.Champs[j].isEmpty())
            refuser(j, QStringLiteral("colonne en trop, après les %1 de l'en-tête").arg(Nombre(colonnes.Nommees)));
    for (qsizetype j = 0; j < colonnes.Nommees; ++j) {
        // A cell that is no number does not refuse the row: -1 is handed on, and the comparison
        // receives it with the other numbers.
        if (j == colonnes.Fiche) {
            if (numero)
                *numero = Numero(ligne.Champs[j]);
            continue;
        }
        const TLibelleChamp &libelle = LibellesChamps[static_cast<std::size_t>(colonnes.Champ[static_cast<std::size_t>(j)])];
        // Stocker answers with the reason for a refusal, empty when the text was stored.
        const QString raison = TexteImporte::Stocker(ligne.Champs[j], libelle.PlusieursLignes, fiche.*libelle.Champ);
        if (!raison.isEmpty())
            refuser(j, raison);
    }
}

// Every row the logbook cannot hold, said in one refusal: the file is
// mended in one go, not once per run.
class TRefusLignes {
public:
    void Ajouter(const ERefusCarnet &refus)
    {
        if (Premiers_.size() < Montres)
            Premiers_ << refus.Message();
        ++Nombre_;
    }
    // Throws the refusals so far, with refus after them when given.
    void Lever(const ERefusCarnet *refus = nullptr)
    {
        if (refus)
            Ajouter(*refus);
        // A single refusal keeps its own message, without the heading and the count.
        if (Nombre_ == 1)
            throw ERefusCarnet(Premiers_[0]);
        // Nothing refused: returning lets callers end every reading with Lever(). When refus is
        // given the count is at least 1, so the call always throws.
        if (Nombre_ == 0)
            return;
        QString message = QStringLiteral("%1\u00A0lignes refusées\u00A0:\n  %2")
                              .arg(Nombre(Nombre_), Premiers_.join(QStringLiteral("\n  ")));
        // Nombre_ counts past the messages kept: 23 refusals show 20 and then say 3 more.
        if (Nombre_ > Montres)
            message += QStringLiteral("\n  et %1 de plus").arg(Nombre(Nombre_ - Montres));
        throw ERefusCarnet(message);
    }

private:
    static constexpr qsizetype Montres = 20;
    QStringList Premiers_;
    qsizetype Nombre_ = 0;
};

// The next row that the logbook can hold, into fiche (blank before); the
// others go to refus. False at the end of the file. ligne is the reader's,
// kept from row to row.
bool LigneSuivante(TLignesImport &lecteur, const TColonnes &colonnes, TLignesImport::TLigne &ligne, TRefusLignes &refus,
                   TFiche &fiche, qsizetype *numero = nullptr)
{
    // Goes round once per refused row, so one call may consume many rows of the file before it
    // returns.
    for (;;) {
        try {
            if (!lecteur.Lire(ligne))
                return false;
            Remplir(ligne, colonnes, fiche, numero);
            return true;
        } catch (const ERefusLigne &refusee) {
            // ERefusLigne is also an ERefusCarnet, so this handler must stay first; otherwise the
            // first bad row would end the reading.
            refus.Ajouter(refusee);
            // Drops the fields stored before the refused cell, which would otherwise remain under
            // the next row.
            fiche = TFiche{};
        } catch (const ERefusCarnet &illisible) {
            // Always throws, since it is given a refusal: the loop never goes back to a reader
            // that has failed. The rows refused earlier are told in the same message.
            refus.Lever(&illisible);
        }
    }
}

// The summary of a replacement: what it changes, entry by entry, at most
// auPlus changes (-1: all).
QString Changements(const ComparaisonFiches::TComparaison &comparaison, const ComparaisonImport::TCitees &citees,
                    std::span<const TFiche> nouvelles, qsizetype auPlus)
{
    QStringList lignes;
    lignes << QStringLiteral("Le carnet passe de %1 à %2.").arg(Fiches(comparaison.Avant), Fiches(comparaison.Apres));
    // at() throws when an entry to quote was not collected, so citees must come from a Relire
    // given the same auPlus, or -1.
    const QStringList changements = LignesComparaison::Lignes(
        comparaison, [&citees](qsizetype i) -> const TFiche & { return citees.at(i); }, nouvelles, auPlus);
    for (const QString &changement : changements)
        lignes << QStringLiteral("  ") + changement;
    // With auPlus 20, the hint appears from the 21st change on.
    if (auPlus >= 0 && static_cast<qsizetype>(comparaison.Changements.size()) > auPlus)
        lignes << QStringLiteral("«\u00A0importer --essai\u00A0» les montre tous, sans rien changer.");
    if (std::any_of(comparaison.Changements.begin(), comparaison.Changements.end(),
                    [](const ComparaisonFiches::TChangement &c) { return c.Genre == ComparaisonFiches::TChangement::Supprimees; }))
        lignes << QStringLiteral("Les fiches supprimées restent dans la version remplacée, qui est gardée.");
    return lignes.join(u'\n');
}

const QString RienARemplacer = QStringLiteral("Le fichier donne exactement les fiches du carnet\u00A0: rien à remplacer.");

// The rows read, and the numbers of their « Fiche » cells when the file
// has that column.
struct TLues {
    FichierFiches::TFiches Fiches;
    // Empty when the file has no such column; otherwise one number per entry of Fiches, in the
    // same order.
    std::vector<qsizetype> Numeros;
};

RefusCarnetOuvert::TOptions Prise(const TOptions &options)
{
    RefusCarnetOuvert::TOptions prise;
    prise.MalgreVerrou = options.MalgreVerrou;
    prise.NouveauCarnet = options.NouveauCarnet;
    return prise;
}

// Reads the rows; called once the logbook is reduced to its digests.
using TLire = std::function<TLues()>;

// The logbook and the rows are never held together: the logbook goes once
// its entries are digests, and is read again only for the bytes of the
// fields kept and the texts the summary quotes.
TBilan Remplacer(const QString &chemin, const TLire &lire, const TOptions &options)
{
    // Enough to judge at a glance; --essai shows them all.
    constexpr qsizetype ChangementsMontres = 20;
    // Stays in scope to the end: the reading, the copy kept and the write all go through it.
    TCarnetOuvert carnet(chemin);
    ComparaisonFiches::TEmpreintesFiches anciennes;
    {
        const FichierFiches::TFiches chargees = RefusCarnetOuvert::Ouvrir(carnet, Prise(options));
        anciennes.reserve(chargees.size());
        ComparaisonImport::AjouterAvantExport(chargees, anciennes);
    }
    // A refused row throws from here, before the user is asked anything and before anything is
    // written.
    TLues lues = lire();
    TBilan bilan;
    // Apres starts equal to Avant, so that the early return reports an unchanged logbook.
    bilan.Avant = bilan.Apres = static_cast<qsizetype>(anciennes.size());
    const ComparaisonFiches::TComparaison comparaison =
        ComparaisonFiches::Comparer(anciennes, ComparaisonFiches::EmpreintesDe(lues.Fiches), lues.Numeros);
    // Swapping with a temporary gives the memory back at once, where clear() would keep the
    // capacity. The comparison is all that is needed from here on.
    ComparaisonFiches::TEmpreintesFiches().swap(anciennes);
    if (comparaison.Changements.empty())
        return bilan;
    // Relire also writes into lues.Fiches, putting old bytes back in fields that did not really
    // change. It must therefore run before the summary and before Enregistrer, which both use
    // those entries. A missing logbook has nothing to read again.
    const ComparaisonImport::TCitees citees = carnet.Empreinte().Absent
        ? ComparaisonImport::TCitees()
        : ComparaisonImport::Relire(carnet.Chemin(), comparaison, lues.Fiches, ChangementsMontres);
    // Without a Confirmer the replacement goes ahead. A no leaves by an exception, before the
    // first write.
    if (options.Confirmer
        && !options.Confirmer(Changements(comparaison, citees, lues.Fiches, ChangementsMontres)))
        throw ERefusCarnet(QStringLiteral("remplacement abandonné"));
    // The current version must be secured before Enregistrer puts the new one in its place. Poser
    // comes only after that write: if Enregistrer throws, it is not reached.
    std::optional<SauvegardeAvantRemplacement::TGarde> avant;
    if (!carnet.Empreinte().Absent)
        avant.emplace(carnet.Chemin(), RefusCarnetOuvert::GarderVersionActuelle(carnet));
    bilan.Avertissements = RefusCarnetOuvert::Enregistrer(carnet, lues.Fiches);
    if (avant) {
        bilan.AvantGardee = true;
        // The new logbook is already in place, so a failure here becomes a warning and not a
        // refusal.
        if (const QString echec = avant->Poser(); !echec.isEmpty())
            bilan.Avertissements << echec;
        bilan.Avertissements << RefusCarnetOuvert::Elaguer(carnet);
    }
    bilan.Apres = static_cast<qsizetype>(lues.Fiches.size());
    bilan.Ecrit = true;
    return bilan;
}

// Fills the next new entry, blank before; false when there is none.
using TSuivante = std::function<bool(TFiche &)>;

// The logbook's entries, then the new ones as suivante gives them, each
// slice written to the new file as soon as it is full: a large import
// never holds its whole table, and the disk writes while the rest is read.
TBilan Ajouter(const QString &chemin, const TSuivante &suivante, const TOptions &options)
{
    // Under a megabyte: the slice stays in the processor's cache.
    constexpr std::size_t FichesParTranche = 512;
    TCarnetOuvert carnet(chemin);
    // Kept whole to the end, unlike in Remplacer: the entries are written back as they are, ahead
    // of the new ones.
    const FichierFiches::TFiches anciennes = RefusCarnetOuvert::Ouvrir(carnet, Prise(options));
    TBilan bilan;
    bilan.Avant = bilan.Apres = static_cast<qsizetype>(anciennes.size());
    FichierFiches::TFiches tranche(FichesParTranche);
    // The first row is fetched before any write, so a file with only a header leaves the logbook
    // untouched and Ecrit false. The loop below starts with this row already in the slice.
    if (!suivante(tranche[0]))
        return bilan;

    // With ForcerAjout the set is built from no entries, so no row counts as present and the test
    // at the end lets the file through. Only old entries go in: rows that repeat one another
    // within the file are not counted.
    const TFichesConnues connues(options.ForcerAjout ? std::span<const TFiche>() : std::span<const TFiche>(anciennes));
    qsizetype lignes = 0;
    qsizetype presentes = 0;
    // The callback runs inside Enregistrer and fills lignes, which is read only after it returns.
    // Exceptions from suivante, such as refused rows, also pass through Enregistrer.
    bilan.Avertissements = RefusCarnetOuvert::Enregistrer(carnet, [&](const FichierFiches::TEcrireFiches &ecrire) {
        ecrire(anciennes);
        std::size_t n = 0;
        // At the top of each turn tranche[n] holds a row not yet counted. With 513 rows, the 512th
        // fills the slice, which is written and n goes back to 0; the last row then sits in slot 0
        // and goes out with first(1).
        do {
            ++lignes;
            if (connues.Contient(tranche[n]))
                ++presentes;
            if (++n == tranche.size()) {
                ecrire(tranche);
                n = 0;
            }
            // After a full slice the slots still hold rows already written, and suivante expects a
            // blank entry.
            tranche[n] = TFiche{};
        } while (suivante(tranche[n]));
        ecrire(std::span(tranche).first(n));
        // The share is known only after the last row, so the refusal comes here, with the callback
        // still running. Of 5 rows, 3 known ones refuse the file (6 >= 5) and 2 let it through (4
        // < 5); exactly half is refused.
        if (presentes > 0 && presentes * 2 >= lignes)
            throw ERefusCarnet(QStringLiteral("%1 des %2 lignes du fichier sont déjà des fiches du carnet, à la casse, "
                                              "aux espaces ou à l'écriture de l'année près\u00A0: c'est sans doute un "
                                              "export modifié, que l'ajout mettrait en double. Pour que le carnet devienne "
                                              "le fichier, utilisez «\u00A0importer --remplacer\u00A0»\u00A0; pour "
                                              "l'ajouter tout de même, «\u00A0importer --ajouter\u00A0»")
                                   .arg(Nombre(presentes), Nombre(lignes)));
    });
    bilan.Apres = bilan.Avant + lignes;
    bilan.Ecrit = true;
    return bilan;
}

// Consumes the header row, so it must be called once, before any other row is read from lecteur.
TColonnes LireEnTete(TLignesImport &lecteur)
{
    TLignesImport::TLigne entete;
    if (!lecteur.Lire(entete))
        throw ERefusCarnet(QStringLiteral("le fichier est vide\u00A0: il lui faut au moins la ligne d'en-tête (%1)")
                               .arg(ListeColonnes()));
    return Placer(entete);
}

TLues LireLignes(TLignesImport &lecteur, const TColonnes &colonnes)
{
    TLues lues;
    // An upper bound is enough: refused rows only leave room unused.
    lues.Fiches.reserve(static_cast<std::size_t>(lecteur.LignesAuPlus()));
    TRefusLignes refus;
    TLignesImport::TLigne ligne;
    qsizetype numero = 0;
    // Each turn appends a blank entry for LigneSuivante to fill, including the turn that finds the
    // end of the file. Three good rows make four entries, hence the pop_back() after the loop. A
    // number is pushed only for an accepted row, which keeps Numeros in step with Fiches.
    while (LigneSuivante(lecteur, colonnes, ligne, refus, lues.Fiches.emplace_back(TFiche{}),
                         colonnes.Fiche >= 0 ? &numero : nullptr))
        if (colonnes.Fiche >= 0)
            lues.Numeros.push_back(numero);
    lues.Fiches.pop_back();
    // Comes after the last row so that every refusal is told; entries read from a file with
    // refused rows are not returned.
    refus.Lever();
    return lues;
}

}

FichierFiches::TFiches FichesDepuisCsv(const QByteArray &csv)
{
    QBuffer tampon;
    tampon.setData(csv);
    tampon.open(QIODevice::ReadOnly);
    TLecteurCsv lecteur(tampon);
    // LireEnTete is an argument, so it has taken the header before LireLignes starts on the rows.
    return LireLignes(lecteur, LireEnTete(lecteur)).Fiches;
}

// lecteur must still be at its header, as that row is read here.
FichierFiches::TFiches FichesDepuis(TLignesImport &lecteur)
{
    return LireLignes(lecteur, LireEnTete(lecteur)).Fiches;
}

TBilan Importer(const QString &chemin, FichierFiches::TFiches nouvelles, const TOptions &options)
{
    // Moving out of nouvelles relies on Remplacer calling its reader once. There are no entry
    // numbers here, so the comparison gets an empty list.
    if (options.Remplacer)
        return Remplacer(chemin, [&nouvelles] { return TLues{std::move(nouvelles), {}}; }, options);
    std::size_t i = 0;
    return Ajouter(
        chemin,
        [&](TFiche &fiche) {
            if (i == nouvelles.size())
                return false;
            fiche = nouvelles[i++];
            return true;
        },
        options);
}

TBilan Importer(const QString &chemin, TLignesImport &lecteur, const TOptions &options)
{
    const TColonnes colonnes = LireEnTete(lecteur);
    if (options.Remplacer)
        return Remplacer(chemin, [&] { return LireLignes(lecteur, colonnes); }, options);
    // Declared outside the callback because refusals build up from one call to the next, until the
    // rows run out.
    TRefusLignes refus;
    TLignesImport::TLigne ligne;
    return Ajouter(
        chemin,
        [&](TFiche &fiche) {
            if (LigneSuivante(lecteur, colonnes, ligne, refus, fiche))
                return true;
            // Must come before the false: a file whose rows were all refused would otherwise pass
            // for one without rows. It throws from Ajouter's first fetch or from within the write,
            // depending on whether a good row came first.
            refus.Lever();
            return false;
        },
        options);
}

QString Essai(const QString &chemin, TLignesImport &lecteur, bool nouveauCarnet)
{
    const TColonnes colonnes = LireEnTete(lecteur);
    TLues lues = LireLignes(lecteur, colonnes);
    ComparaisonFiches::TEmpreintesFiches anciennes;
    bool present = false;
    try {
        // Slices arrive in file order and are appended, so a digest's index is the entry's index,
        // as Relire needs.
        present = FichierFiches::Parcourir(chemin, [&anciennes](std::span<const TFiche> tranche) {
            ComparaisonImport::AjouterAvantExport(tranche, anciennes);
        });
    } catch (const EInOutError &erreur) {
        BilanCarnet::RefuserLecture(chemin, erreur);
    }
    // Told as the replacement itself would be: a logbook seen before and
    // gone is no empty one.
    if (!present)
        BilanCarnet::ChargerPourEcrire(chemin, nouveauCarnet);
    const ComparaisonFiches::TComparaison comparaison =
        ComparaisonFiches::Comparer(anciennes, ComparaisonFiches::EmpreintesDe(lues.Fiches), lues.Numeros);
    // Settled on the digests alone, without a second reading of the logbook.
    if (comparaison.Changements.empty())
        return RienARemplacer;
    // -1 goes to both calls, so that each entry the full summary quotes has been collected. Relire
    // is done before Changements starts, and the summary sees the old bytes it put back in
    // lues.Fiches.
    return Changements(comparaison, ComparaisonImport::Relire(chemin, comparaison, lues.Fiches, -1), lues.Fiches, -1);
}

// Default options: the rows are appended, and a file that looks like an edited export is refused.
// A csv with only its header returns 0.
qsizetype ImporterCsv(const QString &chemin, const QByteArray &csv)
{
    const TBilan bilan = Importer(chemin, FichesDepuisCsv(csv), {});
    return bilan.Apres - bilan.Avant;
}

}
