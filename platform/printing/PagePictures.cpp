#include "platform/printing/PagePictures.h"

#include <QBuffer>
#include <QHashFunctions>

#include <algorithm>

namespace kv::print {

namespace {

// Pictures smaller than this stay as pixels: encoding them saves little.
constexpr qsizetype kEncodeFrom = 16 * 1024;
constexpr int kJpegQuality = 90;

std::uint64_t keyOf(const QImage &image)
{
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
    if (m_image.isNull() || m_image.sizeInBytes() < kEncodeFrom)
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool alpha = m_image.hasAlphaChannel();
    if (!m_image.save(&buffer, alpha ? "PNG" : "JPEG", alpha ? -1 : kJpegQuality))
        return;
    if (bytes.size() >= m_image.sizeInBytes())
        return;
    m_encoded = std::move(bytes);
    m_image = QImage();
}

qint64 PagePicture::bytes() const
{
    return m_encoded.isEmpty() ? m_image.sizeInBytes() : m_encoded.size();
}

SharedPictures::SharedPictures(qint64 budgetBytes) : m_budget(budgetBytes) {}

SharedPicture SharedPictures::share(const QImage &image)
{
    if (image.isNull())
        return std::make_shared<PagePicture>(image);
    const std::uint64_t key = keyOf(image);
    const auto [first, last] = m_byKey.equal_range(key);
    for (auto it = first; it != last; ++it) {
        const auto entry = it->second;
        if (entry->image == image) {
            m_order.splice(m_order.begin(), m_order, entry);
            return entry->picture;
        }
    }
    auto picture = std::make_shared<PagePicture>(image);
    m_order.push_front(Entry{key, picture, image});
    m_byKey.emplace(key, m_order.begin());
    m_bytes += image.sizeInBytes();
    trim();
    return picture;
}

void SharedPictures::trim()
{
    // The newest stays whatever its size.
    while (m_bytes > m_budget && m_order.size() > 1) {
        const auto oldest = std::prev(m_order.end());
        const auto [first, last] = m_byKey.equal_range(oldest->key);
        for (auto it = first; it != last; ++it) {
            if (it->second == oldest) {
                m_byKey.erase(it);
                break;
            }
        }
        m_bytes -= oldest->image.sizeInBytes();
        m_order.erase(oldest);
    }
}

DecodedPictures::DecodedPictures(qint64 budgetBytes) : m_budget(budgetBytes) {}

QImage DecodedPictures::pixels(const SharedPicture &picture, QSize most)
{
    if (!picture)
        return {};
    const auto found = std::find_if(m_order.begin(), m_order.end(), [&](const Entry &entry) {
        return entry.picture == picture && entry.most == most;
    });
    if (found != m_order.end()) {
        m_order.splice(m_order.begin(), m_order, found);
        return found->image;
    }
    const QSize size = picture->size();
    const bool fits = most.isEmpty() || (size.width() <= most.width() && size.height() <= most.height());
    if (fits && !picture->isEncoded())
        return picture->pixels(); // its own pixels: nothing to make or keep
    QImage image = picture->pixels();
    if (!fits)
        image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_order.push_front(Entry{picture, most, image});
    m_bytes += image.sizeInBytes();
    while (m_bytes > m_budget && m_order.size() > 1) {
        m_bytes -= m_order.back().image.sizeInBytes();
        m_order.pop_back();
    }
    return image;
}

} // namespace kv::print
