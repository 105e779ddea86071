#pragma once

#include "TFiche.h"

#include <QStringView>

#include <array>

// The five columns of an exported logbook, in the record's order, named
// after the labels of the logbook window.
struct TColonne {
    QStringView Nom;
    TChaine255 TFiche::*Champ;
    bool PlusieursLignes;
};

inline constexpr std::array<TColonne, 5> Colonnes{{
    {u"Date", &TFiche::Nom, false},
    {u"Taux d'alcool", &TFiche::Prenom, false},
    {u"Résultats", &TFiche::Adresse, true},
    {u"Lieu", &TFiche::Telephone, false},
    {u"Météo", &TFiche::EMail, false},
}};
