#pragma once

// Pictures as the prints draw them: decoded at the size they are printed,
// never larger, so a photograph of many megapixels costs a small picture.

#include "platform/LruCache.h"

#include <QByteArray>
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

    // How many pictures were decoded (or found missing) so far, and how
    // many are kept now.
    int decodes() const { return m_decodes; }
    int count() const { return m_pictures.count(); }

    // Some seventy pictures of an item block's box: a category that shows
    // its pictures in turn, as a catalogue of a few dozen does, finds each
    // still there when it comes round again.
    static constexpr qint64 kDefaultBudget = 32 * 1024 * 1024;

    // What a picture is known by: its stored bytes or its file's path, and
    // the box it was decoded for.
    struct Key {
        bool isFile = false;
        QByteArray bytes;
        QString path;
        QSize box;
        bool operator==(const Key &) const = default;
    };

private:
    QImage find(Key key);

    // A picture that costs more than the whole budget is not kept.
    LruCache<Key, QImage> m_pictures;
    int m_decodes = 0;
};

size_t qHash(const PrintPictureCache::Key &key, size_t seed = 0);

} // namespace kv::viewer
