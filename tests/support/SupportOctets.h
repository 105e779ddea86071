#pragma once

#include "TFiche.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// 256 bytes of one field: the length byte, texte (at most 255 bytes), then
// dechets, then zeros up to the end.
QByteArray ChampBrut(const QByteArray &texte, const QByteArray &dechets = {});

// 1280 bytes of one record from its five texts in file order (Nom, Prenom,
// Adresse, Telephone, EMail), with the same dechets after each text.
QByteArray FicheBrute(const std::array<QByteArray, 5> &textes, const QByteArray &dechets = {});

// nombre entries whose every byte, tails included, differs from its
// neighbours: any byte lost or moved shows.
std::vector<TFiche> FichesMotif(int nombre);

// The whole content of a file; throws when it cannot be read.
QByteArray LireOctets(const QString &chemin);

// Creates or replaces a file with exactly octets; throws on failure.
void EcrireOctets(const QString &chemin, const QByteArray &octets);

// How many of this process's open descriptors point at chemin or at
// anything under it (a folder).
int DescripteursOuvertsSur(const QString &chemin);

// The message of the EInOutError that code throws, or "" when it throws
// none. Any other exception goes through.
QString MessageErreur(const std::function<void()> &code);
