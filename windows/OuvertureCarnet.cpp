/*
 * Opens the logbook in two steps that share the TForm2 passed in. ReserverLeCarnet takes the lock,
 * or explains over the welcome window why it cannot, and reads no entry. ChargerLeCarnet then
 * fills the table, checks that the file can be written, gathers the notices in one box and offers
 * the recovery copies. It does not look at the lock itself, so it counts on ReserverLeCarnet
 * having returned true. What leaving must know about a copy taken back is left in
 * carnet.Ouverture.
 */
#include "OuvertureCarnet.h"

#include "BoiteMessage.h"
#include "CopieSecours.h"
#include "DescriptionCopie.h"
#include "ECarnetIntrouvable.h"
#include "EInOutError.h"
#include "TexteErreurSysteme.h"
#include "FichierFiches.h"
#include "Gestionnaire.h"
#include "HeureEnFrancais.h"
#include "MemoireCarnets.h"
#include "TraceCarnets.h"
#include "Unit1.h"
#include "Unit2.h"

#include <cerrno>
#include <optional>
#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QStringList>

namespace {

// « du 15 décembre à 12 h 01 »
QString DateEnFrancais(const QDateTime &quand)
{
    // The locale is fixed so that the month is in French whatever the system's language. The
    // quoted parts of the format are literal text; without the quotes, the d of « du » would be
    // read as a day number.
    return QLocale(QLocale::French, QLocale::France).toString(quand.date(), QStringLiteral("'du 'd MMMM' à '"))
        + HeureEnFrancais::Minute(quand.time());
}

QString Fiches(qint64 nombre)
{
    return nombre == 1 ? QStringLiteral("1\u00A0fiche") : QStringLiteral("%1\u00A0fiches").arg(nombre);
}

// Why the logbook could not be read, for the angler, and what to do (a
// sentence without its full stop); only inside a catch.
TCause CauseLectureEnCours()
{
    // Rethrowing the exception being handled lets its type choose the branch. Called with no
    // exception in flight, the bare throw would end the program through std::terminate.
    try {
        throw;
    } catch (const EInOutError &erreur) {
        switch (erreur.Errno()) {
        case EACCES:
        case EPERM:
        case EISDIR:
            return {QStringLiteral("vous n'avez pas le droit de le lire, ou ce n'est pas un fichier ordinaire (un "
                                   "tube, un périphérique)"),
                    QStringLiteral("Rendez-le lisible (chmod\u00A0u+r) ou remettez le vrai carnet à sa place")};
        // A path that leads nowhere: the remedy is to bring the disk back, not to change
        // permissions as in the group above.
        case ENOENT:
        case EINVAL:
        case ENOTDIR:
        case ENAMETOOLONG:
            return {QStringLiteral("son dossier est introuvable (un disque non monté, un lien vers rien\u00A0?)"),
                    QStringLiteral("Rebranchez le disque du carnet")};
        // Any other errno, EIO for example, is told with the system's own text between the
        // brackets, as no precise remedy is known here.
        default:
            return {QStringLiteral("le disque a signalé une erreur (%1)").arg(TexteErreurSysteme(erreur)),
                    QStringLiteral("Vérifiez le disque du carnet")};
        }
    } catch (...) {
        // Still inside a handler, so CauseEnCours finds the same exception in flight.
        return CauseEnCours();
    }
}

// One copy, told by what it changes in the logbook, or by its size when it
// is too large to read now. True when it was taken back.
bool OffrirCopie(TForm2 &carnet, const CopieSecours::TCopie &copie,
                 const ComparaisonFiches::TEmpreintesFiches &empreintes)
{
    // Whole entries only: the division drops a partial one at the end, so a copy two and a half
    // entries long counts as 2. One shorter than a single entry counts as 0, and is deleted below
    // without a question since it has nothing to give back.
    const qint64 nombre = copie.Taille / qint64(sizeof(TFiche));
    if (nombre == 0) {
        CopieSecours::Supprimer(copie);
        return false;
    }
    TTableFiches &table = carnet.Table();
    const FichierFiches::TEmpreinte &charge = carnet.Carnet().Empreinte();
    // An earlier Gravolin's copy: only a size that differs tells.
    const bool inconnue = copie.BaseInconnue
        && (copie.TailleBase < 0 || (!charge.Absent && charge.Taille == copie.TailleBase));
    // At most one of the two flags is true, so one warning at most is added below. Take a copy
    // with BaseInconnue and a TailleBase of 1000: a logbook of 1000 bytes gives inconnue, one of
    // 1200 bytes or an absent one gives autreVersion. When the base is known, the digests alone
    // decide.
    const bool autreVersion = !inconnue && (copie.BaseInconnue || copie.Condensat != table.CondensatCharge());
    QString texte = QStringLiteral("Une copie de secours %1 contient des fiches non enregistrées (%2).")
                        .arg(DateEnFrancais(copie.Quand), Fiches(nombre));
    // Three outcomes: no value leaves the sentence out, an empty text means that nothing differs
    // from the logbook, and anything else lists the changes.
    if (const std::optional<QString> changements =
            DescriptionCopie::Decrire(copie.Chemin, empreintes))
        texte += changements->isEmpty() ? QStringLiteral(" Ses fiches sont celles du carnet.")
                                        : QStringLiteral(" Par rapport au carnet\u00A0: %1.").arg(*changements);
    if (inconnue) {
        texte += QStringLiteral(" Elle a été écrite par une version plus ancienne du Gravolin, qui ne dit pas de "
                                "quelle version du carnet elle est partie\u00A0: si vous la reprenez, vous "
                                "choisirez en quittant le carnet laquelle des deux versions garder\u00A0; celle qui "
                                "est remplacée va dans les sauvegardes.");
    } else if (autreVersion) {
        texte += QStringLiteral(" Le carnet a changé depuis\u00A0: il contient maintenant %1. Si vous reprenez la "
                                "copie, vous choisirez en quittant le carnet laquelle des deux versions garder\u00A0; "
                                "celle qui est remplacée va dans les sauvegardes.")
                     .arg(Fiches(table.NbFiches()));
    }
    texte += QStringLiteral("\n\n«\u00A0Reprendre cette copie\u00A0» montre ses fiches, à enregistrer en quittant le "
                            "carnet. «\u00A0Plus tard\u00A0» la garde pour la prochaine ouverture. "
                            "«\u00A0Supprimer cette copie\u00A0» l'efface.\n\n%1")
                 .arg(QDir::toNativeSeparators(copie.Chemin));
    switch (PoserQuestion(&carnet, texte,
                          {{TReponse::ReprendreCopie, QStringLiteral("&Reprendre cette copie")},
                           {TReponse::PlusTard, QStringLiteral("Plus &tard")},
                           {TReponse::SupprimerCopie, QStringLiteral("&Supprimer cette copie")}},
                          TReponse::PlusTard)) {
    case TReponse::ReprendreCopie:
        // Unreadable now (a permission, a disk): the error box says why,
        // and the copy is offered again next time.
        table.Reprendre(FichierFiches::Charger(copie.Chemin).Fiches, copie);
        // Reached only when Charger and Reprendre have not thrown, so a failed copy leaves
        // Ouverture as ChargerLeCarnet reset it. Both doubtful cases set the first flag; the
        // second tells them apart.
        carnet.Ouverture.CopieSurAutreVersion = autreVersion || inconnue;
        carnet.Ouverture.BaseCopieInconnue = inconnue;
        carnet.Ouverture.Copie = copie;
        return true;
    // Returning false after the deletion lets OffrirCopies go on to the next copy.
    case TReponse::SupprimerCopie:
        CopieSecours::Supprimer(copie);
        return false;
    // « Plus tard », or any other answer, leaves the file where it is and moves on to the next
    // copy.
    default:
        return false;
    }
}

// Each copy of the logbook in turn, newest first, until one is taken back.
void OffrirCopies(TForm2 &carnet)
{
    const QList<CopieSecours::TCopie> copies = CopieSecours::Lister(carnet.Carnet().Chemin());
    if (copies.isEmpty())
        return;
    // The logbook's entries as the comparison sees them, once for every copy.
    const ComparaisonFiches::TEmpreintesFiches empreintes =
        ComparaisonFiches::EmpreintesDe(carnet.Carnet().DuFichier(carnet.Table().Fiches()));
    // The fingerprints stay right for every copy offered, because the table changes only when a
    // copy is taken back, and that ends the loop. The copies not reached are neither shown nor
    // deleted.
    for (const CopieSecours::TCopie &copie : copies)
        if (OffrirCopie(carnet, copie, empreintes))
            return;
}

}

