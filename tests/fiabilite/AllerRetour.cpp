#include "AllerRetour.h"

#include "TexteChamp.h"
#include "EInOutError.h"
#include "FichierFiches.h"

#include <QBuffer>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

QString Lire(QByteArray octets, FichierFiches::TFiches &fiches)
{
    QBuffer tampon(&octets);
    if (!tampon.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open the buffer");
    try {
        fiches = FichierFiches::Lire(tampon);
    } catch (const EInOutError &erreur) {
        return QStringLiteral("the read failed: ") + erreur.Message();
    }
    return {};
}

}

QString VerifierAllerRetour(QByteArrayView octets)
{
    FichierFiches::TFiches fiches;
    if (QString erreur = Lire(octets.toByteArray(), fiches); !erreur.isEmpty())
        return erreur;
    const qsizetype entieres = octets.size() / TailleFiche;
    if (static_cast<qsizetype>(fiches.size()) != entieres)
        return QStringLiteral("%1 records read from %2 bytes").arg(fiches.size()).arg(octets.size());

    // Each text goes to its field's control and comes back from it; the
    // bytes after the text must stay where they are.
    for (std::size_t i = 0; i < fiches.size(); ++i) {
        TFiche &fiche = fiches[i];
        for (TChaine255 *champ : {&fiche.Nom, &fiche.Prenom, &fiche.Adresse, &fiche.Telephone, &fiche.EMail}) {
            const TChaine255 avant = *champ;
            const QString texte = TexteChamp::Lire(*champ);
            if (texte.size() != avant.Octets[0])
                return QStringLiteral("record %1: %2 characters shown for %3 bytes").arg(i + 1).arg(texte.size()).arg(avant.Octets[0]);
            // Stored back, the length and the text are the same bytes; the
            // rest of an untouched field is the table's to keep.
            TexteChamp::Ecrire(*champ, texte);
            const auto finTexte = static_cast<std::ptrdiff_t>(avant.Octets[0]) + 1;
            if (!std::equal(avant.Octets.begin(), avant.Octets.begin() + finTexte, champ->Octets.begin()))
                return QStringLiteral("record %1: the field at byte %2 changed when stored back")
                    .arg(i + 1)
                    .arg(reinterpret_cast<const char *>(champ) - reinterpret_cast<const char *>(&fiche));
            *champ = avant;
        }
    }

    QByteArray ecrits;
    {
        QBuffer tampon(&ecrits);
        if (!tampon.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot open the buffer");
        try {
            FichierFiches::Ecrire(tampon, fiches);
        } catch (const EInOutError &erreur) {
            return QStringLiteral("the write failed: ") + erreur.Message();
        }
    }
    if (QByteArrayView(ecrits) != octets.first(entieres * TailleFiche))
        return QStringLiteral("the %1 bytes written differ from the whole records read").arg(ecrits.size());

    FichierFiches::TFiches relues;
    if (QString erreur = Lire(ecrits, relues); !erreur.isEmpty())
        return erreur;
    if (relues.size() != fiches.size()
        || (!fiches.empty() && std::memcmp(relues.data(), fiches.data(), fiches.size() * sizeof(TFiche)) != 0))
        return QStringLiteral("the second read differs from the first");
    return {};
}
