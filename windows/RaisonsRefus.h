#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What a field tells the user when it refuses or cuts a text, in words a
// screen reader can say.
namespace RaisonsRefus {

// The first character of texte that Windows-1252 does not have.
std::optional<char32_t> PremierEtranger(QStringView texte);

QString CaractereRefuse(char32_t caractere);
// multiLigne: the memo, where a line break takes two characters.
QString ChampPlein(bool multiLigne);
QString TexteCoupe(bool multiLigne);

}