// Returns true when loading may go on, false once a box has said why not or the user has declined.
// Every refusal leaves before Ecouter.
bool ReserverLeCarnet(TForm1 &accueil, TForm2 &carnet)
{
    TVerrouCarnet &verrou = carnet.Carnet().Verrou();
    TVerrouCarnet::TResultat resultat = verrou.Prendre();
    // Read after Prendre and before any PrendreQuandMeme, so it describes whoever stood in the way
    // of the first attempt. It may be empty: the comma then goes too, and the sentence ends at «
    // un autre Gravolin. »
    const QString detenteur = verrou.DescriptionDetenteur();
    const QString ouvert = QStringLiteral("Le carnet est déjà ouvert dans un autre Gravolin%1.")
                               .arg(detenteur.isEmpty() ? QString() : QStringLiteral(", ") + detenteur);
    switch (resultat) {
    case TVerrouCarnet::DejaOuvert: {
        // The command is answered in a terminal and has no window to bring forward, so this case
        // returns before TPremierPlan is asked.
        if (verrou.TenuParLaCommande()) {
            MontrerAvis(&accueil, QMessageBox::Information,
                        QStringLiteral("Le carnet est ouvert par la commande gravolin-carnet%1\u00A0; elle attend "
                                       "peut-être une réponse dans un terminal.\n\nTerminez-la ou répondez-lui, puis "
                                       "rouvrez le carnet.")
                            .arg(detenteur.isEmpty() ? QString() : QStringLiteral(", ") + detenteur));
            return false;
        }
        // Nothing of the other copy is touched, not even a load: it is only
        // asked to show itself.
        const bool montre = TPremierPlan::Demander(carnet.Carnet().Chemin(), &accueil) == TPremierPlan::TAppel::AuPremierPlan;
        // Brought forward for the user, the other window keeps the focus: the
        // box stays out of its way.
        (montre ? MontrerAvisSansActiver : MontrerAvis)(
                    &accueil, QMessageBox::Information,
                    ouvert
                        + QStringLiteral("\n\n%1 Pour l'ouvrir ici, quittez-le d'abord dans l'autre Gravolin.")
                              .arg(montre ? QStringLiteral("Sa fenêtre est maintenant au premier plan\u00A0: "
                                                           "continuez-y votre saisie.")
                                          : QStringLiteral("Sa fenêtre est peut-être derrière les autres ou sur un "
                                                           "autre bureau\u00A0: cherchez-la dans la barre des "
                                                           "tâches et continuez-y votre saisie.")));
        return false;
    }
    case TVerrouCarnet::AutreMachine: {
        const QString texte =
            ouvert
            + QStringLiteral("\n\nCe Gravolin est sur un autre ordinateur, ou ne peut pas être vérifié d'ici\u00A0; "
                             "il s'est peut-être arrêté sans rendre le carnet (système réinstallé, dossier "
                             "personnel copié ou synchronisé). S'il tourne encore, chacun enregistrerait sa "
                             "version et vous devriez choisir entre les deux\u00A0: ouvrez quand même seulement "
                             "si vous savez qu'il est arrêté.");
        if (!Confirmer(&accueil, texte, TReponse::OuvrirQuandMeme, QStringLiteral("&Ouvrir quand même")))
            return false;
        resultat = verrou.PrendreQuandMeme();
        // This break leaves the switch and joins the ordinary success below. Any other result,
        // such as a lock taken by someone else while the question was on screen, refuses the
        // opening.
        if (resultat == TVerrouCarnet::Pris || resultat == TVerrouCarnet::Impossible)
            break;
        MontrerAvis(&accueil, QMessageBox::Warning,
                    QStringLiteral("Le verrou du carnet n'a pas pu être repris\u00A0: rien n'a été ouvert ni "
                                   "modifié. Réessayez dans un instant."));
        return false;
    }
    // A single arg is enough for the three places in the text: QString replaces every occurrence
    // of the same marker.
    case TVerrouCarnet::PasUnFichier:
        MontrerAvis(&accueil, QMessageBox::Warning,
                    QStringLiteral("Le carnet ne peut pas être ouvert\u00A0: à la place de son verrou «\u00A0%1\u00A0» "
                                   "se trouve autre chose qu'un fichier (un tube, un dossier ou un lien). Rien n'a "
                                   "été ouvert ni modifié. Supprimez ou renommez «\u00A0%1\u00A0», puis rouvrez le "
                                   "carnet.")
                        .arg(QDir::toNativeSeparators(carnet.Carnet().Identite().CheminVerrou())));
        return false;
    case TVerrouCarnet::Pris:
    // Impossible is handled like Pris, here and after PrendreQuandMeme: the logbook opens even
    // though the lock was not obtained.
    case TVerrouCarnet::Impossible:
        break;
    }
    // Listens under the same path that Demander uses above, so another Gravolin refused by the
    // lock can have this window brought forward. Done only once the opening is granted.
    carnet.PremierPlan().Ecouter(carnet.Carnet().Chemin());
    return true;
}

