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

namespace {

// What an entry costs the budget: the pixels and what it is known by, at
// least a little, so a cache of nothing but missing pictures stays bounded.
qsizetype costOf(const QImage &image, qsizetype keyBytes)
{
    return std::max<qsizetype>(1024, image.sizeInBytes() + keyBytes);
}

} // namespace

PrintPictureCache::PrintPictureCache(qint64 budgetBytes)
    : m_stored(qsizetype(budgetBytes / 2)), m_files(qsizetype(budgetBytes / 2))
{
}

QImage PrintPictureCache::stored(const QByteArray &bytes, QSize box)
{
    if (bytes.isEmpty())
        return {};
    if (const Stored *found = m_stored.object(bytes); found && found->box == box)
        return found->image;
    ++m_decodes;
    QImage image = PrintPictureOfBytes(bytes, box);
    m_stored.insert(bytes, new Stored{image, box}, costOf(image, bytes.size()));
    return image;
}

QImage PrintPictureCache::file(const QString &path, QSize box)
{
    if (path.isEmpty())
        return {};
    if (const Stored *found = m_files.object(path); found && found->box == box)
        return found->image;
    ++m_decodes;
    QImage image = PrintPictureOfFile(path, box);
    m_files.insert(path, new Stored{image, box}, costOf(image, path.size() * 2));
    return image;
}

} // namespace kv::viewer
