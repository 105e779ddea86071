#pragma once

#include "TFiche.h"

#include <QString>
#include <QStringView>

#include <span>
#include <vector>

// Finds entries by their text, as an angler types it: without minding case
// or accents (« peche » finds « Pêche »).
namespace RechercheCarnet {

struct TTrouvee {
    qsizetype Numero; // from 1, in file order
    QString Champ;    // the first field that holds the text
    QString Extrait;  // the text around it, on one line
};

std::vector<TTrouvee> Chercher(std::span<const TFiche> fiches, const QString &texte);

// texte on one line, each line break shown as " ⏎ ", other control
// characters as \x.. (a tab would shift the columns).
QString UneLigne(QStringView texte);

// texte without case or accents; positions, when given, receives for each
// character of the result the index of the one it comes from.
QString Replier(QStringView texte, std::vector<qsizetype> *positions = nullptr);

}
