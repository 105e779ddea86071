/*
 * Formats names, texts and counts for messages, with French quotes, digit grouping and plurals;
 * Cite relies on Lisible and Fiches on Nombre.
 */
#include "MessagesSysteme.h"

#include "EInOutError.h"

#include <QDir>
#include <QHash>
#include <QLocale>

#include <cerrno>
#include <cstring>

namespace MessagesSysteme {

QString Lisible(QStringView texte)
{
    QString lisible;
    lisible.reserve(texte.size());
    for (const QChar c : texte) {
        // Two hexadecimal digits, padded with a zero: a tab becomes \x09, an escape \x1b.
        if (c.category() == QChar::Other_Control)
            lisible += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            lisible += c;
    }
    return lisible;
}

QString Cite(QStringView texte)
{
    return QStringLiteral("«\u00A0%1\u00A0»").arg(Lisible(texte));
}

QString Nombre(qint64 nombre)
{
    // The locale is fixed, so the user's settings change nothing.
    return QLocale(QLocale::French, QLocale::France).toString(nombre);
}

QString Fiches(qsizetype nombre)
{
    return (nombre <= 1 ? QStringLiteral("%1\u00A0fiche") : QStringLiteral("%1\u00A0fiches")).arg(Nombre(nombre));
}

}
