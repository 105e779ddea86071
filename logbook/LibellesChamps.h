#pragma once

#include "TFiche.h"

#include <QStringView>

#include <array>

// What each field of an entry is called, in the record's order: the labels
// of the logbook window and the columns of an exported logbook.
struct TLibelleChamp {
    QStringView Nom;
    TChaine255 TFiche::*Champ;
    bool PlusieursLignes;
};

inline constexpr std::array<TLibelleChamp, 5> LibellesChamps{{
    {u"Date", &TFiche::Nom, false},
    {u"Taux d'alcool", &TFiche::Prenom, false},
    {u"Résultats", &TFiche::Adresse, true},
    {u"Lieu", &TFiche::Telephone, false},
    {u"Météo", &TFiche::EMail, false},
}};
