/*
 * Measures a field's text in its stored form and refuses what would not fit, for the validator as
 * for other callers.
 */
#include "SaisieAnsi.h"

#include "TFiche.h"
#include "TexteAnsi.h"

namespace SaisieAnsi {

QString AvecSautsCRLF(QStringView texte)
{
    QString resultat;
    resultat.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator
            || c == QChar::LineSeparator) {
            // Skipping the LF makes the pair one break; LF then CR still gives two.
            if (c == QLatin1Char('\r') && i + 1 < texte.size() && texte[i + 1] == QLatin1Char('\n'))
                ++i;
            resultat += QLatin1String("\r\n");
        } else {
            resultat += c;
        }
    }
    return resultat;
}

qsizetype Octets(QStringView texte)
{
    return TexteAnsi::VersOctets(texte).size();
}

bool Tient(QStringView texte)
{
    // Representable goes first: the byte count alone would not reveal a replaced character.
    return TexteAnsi::Representable(texte) && Octets(texte) <= LongueurMaxTexte;
}

}

QValidator::State TValidateurAnsi::validate(QString &texte, int &) const
{
    return SaisieAnsi::Tient(texte) ? Acceptable : Invalid;
}
