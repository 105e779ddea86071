#include "Apparence.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace Apparence {

QColor clCaptionText()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

QColor clWindowText()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

QFont PoliceConception()
{
    // Asked once for the three windows: listing the machine's fonts is a
    // good part of the start-up.
    static const bool msSansSerif = QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"));
    QFont police = msSansSerif ? QFont(QStringLiteral("MS Sans Serif"))
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    police.setPointSize(8);
    return police;
}

double Echelle()
{
    const QScreen *ecran = QGuiApplication::primaryScreen();
    if (ecran == nullptr)
        return 1.0;
    return ecran->logicalDotsPerInchY() / 96.0;
}

}
