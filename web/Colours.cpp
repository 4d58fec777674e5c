#include "web/Colours.h"

#include "platform/Rounding.h"
#include "platform/widgets/ColourValue.h"

namespace kv::web {

QString ColorToHTML(qint64 color)
{
    const QColor c = ColourOfValue(color);
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

qint64 Darker(qint64 lngcolor, float upto)
{
    const QColor channels = ColourOfValue(lngcolor);
    const int red = channels.red(), green = channels.green(), blue = channels.blue();

    // The smallest channel is the reference; with a channel of 0 there is
    // none, and the colour stays as it is.
    const auto smallest = [](int c, int a, int b) { return c <= a && c <= b && c != 0; };
    int reference = 0;
    if (smallest(red, blue, green))
        reference = red;
    else if (smallest(blue, red, green))
        reference = blue;
    else if (smallest(green, red, blue))
        reference = green;
    else
        return lngcolor;

    // Single precision throughout, each step stored as a float so that no
    // wider intermediate changes where a half falls.
    const auto lowered = [reference, upto](int channel) -> qint64 {
        const float ratio = float(channel) / float(reference);
        const float drop = ratio * upto;
        const float v = float(channel) - drop;
        if (v < 0.0f)
            return 0;
        return RoundHalfEven(double(v));
    };
    return lowered(red) + 256 * lowered(green) + 65536 * lowered(blue);
}

} // namespace kv::web
