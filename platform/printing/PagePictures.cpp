/*
 * Holds a page picture as pixels or, once compacted, as encoded bytes, and keeps two byte-budgeted
 * caches around it. SharedPictures maps equal images to one shared PagePicture, keyed by a hash of
 * the pixels. DecodedPictures keeps pixels decoded or scaled during a painting run, keyed by
 * picture and size.
 */
#include "platform/printing/PagePictures.h"

#include <QBuffer>
#include <QHashFunctions>

#include <limits>

namespace kv::print {

namespace {

// Pictures smaller than this stay as pixels: encoding them saves little.
constexpr qsizetype kEncodeFrom = 16 * 1024;
constexpr int kJpegQuality = 90;

std::uint64_t keyOf(const QImage &image)
{
    // Hashes the raw bytes and mixes in width, height and format, so equal bytes in different
    // shapes give different keys; equality still compares the images themselves.
    std::uint64_t key = qHashBits(image.constBits(), size_t(image.sizeInBytes()), 0x6b76u);
    key ^= std::uint64_t(qHashMulti(0, image.width(), image.height(), int(image.format()))) << 1;
    return key;
}

} // namespace

PagePicture::PagePicture(QImage image) : m_image(std::move(image)), m_size(m_image.size()) {}

QImage PagePicture::pixels() const
{
    return m_encoded.isEmpty() ? m_image : QImage::fromData(m_encoded);
}

void PagePicture::compact()
{
    // Null and small pictures stay as pixels.
    if (m_image.isNull() || m_image.sizeInBytes() < kEncodeFrom)
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool alpha = m_image.hasAlphaChannel();
    // PNG keeps the alpha channel, which JPEG cannot hold.
    if (!m_image.save(&buffer, alpha ? "PNG" : "JPEG", alpha ? -1 : kJpegQuality))
        return;
    // The pixels stay when encoding fails or saves nothing.
    if (bytes.size() >= m_image.sizeInBytes())
        return;
    m_encoded = std::move(bytes);
    m_image = QImage();
}

qint64 PagePicture::bytes() const
{
    return m_encoded.isEmpty() ? m_image.sizeInBytes() : m_encoded.size();
}

SharedPictures::SharedPictures(qint64 budgetBytes)
    : m_pictures(budgetBytes, std::numeric_limits<int>::max(), LruCache<Pixels, SharedPicture>::Oversized::KeptAlone)
{
}

size_t qHash(const SharedPictures::Pixels &pixels, size_t seed)
{
    return size_t(pixels.hash) ^ seed;
}

SharedPicture SharedPictures::share(const QImage &image)
{
    // A null image is never cached: each call gets its own picture.
    if (image.isNull())
        return std::make_shared<PagePicture>(image);
    Pixels key{keyOf(image), image};
    if (const SharedPicture *found = m_pictures.find(key))
        return *found;
    auto picture = std::make_shared<PagePicture>(image);
    const qint64 bytes = image.sizeInBytes();
    m_pictures.insert(std::move(key), picture, bytes);
    return picture;
}

DecodedPictures::DecodedPictures(qint64 budgetBytes)
    : m_pictures(budgetBytes, std::numeric_limits<int>::max(), LruCache<Decoded, QImage>::Oversized::KeptAlone)
{
}

size_t qHash(const DecodedPictures::Decoded &decoded, size_t seed)
{
    return qHashMulti(seed, decoded.picture.get(), decoded.most.width(), decoded.most.height());
}

QImage DecodedPictures::pixels(const SharedPicture &picture, QSize most)
{
    if (!picture)
        return {};
    Decoded key{picture, most};
    if (const QImage *found = m_pictures.find(key))
        return *found;
    const QSize size = picture->size();
    // An empty most always fits; a 600 by 400 picture with most 240 by 240 does not, and is scaled
    // to 240 by 160.
    const bool fits = most.isEmpty() || (size.width() <= most.width() && size.height() <= most.height());
    if (fits && !picture->isEncoded())
        return picture->pixels(); // its own pixels: nothing to make or keep
    QImage image = picture->pixels();
    if (!fits)
        image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const qint64 bytes = image.sizeInBytes();
    m_pictures.insert(std::move(key), image, bytes);
    return image;
}

} // namespace kv::print
