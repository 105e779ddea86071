/*
 * Wraps an open logbook for the command line: each failure of the lock, the load or the save
 * becomes an ERefusCarnet worded for the user, and what fails once the logbook is saved becomes a
 * list of warnings. Ouvrir comes first, since it takes the lock and gives the logbook the state
 * and digest that later saves rely on. The saves and the restore all pass through Dire, which
 * alone sorts refusals from warnings.
 */
#include "RefusCarnetOuvert.h"

#include "BilanCarnet.h"
#include "CheminReel.h"
#include "ECarnetModifie.h"
#include "EInOutError.h"
#include "ERefusCarnet.h"
#include "MessagesSysteme.h"
#include "SauvegardesCarnet.h"
#include "TexteErreurSysteme.h"

#include <functional>

using MessagesSysteme::Cite;

namespace RefusCarnetOuvert {

namespace {

// Returns when the command may go on, which does not prove that the lock is held: Impossible
// returns too.
void Prendre(TVerrouCarnet &verrou, const QString &chemin, bool malgreVerrou)
{
    TVerrouCarnet::TResultat resultat = verrou.Prendre();
    // malgreVerrou overrides a holder on another machine and nothing else. The second attempt goes
    // through the same switch, so it can still end in a refusal, for instance if the logbook turns
    // out to be open here.
    if (resultat == TVerrouCarnet::AutreMachine && malgreVerrou)
        resultat = verrou.PrendreQuandMeme();
    switch (resultat) {
    case TVerrouCarnet::DejaOuvert: {
        // May be empty; the message then ends its phrase without it. The space is joined to the
        // description rather than put in the text, so that none is left hanging.
        const QString detenteur = verrou.DescriptionDetenteur();
        if (verrou.TenuParLaCommande())
            throw ERefusCarnet(QStringLiteral("le carnet %1 est ouvert par une autre commande gravolin-carnet%2, qui "
                                              "attend peut-être une réponse\u00A0: terminez-la, puis recommencez")
                                   .arg(Cite(chemin), detenteur.isEmpty() ? QString() : u' ' + detenteur));
        throw ERefusCarnet(QStringLiteral("le carnet %1 est ouvert dans Le Gravolin%2\u00A0: fermez sa fenêtre, puis "
                                          "recommencez")
                               .arg(Cite(chemin), detenteur.isEmpty() ? QString() : u' ' + detenteur));
    }
    case TVerrouCarnet::AutreMachine:
        throw ERefusCarnet(QStringLiteral("le carnet %1 est ouvert dans un autre Gravolin, %2, ou l'a été par une copie "
                                          "arrêtée là-bas. S'il n'y est plus ouvert, «\u00A0--malgre-verrou\u00A0» passe "
                                          "outre\u00A0; s'il l'est encore, l'une des deux versions sera perdue")
                               .arg(Cite(chemin), verrou.DescriptionDetenteur().isEmpty()
                                                      ? QStringLiteral("sur une machine qui ne peut être vérifiée")
                                                      : verrou.DescriptionDetenteur()));
    case TVerrouCarnet::PasUnFichier:
        throw ERefusCarnet(QStringLiteral("le verrou du carnet, %1, n'est pas un fichier ordinaire (un tube, un dossier, "
                                          "un lien vers rien\u00A0?)\u00A0: retirez-le, Le Gravolin étant fermé")
                               .arg(Cite(TVerrouCarnet::CheminVerrou(chemin))));
    case TVerrouCarnet::Pris:
    case TVerrouCarnet::Impossible:
        // A folder where no lock can be made (read-only) is no reason to
        // refuse: the save still checks that nobody changed the file.
        break;
    }
}

}

// The lock comes before the load: read first, the entries could be out of date by the time the
// lock is held.
FichierFiches::TFiches Ouvrir(TCarnetOuvert &carnet, const TOptions &options)
{
    Prendre(carnet.Verrou(), carnet.Chemin(), options.MalgreVerrou);
    FichierFiches::TCarnetLu lu = BilanCarnet::ChargerPourEcrire(carnet.Chemin(), options.NouveauCarnet);
    // Adopter and the digest both need lu whole, so they come before its entries are moved out.
    carnet.Adopter(lu);
    // The command may replace the file; what it loaded must be told from
    // a change made meanwhile even after a link has moved the file's ctime.
    carnet.PrendreCondensat(lu.Fiches);
    // Fiches is a member of a local, which a plain return would copy; the move spares a second
    // copy of the logbook.
    return std::move(lu.Fiches);
}

void RefuserSansVersionGardee(const QString &dossier, int erreur)
{
    throw ERefusCarnet(QStringLiteral("la version actuelle du carnet ne peut pas être gardée dans %1 (%2)\u00A0: rien "
                                      "n'est remplacé sans elle")
                           .arg(Cite(dossier), TexteErreurSysteme(erreur)));
}

void RefuserCarnetChange(const QString &chemin)
{
    throw ERefusCarnet(QStringLiteral("le carnet %1 a été changé par un autre programme pendant la commande\u00A0: "
                                      "recommencez")
                           .arg(Cite(chemin)));
}

QString GarderVersionActuelle(TCarnetOuvert &carnet)
{
    const TCarnetOuvert::TVersionGardee gardee = carnet.GarderVersionActuelle();
    // An empty path has two meanings. With no file on disk there was nothing to keep, and the
    // caller gets ""; otherwise the backup failed, and the command stops before it replaces
    // anything.
    if (gardee.Chemin.isEmpty() && !carnet.Empreinte().Absent)
        RefuserSansVersionGardee(SauvegardesCarnet::Dossier(CheminReel::Cible(carnet.Chemin())), gardee.Erreur);
    return gardee.Chemin;
}

// A failed pruning never refuses the command: it comes back as one line to show, and an empty list
// means that all went well.
QStringList Elaguer(const TCarnetOuvert &carnet)
{
    if (carnet.Elaguer())
        return {};
    return {FichierFiches::TexteAvertissement(FichierFiches::TAvertissement::SauvegardesNonElaguees)};
}

namespace {

// What ecrire did, in the user's words: a refusal before the new logbook is
// in place, what could not be done after; nullopt when it did nothing.
std::optional<QStringList> Dire(const TCarnetOuvert &carnet,
                                const std::function<std::optional<FichierFiches::TBilanEnregistrement>()> &ecrire)
{
    std::optional<FichierFiches::TBilanEnregistrement> bilan;
    try {
        // Only these two types are reworded; any other exception, such as one thrown by the
        // producer of the entries, passes through as it is.
        bilan = ecrire();
    } catch (const ECarnetModifie &) {
        RefuserCarnetChange(carnet.Chemin());
    } catch (const EInOutError &erreur) {
        throw ERefusCarnet(QStringLiteral("enregistrement du carnet %1 impossible\u00A0: %2")
                               .arg(Cite(carnet.Chemin()), TexteErreurSysteme(erreur)));
    }
    // Not the same as an empty list, which says that the save was made and left nothing to report.
    if (!bilan)
        return std::nullopt;
    QStringList avertissements;
    for (const FichierFiches::TAvertissement avertissement : FichierFiches::ListeAvertissements(bilan->Avertissements))
        avertissements << FichierFiches::TexteAvertissement(avertissement);
    return avertissements;
}

}

// The three other overloads end here. The lambda always returns a value, so Dire's result can be
// dereferenced without a test.
QStringList Enregistrer(TCarnetOuvert &carnet, const FichierFiches::TProduireFiches &produire, QByteArrayView reste)
{
    return *Dire(carnet, [&] { return std::optional(carnet.Enregistrer(produire, reste)); });
}

// Here ecrire may itself return nullopt, which Dire hands on: the caller then knows that the
// logbook is untouched and that it must save some other way.
std::optional<QStringList> Remettre(TCarnetOuvert &carnet, const QString &sauvegarde, std::size_t nombre,
                                    const QByteArray &condensat, std::uint64_t noms)
{
    return Dire(carnet, [&] { return carnet.Remettre(sauvegarde, nombre, condensat, noms); });
}

// Without a reste of its own, the caller gets the one the logbook holds; the overload that takes a
// producer does the same.
QStringList Enregistrer(TCarnetOuvert &carnet, std::span<const TFiche> fiches)
{
    return Enregistrer(carnet, fiches, carnet.Reste());
}

// Makes a producer that hands over all the entries in one call. The span is only a view: the
// entries must stay alive and unchanged until the save returns.
QStringList Enregistrer(TCarnetOuvert &carnet, std::span<const TFiche> fiches, QByteArrayView reste)
{
    return Enregistrer(carnet, [fiches](const FichierFiches::TEcrireFiches &ecrire) { ecrire(fiches); }, reste);
}

QStringList Enregistrer(TCarnetOuvert &carnet, const FichierFiches::TProduireFiches &produire)
{
    return Enregistrer(carnet, produire, carnet.Reste());
}

}
