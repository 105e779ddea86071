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
    // The first family the machine has is taken when text is first laid
    // out: asking now would list the machine's fonts before the welcome
    // window can show.
    QFont police = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    police.setFamilies({QStringLiteral("MS Sans Serif"), police.family()});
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
