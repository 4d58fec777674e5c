#pragma once

// Pictures as the prints draw them: decoded at the size they are printed,
// never larger, so a photograph of many megapixels costs a small picture.

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QSize>
#include <QString>

namespace kv::viewer {

// Pictures are printed at this resolution; a box of so many twips holds so
// many pixels.
inline constexpr double kPrintPictureDpi = 300;

// The pixels a box of `width` x `height` twips holds at kPrintPictureDpi.
QSize PrintPixels(double width, double height);

// The picture in a file, decoded fitted inside `box` pixels; null when the
// file is missing or holds no picture that can be decoded.
QImage PrintPictureOfFile(const QString &path, QSize box);

// The picture stored in a field, decoded straight from its bytes fitted
// inside `box` pixels; null when they hold no picture that can be decoded.
// Its type is found as it would be for a file named "*.jpg".
QImage PrintPictureOfBytes(const QByteArray &bytes, QSize box);

// The pictures of one print, each distinct picture decoded once: a
// catalogue shows one picture for many items (a maker's photograph, the
// default picture), each row holding its own copy of the bytes. Stored
// pictures are kept by their bytes, compared whole, files by their path;
// the most recently drawn up to a budget of bytes (the pixels, and the
// stored bytes a picture is known by), so a long print's memory stays flat
// whatever the number of distinct pictures. A picture that cannot be
// decoded is remembered as none.
class PrintPictureCache
{
public:
    explicit PrintPictureCache(qint64 budgetBytes = kDefaultBudget);
    PrintPictureCache(const PrintPictureCache &) = delete;
    PrintPictureCache &operator=(const PrintPictureCache &) = delete;

    QImage stored(const QByteArray &bytes, QSize box);
    QImage file(const QString &path, QSize box);

    // How many pictures were decoded (or found missing) so far.
    int decodes() const { return m_decodes; }

    // Some fifty pictures of an item block's box.
    static constexpr qint64 kDefaultBudget = 24 * 1024 * 1024;

private:
    struct Stored {
        QImage image;
        QSize box;
    };
    QCache<QByteArray, Stored> m_stored;
    QCache<QString, Stored> m_files;
    int m_decodes = 0;
};

} // namespace kv::viewer
