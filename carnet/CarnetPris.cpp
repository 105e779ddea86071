/*
 * Locks the logbook, loads it and saves it, keeping the lock object beside what was loaded. A
 * command that replaces everything calls GarderVersionActuelle, then Enregistrer, then Elaguer.
 * The public saves all end in the private overload, which hands over the Lu.Empreinte taken at the
 * load so that a change made by another program is noticed, and renews it afterwards so that a
 * second save compares with the file just written. Problems met once the new file is in place come
 * back as warnings, not exceptions.
 */
#include "CarnetPris.h"

#include "BilanCarnet.h"
#include "CheminReel.h"
#include "ECarnetModifie.h"
#include "EInOutError.h"
#include "ERefusCarnet.h"
#include "MessagesSysteme.h"
#include "SauvegardesCarnet.h"
#include "TraceCarnets.h"

#include <QFile>

#include <ctime>

using MessagesSysteme::Cite;

// If this throws, no TCarnetPris exists, but Verrou is already built and its destructor runs.
TCarnetPris::TCarnetPris(const QString &chemin, const TOptions &options)
    : Chemin(chemin), Verrou(chemin)
{
    TVerrouCarnet::TResultat resultat = Verrou.Prendre();
    // The option bears on AutreMachine alone: a logbook open on this machine is refused whatever
    // the options. The second attempt's result goes through the same switch, so it can still end
    // in a refusal.
    if (resultat == TVerrouCarnet::AutreMachine && options.MalgreVerrou)
        resultat = Verrou.PrendreQuandMeme();
    switch (resultat) {
    case TVerrouCarnet::DejaOuvert: {
        const QString detenteur = Verrou.DescriptionDetenteur();
        if (Verrou.TenuParLaCommande())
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
                               .arg(Cite(chemin), Verrou.DescriptionDetenteur().isEmpty()
                                                      ? QStringLiteral("sur une machine qui ne peut être vérifiée")
                                                      : Verrou.DescriptionDetenteur()));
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
    // Loaded only after the lock attempt: read earlier, the entries could be out of date by the
    // time the lock is taken.
    Lu = BilanCarnet::ChargerPourEcrire(chemin, options.NouveauCarnet);
    // The command may replace the file; what it loaded must be told from
    // a change made meanwhile even after a link has moved the file's ctime.
    FichierFiches::PrendreCondensat(Lu);
}

void RefuserSansVersionGardee(const QString &dossier, int erreur)
{
    throw ERefusCarnet(QStringLiteral("la version actuelle du carnet ne peut pas être gardée dans %1 (%2)\u00A0: rien "
                                      "n'est remplacé sans elle")
                           .arg(Cite(dossier), TexteErreurSysteme(erreur)));
}

QString TCarnetPris::GarderVersionActuelle()
{
    // With no file there is nothing to keep; Gardee_ stays empty and the save relies on
    // Empreinte.Absent instead.
    if (Lu.Empreinte.Absent)
        return {};
    // Garder, Dossier and Elaguer are all given the path from Cible, not Chemin, so that keeping
    // and pruning bear on the same set of backups.
    const QString reel = CheminReel::Cible(Chemin);
    const SauvegardesCarnet::TGardee gardee = SauvegardesCarnet::Garder(reel, std::time(nullptr));
    if (gardee.Chemin.isEmpty())
        RefuserSansVersionGardee(SauvegardesCarnet::Dossier(reel), gardee.Erreur);
    Gardee_ = gardee.Chemin;
    // Decides whether a failed save may delete the backup: one that was not newly made here has to
    // stay.
    GardeeNouvelle_ = gardee.Nouvelle;
    return Gardee_;
}

QStringList TCarnetPris::Elaguer() const
{
    // A failed prune is only reported, because the new logbook is already saved by then.
    if (SauvegardesCarnet::Elaguer(CheminReel::Cible(Chemin)))
        return {};
    return {FichierFiches::TexteAvertissement(FichierFiches::TAvertissement::SauvegardesNonElaguees)};
}

QStringList TCarnetPris::Enregistrer(std::span<const TFiche> fiches)
{
    return Enregistrer(fiches, Lu.Reste);
}

QStringList TCarnetPris::Enregistrer(std::span<const TFiche> fiches, QByteArrayView reste)
{
    // Wraps the array as a producer of one slice, so both kinds of save share one path. The lambda
    // holds a span, not the entries: the caller's array must live until the save returns.
    return Enregistrer([fiches](const FichierFiches::TEcrireFiches &ecrire) { ecrire(fiches); }, reste);
}

QStringList TCarnetPris::Enregistrer(const FichierFiches::TProduireFiches &produire)
{
    return Enregistrer(produire, Lu.Reste);
}

QStringList TCarnetPris::Enregistrer(const FichierFiches::TProduireFiches &produire, QByteArrayView reste)
{
    std::size_t nombre = 0;
    // The total of a sliced import is not known beforehand, so entries are counted as they pass,
    // each slice after its write has succeeded.
    const auto compter = [&](const FichierFiches::TEcrireFiches &ecrire) {
        produire([&](std::span<const TFiche> fiches) {
            ecrire(fiches);
            nombre += fiches.size();
        });
    };
    FichierFiches::TBilanEnregistrement bilan;
    const auto retirerGardee = [this] {
        if (GardeeNouvelle_)
            QFile::remove(Gardee_);
    };
    // A logbook absent at the load has no version to keep, and its backups
    // are not pruned here: a restore prunes once it has removed those of
    // the version it put back, which the prune would count.
    try {
        // DejaGardee is passed when GarderVersionActuelle has kept the version, or when there was
        // no file at the load. Lu.Empreinte goes along in both calls, so the check for a change is
        // not skipped.
        bilan = Gardee_.isEmpty() && !Lu.Empreinte.Absent
            ? FichierFiches::Enregistrer(Chemin, compter, reste, Lu.Empreinte)
            : FichierFiches::Enregistrer(Chemin, compter, reste, Lu.Empreinte, FichierFiches::DejaGardee);
    } catch (const ECarnetModifie &) {
        retirerGardee();
        throw ERefusCarnet(QStringLiteral("le carnet %1 a été changé par un autre programme pendant la commande\u00A0: "
                                          "recommencez")
                               .arg(Cite(Chemin)));
    } catch (const EInOutError &erreur) {
        retirerGardee();
        throw ERefusCarnet(QStringLiteral("enregistrement du carnet %1 impossible\u00A0: %2")
                               .arg(Cite(Chemin), TexteErreurSysteme(erreur)));
    } catch (...) {
        // Catches what the producer throws, such as a refused row. Without this clause, a failed
        // import would leave behind a backup identical to the untouched logbook. The bare throw
        // passes the exception on with its own type.
        retirerGardee();
        throw;
    }
    // The backup now holds the version that was replaced, so a later failing save must not delete
    // it. Gardee_ stays set, and later saves through this object pass DejaGardee again.
    GardeeNouvelle_ = false;
    // From here the new logbook is in place: nothing is a failure any more.
    Lu.Empreinte = bilan.Empreinte;
    TraceCarnets::NoterEnregistrement(Chemin, nombre, bilan.Empreinte);
    QStringList avertissements;
    for (const FichierFiches::TAvertissement avertissement : FichierFiches::ListeAvertissements(bilan.Avertissements))
        avertissements << FichierFiches::TexteAvertissement(avertissement);
    return avertissements;
}
