#pragma once

#include <QColor>
#include <QFont>

// The colours and the font that the windows were drawn with.
namespace Apparence {

inline const QColor clMoneyGreen{192, 220, 192};
inline const QColor clSkyBlue{166, 202, 240};
inline const QColor clCream{255, 251, 240};

// The title-bar text colour. Qt has no palette role for a window manager's
// title bar; its own styles draw title bars with Highlight behind
// HighlightedText, so that is the colour used here.
QColor clCaptionText();
QColor clWindowText();

// "MS Sans Serif" 8 pt where the machine has it, else the desktop's own
// sans-serif at 8 pt.
QFont PoliceConception();

// How many logical pixels one pixel of a 96-dpi design takes on this screen,
// so that geometry grows with the text when the fonts are scaled.
double Echelle();

}
