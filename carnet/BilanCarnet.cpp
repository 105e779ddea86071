#include "BilanCarnet.h"

#include "ERefusCarnet.h"
#include "FichierFiches.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace BilanCarnet {

namespace {

bool EstVide(const TFiche &fiche)
{
    return std::all_of(ChampsEnOrdre.begin(), ChampsEnOrdre.end(),
                       [&fiche](TChaine255 TFiche::*champ) { return (fiche.*champ).Octets[0] == 0; });
}

}

FichierFiches::TFiches ChargerCarnet(const QString &chemin)
{
    FichierFiches::TCarnetLu lu = FichierFiches::Charger(chemin);
    if (lu.Empreinte.Absent)
        throw ERefusCarnet(QStringLiteral("aucun carnet à %1").arg(QDir::toNativeSeparators(chemin)));
    return std::move(lu.Fiches);
}

TBilan Verifier(const QString &chemin)
{
    const FichierFiches::TFiches fiches = ChargerCarnet(chemin);
    TBilan bilan;
    bilan.Fiches = static_cast<qint64>(fiches.size());
    bilan.FichesVides = std::count_if(fiches.begin(), fiches.end(), EstVide);
    bilan.OctetsApresDerniere = QFileInfo(chemin).size() - bilan.Fiches * TailleFiche;
    return bilan;
}

}
