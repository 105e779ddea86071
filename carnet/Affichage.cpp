/*
 * Text becomes UTF-8 bytes, and every write funnels into one EcrireTout call whose EPIPE result
 * becomes an ELecteurParti exception.
 */
#include "Affichage.h"

#include "AppelsSysteme.h"

#include <QString>

#include <cerrno>

namespace Affichage {

void Ecrire(int fd, QByteArrayView octets)
{
    if (AppelsSysteme::EcrireTout(fd, octets.data(), static_cast<std::size_t>(octets.size())) == EPIPE)
        throw ELecteurParti{};
}

void Ecrire(int fd, QStringView texte)
{
    Ecrire(fd, texte.toUtf8());
}

void Afficher(int fd, QStringView texte)
{
    // The newline is appended first, so text and ending share one write call.
    Ecrire(fd, texte.toString() + u'\n');
}

}
