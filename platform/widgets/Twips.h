#pragma once

// Twips, the unit the dialogs' and the controls' designs give sizes in,
// become pixels at 15 twips a pixel, halves rounding to the even neighbour.
// Includes no widget header, so the controls' logic can use it too.

#include "platform/Rounding.h"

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

} // namespace kv
