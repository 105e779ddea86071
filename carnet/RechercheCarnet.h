#pragma once

#include "TFiche.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>
#include <vector>

// Finds entries by their text, as an angler types it: without minding case
// or accents (« peche » finds « Pêche »), apostrophes (« d'Annecy » finds
// « d’Annecy »), nor how many spaces or line breaks part two words; each
// word must be in the entry, in any order and any field.
namespace RechercheCarnet {

struct TPassage {
    QString Champ;   // a field that holds some of the words
    QString Extrait; // the text around them, on one line
};

struct TTrouvee {
    qsizetype Numero; // from 1, in file order
    std::vector<TPassage> Passages; // in the fields' order
};

// champ: the index in LibellesChamps of the only field to look in, or -1;
// avant: how many entries come before fiches in the logbook (a slice).
std::vector<TTrouvee> Chercher(std::span<const TFiche> fiches, const QString &texte, int champ = -1,
                               qsizetype avant = 0);

// The words of texte as Chercher looks for them; none for a blank text.
QStringList Mots(QStringView texte);

// The field a user names (« lieu », « Météo », « resultats »...), as an
// index in LibellesChamps; -1 when none is.
int ChampNomme(QStringView nom);

// texte on one line, each line break shown as " ⏎ ", other control
// characters as \x.. (a tab would shift the columns).
QString UneLigne(QStringView texte);

// texte without case, accents nor apostrophe styles, each run of spaces and
// line breaks one space; positions, when given, receives for each
// character of the result the index of the one it comes from.
QString Replier(QStringView texte, std::vector<qsizetype> *positions = nullptr);

}
