#pragma once

// The suite's logo, drawn once for every picture that shows it: the
// programs' icons and About logo, and the company logo a new catalogue
// starts with. Drawn in the logo's own units, a square of 32 by 32 from the
// painter's origin; callers scale the painter to the size they want.

#include <QColor>

class QPainter;

namespace kv::imaging {

// The logo's two colours: the ground of the icons and the mark on it.
inline const QColor kSuiteBlue(30, 70, 160);
inline const QColor kSuiteYellow(250, 200, 60);

// The mark alone, a "K" of a bar and an arrow in the logo's yellow,
// covering x 8 to 26 and y 7 to 25 of the square.
void drawSuiteMark(QPainter &painter);

// The whole logo: the mark on a blue square with rounded corners.
void drawSuiteLogo(QPainter &painter);

} // namespace kv::imaging
