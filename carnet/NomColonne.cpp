/*
 * Reduces a column name to a key, so that names differing only in case, accents, spacing or kind
 * of apostrophe compare equal.
 */
#include "NomColonne.h"

namespace NomColonne {

QString Cle(QStringView nom)
{
    QString cle;
    const QString decompose = nom.toString().normalized(QString::NormalizationForm_D);
    bool espace = false;
    for (const QChar c : decompose) {
        if (c.category() == QChar::Mark_NonSpacing || c == QChar::ByteOrderMark)
            continue;
        if (c.isSpace()) {
            // Written only before the next character, so outer spaces vanish and inner runs become
            // one.
            espace = !cle.isEmpty();
            continue;
        }
        if (espace)
            cle += u' ';
        espace = false;
        if (c == u'\u2019' || c == u'\u2018' || c == u'\u02BC' || c == u'`' || c == u'\u00B4')
            cle += u'\'';
        else
            cle += c.toCaseFolded();
    }
    return cle;
}

bool EstFiche(QStringView nom)
{
    return Cle(nom) == Cle(Fiche);
}

}
