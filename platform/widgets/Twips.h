#pragma once

// Twips, the unit the dialogs' and the controls' designs give sizes in,
// become pixels at 15 twips a pixel, halves rounding to the even neighbour.
// Includes no widget header, so the controls' logic can use it too.

#include "platform/Rounding.h"

#include <QRect>

namespace kv {

inline constexpr int kTwipsPerPixel = 15;

inline int pixelsOfTwips(double twips)
{
    return int(RoundHalfEven(twips / kTwipsPerPixel));
}

inline int twipsOfPixels(int pixels)
{
    return pixels * kTwipsPerPixel;
}

// A rectangle in twips, as a design places a part of a window or a control.
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipRect &) const = default;
};

// Left and top, width and height each rounded on their own, as a window
// system that keeps sizes in pixels places a control given in twips.
inline QRect twipsToPixels(const TwipRect &rect)
{
    return QRect(pixelsOfTwips(rect.left), pixelsOfTwips(rect.top), pixelsOfTwips(rect.width),
                 pixelsOfTwips(rect.height));
}

} // namespace kv
