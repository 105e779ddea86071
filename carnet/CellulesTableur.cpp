/*
 * Prepares the logbook for a spreadsheet: column names and letters, the text of a cell, and a
 * first walk that measures the columns and lists what will not come back unchanged. Column 0 is
 * the entry's number and column k + 1 is LibellesChamps[k]. Probleme describes the replacements
 * that Texte makes, so the two have to change together.
 */
#include "CellulesTableur.h"

#include "BilanCarnet.h"
#include "LibellesChamps.h"
#include "MessagesSysteme.h"
#include "TexteChamp.h"

#include <algorithm>

namespace CellulesTableur {

namespace {

// A column wider than this wraps its text instead: the sheet stays readable
// on a screen.
constexpr int LargeurMax = 60;
// Past these, a count stands for the rest.
constexpr qsizetype AvertissementsNommes = 10;

bool Interdit(std::uint8_t octet)
{
    // Tab, CR and LF are the only characters below 0x20 that XML 1.0 allows.
    return octet < 0x20 && octet != '\t' && octet != '\r' && octet != '\n';
}

}

QString NomColonne(int colonne)
{
    return colonne == 0 ? QStringLiteral("Fiche") : LibellesChamps[static_cast<std::size_t>(colonne - 1)].Nom.toString();
}

QString Texte(const TChaine255 &champ)
{
    QString texte = TexteChamp::Lire(champ);
    // Pairs go first: with the loop alone, a CR LF would become two line breaks instead of one.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar &c : texte) {
        if (c == u'\r')
            c = u'\n';
        else if (c.unicode() < 0x20 && c != u'\t' && c != u'\n')
            c = QChar::ReplacementCharacter;
    }
    return texte;
}

QString Probleme(const TChaine255 &champ, bool plusieursLignes)
{
    const std::uint8_t *debut = champ.Octets.data() + 1;
    const std::uint8_t *fin = debut + champ.Octets[0];
    // Only one problem is returned for a field, and a control character comes before any line
    // break. An empty field has debut equal to fin and passes both searches.
    if (const auto *interdit = std::find_if(debut, fin, Interdit); interdit != fin)
        return QStringLiteral("le caractère de contrôle U+%1 ne s'écrit pas dans un tableur\u00A0: il devient «\u00A0\uFFFD\u00A0», "
                              "que l'import refusera tant qu'il n'est pas corrigé")
            .arg(*interdit, 4, 16, QLatin1Char('0'));
    for (const std::uint8_t *o = debut; o != fin; ++o) {
        // The bound is tested before o[1] is read, for a CR that is the last byte. Stepping over
        // the LF of a pair keeps it from being taken for a lone one.
        const bool crlf = *o == '\r' && o + 1 != fin && o[1] == '\n';
        if (crlf) {
            ++o;
            if (!plusieursLignes)
                return QStringLiteral("le saut de ligne reviendra à l'import comme une espace");
        } else if (*o == '\r' || *o == '\n') {
            return plusieursLignes ? QStringLiteral("un %1 seul devient un saut de ligne, qui reviendra à l'import en CR LF")
                                         .arg(*o == '\r' ? QStringLiteral("CR") : QStringLiteral("LF"))
                                   : QStringLiteral("le saut de ligne reviendra à l'import comme une espace");
        }
    }
    return {};
}

TApercu Apercevoir(const QString &carnet)
{
    TApercu apercu;
    for (int colonne = 0; colonne < NombreColonnes; ++colonne)
        apercu.Largeurs[static_cast<std::size_t>(colonne)] = static_cast<int>(NomColonne(colonne).size());
    qsizetype autres = 0;
    BilanCarnet::ParcourirCarnet(carnet, [&](std::span<const TFiche> fiches) {
        for (const TFiche &fiche : fiches) {
            ++apercu.Fiches;
            for (std::size_t k = 0; k < LibellesChamps.size(); ++k) {
                const TChaine255 &champ = fiche.*LibellesChamps[k].Champ;
                // The widest line, in bytes: one character each in Windows-1252.
                int ligne = 0;
                int &largeur = apercu.Largeurs[k + 1];
                for (int i = 1; i <= champ.Octets[0]; ++i) {
                    const std::uint8_t octet = champ.Octets[static_cast<std::size_t>(i)];
                    // A break restarts the count, so "ab", CR LF, "cdef" measures 4, not 8. The
                    // width starts from the column's title and never shrinks below it.
                    ligne = octet == '\r' || octet == '\n' ? 0 : ligne + 1;
                    largeur = std::max(largeur, std::min(ligne, LargeurMax));
                }
                const QString probleme = Probleme(champ, LibellesChamps[k].PlusieursLignes);
                if (probleme.isEmpty())
                    continue;
                // Fiches was raised before the fields were looked at, so the number shown counts
                // from 1.
                if (apercu.Avertissements.size() < AvertissementsNommes)
                    apercu.Avertissements << QStringLiteral("fiche %1, %2\u00A0: %3")
                                                 .arg(MessagesSysteme::Nombre(apercu.Fiches),
                                                      MessagesSysteme::Cite(LibellesChamps[k].Nom), probleme);
                else
                    ++autres;
            }
        }
    });
    // The last number is the longest. "Fiche" already takes 5 characters, so the column widens
    // only from 100000 entries on.
    apercu.Largeurs[0] = std::max(apercu.Largeurs[0], static_cast<int>(QString::number(apercu.Fiches).size()));
    if (autres > 0)
        apercu.Avertissements << (autres == 1 ? QStringLiteral("et 1 autre champ de même sorte")
                                              : QStringLiteral("et %1 autres champs de même sorte")
                                                    .arg(MessagesSysteme::Nombre(autres)));
    return apercu;
}

QString Lettres(qint64 colonne)
{
    QString lettres;
    // Letters have no zero, hence the shift by one at each step: 0 gives "A", 25 gives "Z". For
    // 26, the loop starts at 27, puts down "A", goes on with 1, puts another "A" in front and
    // stops: "AA".
    for (++colonne; colonne > 0; colonne = (colonne - 1) / 26)
        lettres.prepend(QChar(u'A' + static_cast<char16_t>((colonne - 1) % 26)));
    return lettres;
}

}
