#pragma once

// Pictures as a document's pages hold them. A picture drawn in many boxes is
// one PagePicture that every page drawing it shares, so a document keeps its
// pixels once and a PDF writer embeds it once: Qt's PDF engine writes an
// image it has seen before (the same QImage::cacheKey) as a reference to the
// first. Catalogues show one picture for many items (a maker's photograph,
// the default picture), each decoded afresh from its row: the engine's
// SharedPictures finds those equal decodes and hands out the one picture.

#include "platform/LruCache.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>

namespace kv::print {

class PagePicture
{
public:
    explicit PagePicture(QImage image);

    // The pixels; a picture kept encoded is decoded anew on each call.
    QImage pixels() const;
    QSize size() const { return m_size; }
    bool isEncoded() const { return !m_encoded.isEmpty(); }
    // Keeps the picture encoded (JPEG when opaque, PNG with transparency)
    // rather than as pixels, where that is much smaller.
    void compact();
    // What the picture holds now, pixels or encoded.
    qint64 bytes() const;

private:
    QImage m_image;
    QByteArray m_encoded;
    QSize m_size;
};

using SharedPicture = std::shared_ptr<PagePicture>;

// Hands out one PagePicture for each distinct picture it is given (equal
// size, format and pixels), remembering the most recent ones up to a
// budget of pixel bytes, so the memory it takes does not grow with the
// document while a picture repeated within a long run is still found.
class SharedPictures
{
public:
    explicit SharedPictures(qint64 budgetBytes = kDefaultBudget);
    SharedPictures(const SharedPictures &) = delete;
    SharedPictures &operator=(const SharedPictures &) = delete;

    SharedPicture share(const QImage &image);
    // The distinct pictures remembered now.
    int count() const { return m_pictures.count(); }

    // Some forty pictures of an item's box at 300 dots an inch.
    static constexpr qint64 kDefaultBudget = 20 * 1024 * 1024;

    // A picture is known by its pixels, found by a hash of them; the
    // pixels themselves are kept to compare a new picture with.
    struct Pixels {
        std::uint64_t hash = 0;
        QImage image;
        bool operator==(const Pixels &other) const { return hash == other.hash && image == other.image; }
    };

private:
    // The newest stays whatever its size.
    LruCache<Pixels, SharedPicture> m_pictures;
};

size_t qHash(const SharedPictures::Pixels &pixels, size_t seed = 0);

// Pictures decoded for one run of painting a document's pages, the most
// recent up to a budget, so a picture the pages keep encoded and draw many
// times is decoded once and reaches the device as one image.
class DecodedPictures
{
public:
    explicit DecodedPictures(qint64 budgetBytes = SharedPictures::kDefaultBudget);
    DecodedPictures(const DecodedPictures &) = delete;
    DecodedPictures &operator=(const DecodedPictures &) = delete;

    // The picture's pixels, fitted inside `most` when it is larger (an empty
    // `most` keeps its size).
    QImage pixels(const SharedPicture &picture, QSize most);

    // A picture decoded for a size; the key holds the picture, so no other
    // picture takes its place while it is kept.
    struct Decoded {
        SharedPicture picture;
        QSize most;
        bool operator==(const Decoded &) const = default;
    };

private:
    // The newest stays whatever its size.
    LruCache<Decoded, QImage> m_pictures;
};

size_t qHash(const DecodedPictures::Decoded &decoded, size_t seed = 0);

} // namespace kv::print
