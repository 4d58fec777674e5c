#pragma once

// The item card's picture: a file read once, when the host names it (the host
// may delete the file right after), and decoded at the size the card shows
// it, so a thumbnail or a photograph is never decoded whole to be drawn
// 100 pixels wide.

#include "platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kv::itemcard {

class ShownPicture
{
public:
    // Files up to this size (every item thumbnail) are kept as read, so a
    // change of the card's size decodes them again at the new size; a larger
    // file is decoded from the disk and only its shown picture is kept.
    static constexpr qint64 kKeptBytes = 256 * 1024;
    // The side a picture is decoded at while the area has no size yet: the
    // large card's.
    static constexpr int kLargeSide = 200;

    // Reads the picture file and fits it into a square of `side` pixels,
    // proportions kept. An empty path clears the picture. A file that cannot
    // be read or holds no picture is an error and leaves the area empty.
    Result<void> load(const QString &path, int side);
    // Fits the loaded picture into a square of `side` pixels.
    void fit(int side);
    void clear();

    // The picture as it is drawn: its longer side is the square's side.
    // Empty while the area has no size.
    QImage image() const;
    // Whether the file was kept for a later fit.
    bool keepsFile() const { return !m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
    QImage m_image;
    int m_side = 0;
};

} // namespace kv::itemcard
