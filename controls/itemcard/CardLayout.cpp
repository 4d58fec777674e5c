/*
 * Checks and applies the card's size settings in twips, keeping each stored value within the
 * signed 16-bit range. setImageSize derives the square picture area and moves the text column and
 * the button beside it. width and height read the card's size back and report an overflow for a
 * height that setImageSize pushed past 16 bits. adoptPixelSize and pixelSize carry the size
 * between the host's pixels and the stored twips.
 */
#include "controls/itemcard/CardLayout.h"

#include <limits>

namespace kv::itemcard {

namespace {

bool fitsInteger(qint64 value)
{
    return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
}

Result<int> asInteger(int twips)
{
    // A height set by setImageSize can exceed 16 bits: size 2184 gives a side of 32760 and a
    // height of 240 + 32760 = 33000, which reads back as an overflow.
    if (!fitsInteger(twips))
        return overflowError();
    return twips;
}

Result<void> checkedSize(int twips)
{
    if (!fitsInteger(twips))
        return overflowError();
    // Overflow is tested first, so -1 is an invalid value but -40000 is an overflow.
    if (twips < 0)
        return invalidPropertyValueError();
    return {};
}

} // namespace

Error overflowError()
{
    return Error{ErrOverflow, QStringLiteral("Overflow")};
}

Error invalidPropertyValueError()
{
    return Error{ErrInvalidPropertyValue, QStringLiteral("Invalid property value")};
}

Result<void> CardLayout::setImageSize(int size)
{
    if (!fitsInteger(size))
        return overflowError();
    // The side is worked out in the card's 16-bit integers: above 2184 it
    // does not fit.
    const qint64 side = qint64(size) * kTwipsPerPixel;
    if (!fitsInteger(side))
        return overflowError();
    // Reached only for negative sizes that still fit once scaled: -10 gives -150 and an invalid
    // value, while -3000 gives -45000 and has already failed as an overflow.
    if (side < 0)
        return invalidPropertyValueError();

    CardGeometry g = m_geometry;
    g.picture.height = int(side);
    g.picture.width = int(side);
    // With the design picture of 1500 twips at left 120 this gives 1920, the design's text column.
    g.name.left = g.picture.left + 300 + g.picture.width;
    g.partNo.left = g.name.left;
    g.price.left = g.name.left;
    g.order.left = g.name.left;
    g.cardHeight = 2 * g.picture.top + g.picture.height;
    m_geometry = g;
    m_imageSize = qint16(size);
    return {};
}

Result<int> CardLayout::width() const
{
    return asInteger(m_geometry.cardWidth);
}

Result<int> CardLayout::height() const
{
    return asInteger(m_geometry.cardHeight);
}

Result<void> CardLayout::setWidth(int twips)
{
    if (auto checked = checkedSize(twips); !checked)
        return checked;
    m_geometry.cardWidth = twips;
    return {};
}

Result<void> CardLayout::setHeight(int twips)
{
    if (auto checked = checkedSize(twips); !checked)
        return checked;
    m_geometry.cardHeight = twips;
    return {};
}

void CardLayout::adoptPixelSize(int widthPixels, int heightPixels)
{
    // Compares in pixels, so a host size equal to the current twips rounded to pixels keeps the
    // exact twips rather than the rounded value.
    if (widthPixels != pixelsOfTwips(m_geometry.cardWidth))
        m_geometry.cardWidth = twipsOfPixels(widthPixels);
    if (heightPixels != pixelsOfTwips(m_geometry.cardHeight))
        m_geometry.cardHeight = twipsOfPixels(heightPixels);
}

QSize CardLayout::pixelSize() const
{
    return QSize(pixelsOfTwips(m_geometry.cardWidth), pixelsOfTwips(m_geometry.cardHeight));
}

} // namespace kv::itemcard
