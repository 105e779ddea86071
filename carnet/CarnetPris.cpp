#include "CarnetPris.h"

#include "ERefusCarnet.h"
#include "MessagesSysteme.h"

TCarnetPris::TCarnetPris(const QString &chemin, const TOptions &options)
    : Chemin(chemin), Verrou(chemin)
{
    switch (Verrou.Prendre()) {
    case TVerrouCarnet::DejaOuvert:
        throw ERefusCarnet(QStringLiteral("le carnet %1 est ouvert dans Le Gravolin\u00A0: fermez sa fenêtre, puis "
                                          "recommencez")
                               .arg(MessagesSysteme::Cite(chemin)));
    case TVerrouCarnet::Pris:
    case TVerrouCarnet::Impossible:
        // A folder where no lock can be made (read-only) is no reason to
        // refuse: the save still checks that nobody changed the file.
        break;
    }
    (void)options;
    Lu = FichierFiches::Charger(chemin);
}

QStringList TCarnetPris::Enregistrer(std::span<const TFiche> fiches)
{
    Lu.Empreinte = FichierFiches::Enregistrer(Chemin, fiches, Lu.Empreinte);
    return {};
}
