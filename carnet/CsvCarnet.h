#pragma once

#include "FluxSortie.h"
#include "TFiche.h"

#include <QByteArray>
#include <QChar>

#include <span>

// The logbook as a spreadsheet reads it (RFC 4180).
namespace CsvCarnet {

// UTF-8 with a byte-order mark, a header row, CR LF between rows; texts as
// the window shows them, their line breaks kept as stored. Every field that
// holds a comma, a semicolon, a tab, a quote, CR or LF is quoted, whatever
// the separator: a spreadsheet's import dialog ticks all three separators
// by default and would split it.
void Ecrire(std::span<const TFiche> fiches, QChar separateur, TFlux &flux);
QByteArray Ecrire(std::span<const TFiche> fiches, QChar separateur);

// The same with the entries a slice at a time: a large logbook is never
// held whole. The header goes first; Terminer() hands on the rest.
class TEcrivain {
public:
    TEcrivain(QChar separateur, TFlux &flux);
    void Ecrire(std::span<const TFiche> fiches);
    void Terminer();

private:
    char Separateur_;
    TTampon Tampon_;
};

}
