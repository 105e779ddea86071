#pragma once

#include <QByteArrayView>
#include <QStringView>

// The reader of standard output (or of an export's pipe) went away: the
// command ends as cat would, once what it holds is let go.
struct ELecteurParti {};

// What gravolin-carnet says, written whole whatever bytes it holds (a NUL
// cuts nothing). A reader gone throws ELecteurParti; any other failure to
// show a message is not the command's own failure and is let be.
namespace Affichage {

void Ecrire(int fd, QByteArrayView octets);
void Ecrire(int fd, QStringView texte);
// texte and a line end.
void Afficher(int fd, QStringView texte);

}
