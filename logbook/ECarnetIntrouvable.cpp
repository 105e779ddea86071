/*
 * Carries the path of a missing logbook and its last known record count, and words them as one
 * French sentence.
 */
#include "ECarnetIntrouvable.h"

#include <QDir>

ECarnetIntrouvable::ECarnetIntrouvable(const QString &chemin, std::int64_t fiches)
    : std::runtime_error("logbook missing"), Chemin_(chemin), Fiches_(fiches)
{
}

QString ECarnetIntrouvable::Message() const
{
    const QString contenu = Fiches_ == FichesInconnues ? QStringLiteral("il existait peut-être")
        : Fiches_ == 1                                 ? QStringLiteral("il contenait 1\u00A0fiche")
                                                       : QStringLiteral("il contenait %1\u00A0fiches").arg(Fiches_);
    // Both values go in with a single arg call, so a "%2" inside the path is not taken for a
    // placeholder.
    return QStringLiteral("Le carnet «\u00A0%1\u00A0» est introuvable\u00A0; %2 (disque non monté, fichier "
                          "déplacé\u00A0?).")
        .arg(QDir::toNativeSeparators(Chemin_), contenu);
}
