#include "SupportVueFiche.h"

#include "ChampFiche.h"

#include <stdexcept>

void VueFicheFactice::Saisir(const QStringList &textes)
{
    if (textes.size() != 5)
        throw std::invalid_argument("Saisir: five texts expected");
    Nom.Remplacer(textes[0]);
    Prenom.Remplacer(textes[1]);
    Adresse.Remplacer(textes[2]);
    Telephone.Remplacer(textes[3]);
    EMail.Remplacer(textes[4]);
}

QStringList VueFicheFactice::Textes() const
{
    return {Nom.Texte(), Prenom.Texte(), Adresse.Texte(), Telephone.Texte(), EMail.Texte()};
}

QStringList TextesVides()
{
    return QStringList(5, QString());
}

QStringList TextesFiche(const TFiche &fiche)
{
    return {ChampFiche::Lire(fiche.Nom), ChampFiche::Lire(fiche.Prenom), ChampFiche::Lire(fiche.Adresse),
            ChampFiche::Lire(fiche.Telephone), ChampFiche::Lire(fiche.EMail)};
}
