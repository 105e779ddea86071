#include "JsonCarnet.h"

#include "TexteChamp.h"
#include "LibellesChamps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace JsonCarnet {

QByteArray Ecrire(std::span<const TFiche> fiches)
{
    QJsonArray tableau;
    for (const TFiche &fiche : fiches) {
        QJsonObject objet;
        for (const TLibelleChamp &colonne : LibellesChamps)
            objet.insert(colonne.Nom, TexteChamp::Lire(fiche.*colonne.Champ));
        tableau.append(objet);
    }
    return QJsonDocument(tableau).toJson(QJsonDocument::Indented);
}

}
