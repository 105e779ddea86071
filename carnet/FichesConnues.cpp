/*
 * Tells whether an entry is already among a known set by comparing hash keys of loosened text, not
 * the entries themselves. The constructor stores one key per entry, and Contient derives the
 * candidate's key through the same Cle.
 */
#include "FichesConnues.h"

#include "TexteChamp.h"

#include <QRegularExpression>

namespace {

QString Souple(const TChaine255 &champ)
{
    QString texte = TexteChamp::Lire(champ).toCaseFolded().simplified();
    if (texte.size() > 10 || !texte.contains(u'/'))
        return texte;
    static const QRegularExpression Date(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch date = Date.match(texte);
    if (!date.hasMatch())
        return texte;
    // Both 3/7/1998 and 03/07/98 become 03/07/98.
    return QStringLiteral("%1/%2/%3")
        .arg(date.captured(1).toInt(), 2, 10, QLatin1Char('0'))
        .arg(date.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(date.captured(3).right(2));
}

size_t Cle(const TFiche &fiche)
{
    // A fixed seed: the same text gives the same key in every run.
    size_t cle = 0;
    // Each result seeds the next hash, so the same text in another field changes the key.
    for (TChaine255 TFiche::*champ : ChampsEnOrdre)
        cle = qHashMulti(cle, Souple(fiche.*champ));
    return cle;
}

}

TFichesConnues::TFichesConnues(std::span<const TFiche> fiches)
{
    Cles_.reserve(static_cast<qsizetype>(fiches.size()));
    for (const TFiche &fiche : fiches)
        Cles_.insert(Cle(fiche));
}

bool TFichesConnues::Contient(const TFiche &fiche) const
{
    return !Cles_.isEmpty() && Cles_.contains(Cle(fiche));
}
