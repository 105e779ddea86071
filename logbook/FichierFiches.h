#pragma once

#include "TFiche.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

class QIODevice;

// The logbook file: a plain run of 1280-byte records, nothing else.
// Every failure raises EInOutError.
namespace FichierFiches {

// Every whole record from the device's start; a partial record at the end
// is ignored.
std::vector<TFiche> Lire(QIODevice &source);
void Ecrire(QIODevice &cible, std::span<const TFiche> fiches);

// Reads the file at chemin, or nothing when there is no such file.
std::optional<std::vector<TFiche>> Charger(const QString &chemin);

// Replaces the file at chemin in one step: either the new logbook is there,
// flushed to disk, or the old one is left exactly as it was.
void Enregistrer(const QString &chemin, std::span<const TFiche> fiches);

}