// Returns false in one case only: the logbook is missing and the user declines to start an empty
// one. An unreadable logbook still returns true, because the window stays open on it.
bool ChargerLeCarnet(TForm2 &carnet)
{
    // Forgets what an earlier opening noted about a recovery copy; otherwise leaving this logbook
    // could ask about a copy that was not taken back this time.
    carnet.Ouverture = {};
    // Whatever the opening ends with, a screen reader can read which entry is shown.
    const auto direPosition = qScopeGuard([&carnet] { carnet.DirePosition(); });
    TTableFiches &table = carnet.Table();
    // These two texts also serve as flags: both empty means that the load succeeded, and at most
    // one of them is filled.
    QString introuvable;
    QString erreur;
    TCause illisible;
    try {
        table.ChargerFiches();
    } catch (const ECarnetIntrouvable &absent) {
        introuvable = absent.Message();
    } catch (...) {
        erreur = MessageErreurEnCours();
        // Must be worked out inside the catch, since it rethrows the exception. The words are kept
        // so that the boxes can wait until the handler has ended.
        illisible = CauseLectureEnCours();
    }
    // Before any box: what a screen reader says behind it is this opening's.
    carnet.DirePosition();
    // Told in its own box only when the load failed. That counts as telling it, so
    // AvisMemoireEnPanne has nothing to add if an empty logbook is then started.
    if (!erreur.isEmpty() || !introuvable.isEmpty())
        DireMemoireEnPanne(&carnet);
    if (!erreur.isEmpty()) {
        // The run-time library's box first, as for a save; then what it
        // means, in French.
        MontrerErreur(&carnet, erreur);
        MontrerAvis(&carnet, QMessageBox::Warning,
                    QStringLiteral("Le carnet «\u00A0%1\u00A0» n'a pas pu être lu\u00A0: %2. Il est intact\u00A0: rien "
                                   "n'y a été écrit, et rien ne le sera en quittant cette fenêtre, vide et en lecture "
                                   "seule.\n\n%3, puis rouvrez le carnet.")
                        .arg(QDir::toNativeSeparators(carnet.Carnet().Chemin()), illisible.Quoi, illisible.QueFaire));
        return true;
    }
    if (!introuvable.isEmpty()) {
        const QString texte =
            introuvable
            + QStringLiteral("\n\n«\u00A0Commencer un carnet vide\u00A0» en ouvre un nouveau à cet endroit. "
                             "«\u00A0Annuler\u00A0» revient à l'accueil sans rien créer\u00A0: rebranchez le "
                             "disque ou remettez le fichier à sa place, puis rouvrez le carnet.");
        if (!Confirmer(&carnet, texte, TReponse::CommencerCarnetVide, QStringLiteral("&Commencer un carnet vide")))
            return false;
        // On failure LancerGestionnaire has already shown the error; the write check and the
        // recovery copies are then skipped.
        if (!LancerGestionnaire(&carnet, [&table] { table.ChargerFiches(TTableFiches::TCarnetNeuf{}); }))
            return true;
    }
    // Said now, not after a whole outing typed in vain.
    TCause cause;
    // A failure here does not stop the opening. It only fills cause, whose Quoi, empty or not,
    // decides below on read-only mode, the box's icon and whether copies are offered.
    try {
        FichierFiches::VerifierEcriture(carnet.Carnet().Chemin());
    } catch (...) {
        cause = CauseEnCours();
    }
    // Whatever this opening has to tell goes in one box, the warnings first.
    QStringList avis;
    if (!cause.Quoi.isEmpty()) {
        carnet.PermettreSaisie(false);
        avis << QStringLiteral("Le carnet ne pourra pas être enregistré\u00A0: %1. Ses fiches sont affichées en "
                               "lecture seule, pour que rien de ce que vous taperiez ne soit perdu.\n\n%2, puis "
                               "rouvrez le carnet.\n\n%3")
                    .arg(cause.Quoi, cause.QueFaire, QDir::toNativeSeparators(carnet.Carnet().Chemin()));
    }
    // Harmless and kept, so told once, and again only if those bytes change.
    const TCarnetOuvert &ouvert = carnet.Carnet();
    // Noted before the box is shown and compared by the bytes themselves: the same leftover stays
    // silent at the next opening, a different one of equal length is told again.
    if (!ouvert.Reste().isEmpty() && !TraceCarnets::ResteDejaDit(ouvert.Chemin(), ouvert.Reste())) {
        TraceCarnets::NoterResteDit(ouvert.Chemin(), std::size_t(table.NbFiches()), ouvert.Empreinte(), ouvert.Reste());
        avis << QStringLiteral("Le carnet se termine par %1\u00A0octets qui ne forment pas une fiche entière (une "
                               "copie interrompue, peut-être)\u00A0: ils sont gardés tels quels à la fin du fichier à "
                               "chaque enregistrement. Il n'y a rien à faire, et cet avis ne reviendra que si ces "
                               "octets changent\u00A0; «\u00A0gravolin-carnet verifier\u00A0» les montre.")
                    .arg(ouvert.Reste().size());
    }
    bool attention = !cause.Quoi.isEmpty();
    if (const QString memoire = AvisMemoireEnPanne(); !memoire.isEmpty()) {
        // Keeps the warnings ahead of the leftover notice. With all three the order is write
        // failure, list of logbooks, leftover bytes; with no write failure the list's notice goes
        // in at 0. Index 1 is valid because attention is true here only when the write warning is
        // already in the list.
        avis.insert(attention ? 1 : 0, memoire);
        attention = true;
    }
    if (!avis.isEmpty())
        MontrerAvis(&carnet, attention ? QMessageBox::Warning : QMessageBox::Information,
                    avis.join(QStringLiteral("\n\n")));
    // A recovery copy waits for a logbook that can take it.
    if (!cause.Quoi.isEmpty())
        return true;
    // The result is ignored on purpose: a copy that cannot be read shows its error, and the
    // logbook, already loaded, stays open.
    LancerGestionnaire(&carnet, [&carnet] { OffrirCopies(carnet); });
    return true;
}
