#pragma once

#include <QString>

// What a field tells the user when it refuses or cuts a text, in words a
// screen reader can say.
namespace RaisonsRefus {

QString CaractereRefuse(char32_t caractere);
// multiLigne: the memo, where a line break takes two characters.
QString ChampPlein(bool multiLigne);
QString TexteCoupe(bool multiLigne);
// Whatever the user tried: typing, or a new entry.
QString LectureSeule();

}
