/*
 * Turns times into French text through Qt format patterns; DateEtSeconde puts the date before what
 * Seconde gives.
 */
#include "HeureEnFrancais.h"

namespace HeureEnFrancais {

QString Minute(const QTime &heure)
{
    // The quotes keep h from being read as an hour; H is unpadded, mm padded: 09:05 gives 9 h 05.
    return heure.toString(QStringLiteral("H'\u00A0h\u00A0'mm"));
}

QString Seconde(const QTime &heure)
{
    return heure.toString(QStringLiteral("H'\u00A0h\u00A0'mm'\u00A0min\u00A0'ss'\u00A0s'"));
}

QString DateEtSeconde(const QDateTime &quand)
{
    return quand.toString(QStringLiteral("dd/MM/yyyy à ")) + Seconde(quand.time());
}

}
