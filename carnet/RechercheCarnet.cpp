/*
 * Searches entries by looking for folded words in folded field text, then shows what matched in
 * its original spelling. Words and fields go through the same folding, so texts that differ only
 * in case, accents or apostrophe style become equal strings. For a field, the folding also fills a
 * table from folded to original indexes, which turns a match into a range of the stored text for
 * the excerpt. An entry is kept once each word has been found in at least one field looked in.
 */
#include "RechercheCarnet.h"

#include "LibellesChamps.h"
#include "MessagesSysteme.h"
#include "TexteChamp.h"

#include <algorithm>

namespace RechercheCarnet {

namespace {

// Characters kept on each side of a match: in a text of 100, a match over [40, 45) shows [15, 70),
// with an ellipsis at both ends.
constexpr qsizetype Contexte = 25;

// Keeps positions as long as repli: each folded character gets origine, even when one source
// character yields several.
void Ajouter(QString &repli, std::vector<qsizetype> *positions, QStringView morceau, qsizetype origine)
{
    for (const QChar c : morceau) {
        // After decomposition « é » is « e » plus a combining accent; dropping the mark leaves the
        // bare letter.
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const QString plie = QString(c).toCaseFolded();
        repli += plie;
        if (positions)
            positions->insert(positions->end(), static_cast<std::size_t>(plie.size()), origine);
    }
}

QString Extrait(const QString &texte, qsizetype debut, qsizetype fin)
{
    const qsizetype de = std::max<qsizetype>(0, debut - Contexte);
    const qsizetype a = std::min(texte.size(), fin + Contexte);
    return (de > 0 ? QStringLiteral("…") : QString()) + UneLigne(QStringView(texte).mid(de, a - de))
        + (a < texte.size() ? QStringLiteral("…") : QString());
}

}

QString UneLigne(QStringView texte)
{
    QString ligne;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (!TexteChamp::EstSautDeLigne(texte[i]))
            continue;
        ligne += MessagesSysteme::Lisible(texte.mid(debut, i - debut));
        // CR LF is one break, so its LF is skipped and gives no second sign.
        if (texte[i] == u'\r' && i + 1 < texte.size() && texte[i + 1] == u'\n')
            ++i;
        ligne += QStringLiteral(" ⏎ ");
        debut = i + 1;
    }
    return ligne + MessagesSysteme::Lisible(texte.mid(debut));
}

QString Replier(QStringView texte, std::vector<qsizetype> *positions)
{
    QString repli;
    repli.reserve(texte.size());
    if (positions)
        positions->clear();
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c.isSpace() || TexteChamp::EstSautDeLigne(c)) {
            // A leading space does get in, since an empty repli ends with nothing; Mots and
            // ChampNomme drop it on their side.
            if (!repli.endsWith(u' '))
                Ajouter(repli, positions, u" ", i);
        } else if (c.unicode() < 0x80) {
            repli += c.toLower();
            if (positions)
                positions->push_back(i);
        } else if (c == u'\u2019' || c == u'\u2018' || c == u'\u02BC')
            Ajouter(repli, positions, u"'", i);
        else if (c == u'œ' || c == u'Œ')
            Ajouter(repli, positions, u"oe", i);
        else if (c == u'æ' || c == u'Æ')
            Ajouter(repli, positions, u"ae", i);
        else if (c == u'ß')
            Ajouter(repli, positions, u"ss", i);
        else
            Ajouter(repli, positions, QString(c).normalized(QString::NormalizationForm_KD), i);
    }
    return repli;
}

QStringList Mots(QStringView texte)
{
    return Replier(texte).split(u' ', Qt::SkipEmptyParts);
}

int ChampNomme(QStringView nom)
{
    const QString cle = Replier(nom).trimmed();
    for (std::size_t k = 0; k < LibellesChamps.size(); ++k) {
        // section(…, -1) gives what follows the last apostrophe, or the whole label when it has
        // none.
        const QString libelle = Replier(LibellesChamps[k].Nom);
        // « alcool » for « Taux d'alcool »: the word people type.
        if (cle == libelle || cle == libelle.section(u'\'', -1))
            return static_cast<int>(k);
    }
    return -1;
}

std::vector<TTrouvee> Chercher(std::span<const TFiche> fiches, const QString &texte, int champ, qsizetype avant)
{
    const QStringList mots = Mots(texte);
    std::vector<TTrouvee> trouvees;
    // Without this, a blank search would match every entry, as all_of is true on an empty range.
    if (mots.isEmpty())
        return trouvees;
    std::vector<qsizetype> positions;
    std::vector<bool> trouves(static_cast<std::size_t>(mots.size()));
    for (std::size_t i = 0; i < fiches.size(); ++i) {
        TTrouvee trouvee{avant + static_cast<qsizetype>(i) + 1, {}};
        std::fill(trouves.begin(), trouves.end(), false);
        for (std::size_t k = 0; k < LibellesChamps.size(); ++k) {
            if (champ >= 0 && k != static_cast<std::size_t>(champ))
                continue;
            const TLibelleChamp &libelle = LibellesChamps[k];
            const QString texteChamp = TexteChamp::Lire(fiches[i].*libelle.Champ);
            const QString repli = Replier(texteChamp, &positions);
            qsizetype debut = -1, fin = -1;
            for (qsizetype m = 0; m < mots.size(); ++m) {
                const qsizetype ou = repli.indexOf(mots[m]);
                if (ou < 0)
                    continue;
                trouves[static_cast<std::size_t>(m)] = true;
                // The range goes back to original indexes, end excluded. In « Œuf », folded « oeuf
                // » with positions 0, 0, 1, 2, the word « uf » is found at 2 and gives [1, 3).
                const qsizetype de = positions[static_cast<std::size_t>(ou)];
                const qsizetype a = positions[static_cast<std::size_t>(ou + mots[m].size() - 1)] + 1;
                // One passage spans the first occurrence of each word found in this field.
                debut = debut < 0 ? de : std::min(debut, de);
                fin = std::max(fin, a);
            }
            if (debut >= 0)
                trouvee.Passages.push_back({libelle.Nom.toString(), Extrait(texteChamp, debut, fin)});
        }
        if (std::all_of(trouves.begin(), trouves.end(), [](bool trouve) { return trouve; }))
            trouvees.push_back(std::move(trouvee));
    }
    return trouvees;
}

}
