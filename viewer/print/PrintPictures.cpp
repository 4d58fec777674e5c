#include "viewer/print/PrintPictures.h"

#include "platform/Rounding.h"
#include "platform/imaging/PictureFiles.h"

#include <QFileInfo>

namespace kv::viewer {

QSize PrintPixels(double width, double height)
{
    constexpr double perTwip = kPrintPictureDpi / 1440;
    return {int(std::max<qint64>(1, RoundHalfEven(width * perTwip))),
            int(std::max<qint64>(1, RoundHalfEven(height * perTwip)))};
}

QImage PrintPictureOfFile(const QString &path, QSize box)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    auto picture = imaging::loadPictureFitted(path, box);
    return picture ? std::move(picture).value() : QImage();
}

QImage PrintPictureOfBytes(const QByteArray &bytes, QSize box)
{
    if (bytes.isEmpty())
        return {};
    // The name a stored picture always had when it went through a file:
    // it picks the same decoder for the same bytes.
    auto picture = imaging::decodePictureFitted(bytes, box, QStringLiteral("ItemViewTemp.jpg"));
    return picture ? std::move(picture).value() : QImage();
}

size_t qHash(const PrintPictureCache::Key &key, size_t seed)
{
    return qHashMulti(seed, key.isFile, key.bytes, key.path, key.box.width(), key.box.height());
}

PrintPictureCache::PrintPictureCache(qint64 budgetBytes) : m_pictures(budgetBytes) {}

QImage PrintPictureCache::stored(const QByteArray &bytes, QSize box)
{
    if (bytes.isEmpty())
        return {};
    return find(Key{false, bytes, QString(), box});
}

QImage PrintPictureCache::file(const QString &path, QSize box)
{
    if (path.isEmpty())
        return {};
    return find(Key{true, QByteArray(), path, box});
}

QImage PrintPictureCache::find(Key key)
{
    if (const QImage *found = m_pictures.find(key))
        return *found;
    ++m_decodes;
    QImage image = key.isFile ? PrintPictureOfFile(key.path, key.box) : PrintPictureOfBytes(key.bytes, key.box);
    // What the entry costs: its pixels and what it is known by, at least a
    // little, so a print of nothing but missing pictures stays bounded too.
    const qint64 cost = std::max<qint64>(1024, image.sizeInBytes() + key.bytes.size() + key.path.size() * 2);
    m_pictures.insert(std::move(key), image, cost);
    return image;
}

} // namespace kv::viewer
