#include "RechercheCarnet.h"

#include "LibellesChamps.h"
#include "MessagesSysteme.h"
#include "TexteChamp.h"

namespace RechercheCarnet {

namespace {

constexpr qsizetype Contexte = 25;

void Ajouter(QString &repli, std::vector<qsizetype> *positions, QStringView morceau, qsizetype origine)
{
    for (const QChar c : morceau) {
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
        if (c.unicode() < 0x80) {
            repli += c.toLower();
            if (positions)
                positions->push_back(i);
        } else if (c == u'œ' || c == u'Œ')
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

std::vector<TTrouvee> Chercher(std::span<const TFiche> fiches, const QString &texte)
{
    const QString cherche = Replier(texte);
    std::vector<TTrouvee> trouvees;
    if (cherche.isEmpty())
        return trouvees;
    std::vector<qsizetype> positions;
    for (std::size_t i = 0; i < fiches.size(); ++i) {
        for (const TLibelleChamp &libelle : LibellesChamps) {
            const QString champ = TexteChamp::Lire(fiches[i].*libelle.Champ);
            const QString repli = Replier(champ, &positions);
            const qsizetype ou = repli.indexOf(cherche);
            if (ou < 0)
                continue;
            const qsizetype debut = positions[static_cast<std::size_t>(ou)];
            const qsizetype fin = positions[static_cast<std::size_t>(ou + cherche.size() - 1)] + 1;
            trouvees.push_back({static_cast<qsizetype>(i) + 1, libelle.Nom.toString(), Extrait(champ, debut, fin)});
            break;
        }
    }
    return trouvees;
}

}
