#pragma once

// The item card's picture: a file read when the host names it (the host may
// delete the file right after) and decoded at the size the card shows it, so
// a thumbnail or a photograph is never decoded whole to be drawn 100 pixels
// wide. Only the shown picture is kept.

#include "platform/Files.h"
#include "platform/Result.h"

#include <QImage>
#include <QString>

namespace kv::itemcard {

class ShownPicture
{
public:
    // The side a picture is decoded at while the area has no size yet: the
    // large card's.
    static constexpr int kLargeSide = 200;

    // Reads the picture file and fits it into a square of `side` pixels,
    // proportions kept. An empty path clears the picture. A file that cannot
    // be read or holds no picture is an error and leaves the area empty.
    Result<void> load(const QString &path, int side);
    // Shows a picture the host decoded itself (a thumbnail from its list's
    // cache), fitted into a square of `side` pixels; a null one clears.
    void show(const QImage &picture, int side);
    // Fits the loaded picture into a square of `side` pixels: decoded again
    // from its file while that file is the one that was read, else scaled
    // from the picture held.
    void fit(int side);
    void clear();

    // The picture as it is drawn, its longer side the square's side; empty
    // while the area has no size.
    QImage image() const;

private:
    QString m_path;
    platform::FileStamp m_stamp;
    QImage m_image;
    int m_side = 0;
};

} // namespace kv::itemcard
