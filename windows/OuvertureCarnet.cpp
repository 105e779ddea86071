#include "OuvertureCarnet.h"

#include "BoiteMessage.h"
#include "CopieSecours.h"
#include "FichierFiches.h"
#include "Gestionnaire.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QDir>
#include <QLocale>

namespace {

// « du 15 décembre à 12 h 01 »
QString DateEnFrancais(const QDateTime &quand)
{
    return QLocale(QLocale::French, QLocale::France)
        .toString(quand, QStringLiteral("'du 'd MMMM' à 'H'\u00A0h\u00A0'mm"));
}

QString Fiches(qsizetype nombre)
{
    return nombre == 1 ? QStringLiteral("1\u00A0fiche") : QStringLiteral("%1\u00A0fiches").arg(nombre);
}

void OffrirCopie(TForm2 &carnet)
{
    const std::optional<CopieSecours::TCopie> copie = CopieSecours::Trouver(carnet.Chemin());
    if (!copie)
        return;
    FichierFiches::TFiches fiches;
    try {
        fiches = FichierFiches::Charger(copie->Chemin).Fiches;
    } catch (...) {
        // Unreadable now (a permission, a disk): offered again next time.
        return;
    }
    if (fiches.empty()) {
        CopieSecours::Supprimer(*copie);
        return;
    }
    TTableFiches &table = carnet.Table();
    const bool autreVersion = copie->Condensat != QByteArray();
    QString texte = QStringLiteral("Une copie de secours %1 contient des fiches non enregistrées (%2).")
                        .arg(DateEnFrancais(copie->Quand), Fiches(static_cast<qsizetype>(fiches.size())));
    if (autreVersion) {
        texte += QStringLiteral(" Le carnet a changé depuis\u00A0: il contient maintenant %1. Si vous reprenez la "
                                "copie, vous choisirez en quittant le carnet laquelle des deux versions garder\u00A0; "
                                "celle qui est remplacée va dans les sauvegardes.")
                     .arg(Fiches(table.NbFiches()));
    }
    texte += QStringLiteral("\n\n«\u00A0Reprendre cette copie\u00A0» montre ses fiches, à enregistrer en quittant le "
                            "carnet. «\u00A0Plus tard\u00A0» la garde pour la prochaine ouverture. "
                            "«\u00A0Supprimer cette copie\u00A0» l'efface.\n\n%1")
                 .arg(QDir::toNativeSeparators(copie->Chemin));
    switch (PoserQuestion(&carnet, texte,
                          {{TReponse::ReprendreCopie, QStringLiteral("&Reprendre cette copie")},
                           {TReponse::PlusTard, QStringLiteral("Plus &tard")},
                           {TReponse::SupprimerCopie, QStringLiteral("&Supprimer cette copie")}},
                          TReponse::PlusTard)) {
    case TReponse::ReprendreCopie:
        table.Reprendre(std::move(fiches));
        carnet.Ouverture.CopieSurAutreVersion = autreVersion;
        carnet.Ouverture.Copie = copie;
        break;
    case TReponse::SupprimerCopie:
        CopieSecours::Supprimer(*copie);
        break;
    default:
        break;
    }
}

}

bool ReserverLeCarnet(TForm1 &accueil, TForm2 &carnet)
{
    if (carnet.Verrou().Prendre() != TVerrouCarnet::DejaOuvert) {
        carnet.PremierPlan().Ecouter(carnet.Chemin());
        return true;
    }
    // Nothing of the other copy is touched, not even a load: it is only
    // asked to show itself.
    const bool montre = TPremierPlan::Demander(carnet.Chemin());
    MontrerAvis(&accueil, QMessageBox::Information,
                QStringLiteral("Le carnet est déjà ouvert dans un autre Gravolin.\n\n%1 Pour l'ouvrir ici, "
                               "quittez-le d'abord dans l'autre Gravolin.")
                    .arg(montre ? QStringLiteral("Sa fenêtre a été appelée au premier plan (si elle n'apparaît pas, "
                                                 "cherchez-la dans la barre des tâches)\u00A0: continuez-y votre "
                                                 "saisie.")
                                : QStringLiteral("Cherchez sa fenêtre dans la barre des tâches et continuez-y votre "
                                                 "saisie.")));
    return false;
}

bool ChargerLeCarnet(TForm2 &carnet)
{
    carnet.Ouverture = {};
    TTableFiches &table = carnet.Table();
    if (!LancerGestionnaire(&carnet, [&table] { table.ChargerFiches(); }))
        return true;
    LancerGestionnaire(&carnet, [&carnet] { OffrirCopie(carnet); });
    return true;
}
