#include "TexteAnsi.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TexteAnsi {

namespace {
constexpr const char *Codage = "windows-1252";
}

QByteArray VersOctets(QStringView texte)
{
    QStringEncoder encodeur(Codage);
    return encodeur.encode(texte);
}

QString VersTexte(QByteArrayView octets)
{
    QStringDecoder decodeur(Codage);
    return decodeur.decode(octets);
}

bool Representable(QStringView texte)
{
    QStringEncoder encodeur(Codage);
    QByteArray ignore = encodeur.encode(texte);
    return !encodeur.hasError();
}

}

namespace TexteAnsi {

bool CodageDisponible()
{
    return CodageDisponible(Codage);
}

bool CodageDisponible(const char *nom)
{
    return QStringEncoder(nom).isValid() && QStringDecoder(nom).isValid();
}

}
