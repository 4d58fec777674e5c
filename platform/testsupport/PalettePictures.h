#pragma once

// Pictures kept with one bit a pixel and a table of two colours, as image
// tools save a picture of one or two colours: Qt reduces such a picture to
// less than half its size in its own format, in black and white. Header
// only, for any test that links Qt Gui.

#include <QImage>
#include <QRect>
#include <QSize>

namespace kv::test {

// A 1-bit picture in `ground`, with `marked` (when not empty) in `mark`.
inline QImage onePalettePicture(QSize size, QRgb ground, QRgb mark, QRect marked = {})
{
    QImage picture(size, QImage::Format_Mono);
    picture.setColorTable({ground, mark});
    picture.fill(0);
    for (int y = marked.top(); y <= marked.bottom(); ++y)
        for (int x = marked.left(); x <= marked.right(); ++x)
            picture.setPixel(x, y, 1);
    return picture;
}

// The middle fifth to three fifths of a picture of `size`, each way.
inline QRect middleOf(QSize size)
{
    return {size.width() / 5, size.height() / 5, 2 * size.width() / 5, 2 * size.height() / 5};
}

} // namespace kv::test
