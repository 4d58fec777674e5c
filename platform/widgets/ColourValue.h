#pragma once

// A colour as the database and the controls store it, in the Windows layout
// 0x00BBGGRR: red in the lowest byte, green in the second, blue in the third
// (pure red is 0x000000FF). Includes no widget header.

#include <QColor>

namespace kv {

// red + green * 256 + blue * 65536. The alpha channel is not kept.
inline qint64 ValueOfColour(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return qint64(rgb.red()) | (qint64(rgb.green()) << 8) | (qint64(rgb.blue()) << 16);
}

// The colour of a colour value; the highest byte is ignored.
inline QColor ColourOfValue(qint64 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace kv
