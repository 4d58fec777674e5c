#pragma once

// Pictures as the prints draw them: decoded at the size they are printed,
// never larger, so a photograph of many megapixels costs a small picture.

#include <QImage>
#include <QSize>
#include <QString>

namespace kv::viewer {

// Pictures are printed at this resolution; a box of so many twips holds so
// many pixels.
inline constexpr double kPrintPictureDpi = 300;

// The pixels a box of `width` x `height` twips holds at kPrintPictureDpi.
QSize PrintPixels(double width, double height);

// The picture in a file, decoded fitted inside `box` pixels; null when the
// file is missing or holds no picture that can be decoded.
QImage PrintPictureOfFile(const QString &path, QSize box);

} // namespace kv::viewer
