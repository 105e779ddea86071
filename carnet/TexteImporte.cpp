/*
 * Stores an imported text in a 255-byte field, or says in French why it cannot. Stocker first
 * chooses the form of the line breaks, then Ecrire checks the size and each character, and Refus
 * words a refusal. Inchange puts the old field through Stocker again, so that a difference made by
 * the line breaks alone does not count as a change.
 */
#include "TexteImporte.h"

#include "MessagesSysteme.h"
#include "TexteAnsi.h"
#include "TexteChamp.h"

#include <algorithm>
#include <cstring>

namespace TexteImporte {

namespace {

QString Refus(QStringView texte, bool sautsDoubles)
{
    // A character without a byte is told before the size, so a text that has both faults is
    // refused for the character.
    if (const std::optional<char32_t> absent = TexteAnsi::PremierAbsent(texte))
        return QStringLiteral("le caractère «\u00A0%1\u00A0» n'existe pas dans le carnet (Windows-1252)")
            .arg(QString::fromUcs4(&*absent, 1));
    return QStringLiteral("%1\u00A0octets%2, %3 au plus")
        .arg(MessagesSysteme::Nombre(texte.size()),
             sautsDoubles ? QStringLiteral(" (sauts de ligne comptés pour deux)") : QString(),
             MessagesSysteme::Nombre(LongueurMaxTexte));
}

// Writes texte as it is; "" or why not.
QString Ecrire(QStringView texte, TChaine255 &champ, bool sautsDoubles = false)
{
    if (texte.size() > LongueurMaxTexte)
        return Refus(texte, sautsDoubles);
    const auto &octets = TexteAnsi::OctetsParCaractere();
    std::uint8_t *place = champ.Octets.data() + 1;
    for (const QChar c : texte) {
        const std::int16_t octet = octets[c.unicode()];
        // On a refusal champ may already hold part of the new text under its old length byte: its
        // content counts only when the result is empty.
        if (octet < 0)
            return Refus(texte, sautsDoubles);
        *place++ = static_cast<std::uint8_t>(octet);
    }
    champ.Octets[0] = static_cast<std::uint8_t>(texte.size());
    std::fill(place, champ.Octets.data() + champ.Octets.size(), std::uint8_t{0});
    return {};
}

bool AvecSaut(QStringView texte)
{
    // CR, LF and Qt's line and paragraph separators: what TexteChamp calls a line break.
    return std::any_of(texte.begin(), texte.end(), [](QChar c) {
        return c.unicode() <= u'\r' ? (c == u'\r' || c == u'\n')
                                     : c.unicode() >= 0x2028 && TexteChamp::EstSautDeLigne(c);
    });
}

// True when every line break of texte is already CR LF.
bool SautsCRLF(QStringView texte)
{
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte[i] == u'\r' && i + 1 < texte.size() && texte[i + 1] == u'\n')
            ++i;
        else if (texte[i] == u'\r' || texte[i] == u'\n'
                 || (texte[i].unicode() >= 0x2028 && TexteChamp::EstSautDeLigne(texte[i])))
            return false;
    }
    return true;
}

}

QString Stocker(QStringView texte, bool plusieursLignes, TChaine255 &champ)
{
    if (!AvecSaut(texte) || (plusieursLignes && SautsCRLF(texte)))
        return Ecrire(texte, champ);
    if (!plusieursLignes)
        return Ecrire(TexteChamp::SurUneLigne(texte), champ);
    const QString avecCRLF = TexteChamp::AvecSautsCRLF(texte);
    // A text too long even as read is refused with its CR LF count. One that fits only as read
    // keeps its breaks: 253 letters, LF and a letter make 255 bytes, but 256 with CR LF.
    if (avecCRLF.size() <= LongueurMaxTexte || texte.size() > LongueurMaxTexte)
        return Ecrire(avecCRLF, champ, true);
    return Ecrire(texte, champ);
}

namespace {

// The texts only, without the bytes after them.
bool MemesTextes(const TChaine255 &a, const TChaine255 &b)
{
    return a.Octets[0] == b.Octets[0] && std::memcmp(a.Octets.data() + 1, b.Octets.data() + 1, a.Octets[0]) == 0;
}

}

bool Inchange(const TChaine255 &ancien, const TChaine255 &nouveau, bool plusieursLignes)
{
    if (MemesTextes(ancien, nouveau))
        return true;
    const auto *debut = ancien.Octets.data() + 1;
    const auto *fin = debut + ancien.Octets[0];
    // Without CR or LF in the old bytes, an import had no break to rewrite, so the texts really
    // differ.
    if (std::find_if(debut, fin, [](std::uint8_t o) { return o == '\r' || o == '\n'; }) == fin)
        return false;
    TChaine255 importe{};
    return Stocker(TexteChamp::Lire(ancien), plusieursLignes, importe).isEmpty() && MemesTextes(importe, nouveau);
}

}
