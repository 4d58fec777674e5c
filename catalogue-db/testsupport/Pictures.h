#pragma once

// Pictures for tests, kept apart from the database fixtures so that a
// program using only those does not load the imaging libraries.

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace kv::test {

// A JPEG of one colour, as a thumbnail field holds it.
QByteArray jpegOf(QSize size, QColor colour);
// A picture file of one colour in `folder`, named after its size and format;
// returns its path.
QString writePicture(const QString &folder, QSize size, const char *format = "jpeg");

} // namespace kv::test
