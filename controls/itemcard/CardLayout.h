#pragma once

// Where the item card puts its picture, its three lines and its Order button,
// kept in twips as the card's design gives them and turned into pixels only
// when the widget places its children (platform/widgets/Twips.h). Setting the
// picture's size is the only arithmetic the card does, done here in the
// card's own 16-bit integers so its overflow can be tested without a window.

#include "platform/Result.h"
#include "platform/widgets/Twips.h"

#include <QRect>

namespace kv::itemcard {

// The error numbers the card reports to its host, as the control always has.
inline constexpr int ErrOverflow = 6;
inline constexpr int ErrTypeMismatch = 13;
inline constexpr int ErrInvalidUseOfNull = 94;
inline constexpr int ErrInvalidPropertyValue = 380;
inline constexpr int ErrInvalidPicture = 481;

Error overflowError();
Error invalidPropertyValueError();

// Rectangles in twips from the card's top left corner.
using kv::TwipRect;
using kv::twipsToPixels;

// The elements of the card. The three labels size themselves to their text,
// so only their left and top edges are the layout's; their width and height
// here are the design values.
struct CardGeometry {
    int cardWidth = 5295;
    int cardHeight = 1770;
    TwipRect picture{120, 120, 1500, 1500};
    TwipRect name{1920, 120, 795, 195};
    TwipRect partNo{1920, 480, 795, 195};
    TwipRect price{1920, 840, 810, 195};
    TwipRect order{1920, 1200, 855, 375};
    bool operator==(const CardGeometry &) const = default;
};

class CardLayout
{
public:
    // The design layout, with no image size set (0).
    CardLayout() = default;

    const CardGeometry &geometry() const { return m_geometry; }
    // The side of the square picture area in pixels.
    int pictureSide() const { return pixelsOfTwips(m_geometry.picture.height); }

    int imageSize() const { return m_imageSize; }
    // Lays the card out for a picture `size` pixels square: the picture area
    // becomes size x 15 twips, the text and the button move to 300 twips
    // right of it and the card's height becomes the picture's height plus
    // twice its top margin. A size whose side does not fit the card's 16-bit
    // twips fails with an overflow, a negative one as an invalid value; a
    // failure changes nothing, so the previous size stays stored.
    Result<void> setImageSize(int size);

    // The card's own size in twips. Setting it takes a 16-bit value that is
    // not negative; reading it gives an overflow when the card has grown
    // beyond 16 bits (a picture area near the largest size).
    Result<int> width() const;
    Result<int> height() const;
    Result<void> setWidth(int twips);
    Result<void> setHeight(int twips);
    // The host sized the card's widget in pixels: the card takes that size
    // unless it already is its own size in twips rounded to pixels.
    void adoptPixelSize(int widthPixels, int heightPixels);
    QSize pixelSize() const;

private:
    CardGeometry m_geometry;
    qint16 m_imageSize = 0;
};

} // namespace kv::itemcard
