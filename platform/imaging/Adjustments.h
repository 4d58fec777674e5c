#pragma once

// The picture operations of the image editor and its adjustment dialogs, on
// a QImage and without a window. Each returns a new picture; every value is
// first held to the range the dialogs offer, so a value past it acts as the
// nearest end. Transparency is kept as it is.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

namespace kv::imaging {

QImage mirroredLeftRight(const QImage &picture);
QImage upsideDown(const QImage &picture);
// Clockwise by `degrees`; the picture grows to hold the turned one, and the
// corners it uncovers take `background`. Right angles turn exactly.
QImage rotated(const QImage &picture, double degrees, const QColor &background);
QImage resized(const QImage &picture, int width, int height);

// Hue turns the colour wheel by degrees; saturation and lightness, -100 to
// 100, take colour or light away (down to none) or add it. Hue 0,
// saturation -100 and lightness 0 leave only grey.
QImage adjustedHsl(const QImage &picture, int hue, int saturation, int lightness);
// Brightness and contrast, -100 to 100 each; 0 and 0 change nothing.
QImage adjustedBrightnessContrast(const QImage &picture, int brightness, int contrast);
// The three balances, -100 to 100: toward red (from cyan), green (from
// magenta) and blue (from yellow).
QImage balancedColours(const QImage &picture, int cyanRed, int magentaGreen, int yellowBlue);
// Gamma 0.01 to 10: above 1 lightens the middle tones, below 1 darkens them.
QImage gammaCorrected(const QImage &picture, double gamma);
// Strength 0 (nothing) to 100.
QImage sharpened(const QImage &picture, int strength);
QImage softened(const QImage &picture, int strength);
QImage blurred(const QImage &picture);

// Where a picture of `picture` pixels shows in `area`: as large as fits with
// its proportions kept, centred; nothing for a picture or area without pixels.
QRect fittedInto(QSize picture, const QRect &area);

} // namespace kv::imaging
