#include "controls/itemcard/ShownPicture.h"

#include "catalogue-db/FileHelpers.h"
#include "controls/itemcard/CardLayout.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cerrno>

namespace kv::itemcard {

namespace {

// Decodes at the fitted size when the format tells its size beforehand (a
// JPEG then scales while it decodes); otherwise decodes and scales after.
QImage decodeFitted(QImageReader &reader, int side)
{
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        reader.setScaledSize(FitPictureSize(size, side));
        reader.setQuality(100); // smooth scaling after the decoder's own reduction
        return reader.read();
    }
    QImage image = reader.read();
    if (!image.isNull())
        image = image.scaled(FitPictureSize(image.size(), side), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

Error noPicture(const QString &path)
{
    return Error{ErrInvalidPicture,
                 QStringLiteral("'%1' holds no picture that can be shown.").arg(QDir::toNativeSeparators(path))};
}

} // namespace

Result<void> ShownPicture::load(const QString &path, int side)
{
    clear();
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists())
        return fileError(path, ENOENT, FileAccess::Read);
    if (!platform::isRegularFile(path))
        return Error{ErrFileAccess, notRegularFileText(path)};

    QImage image;
    QByteArray bytes;
    // With no area to show it in, the picture is still decoded (at the large
    // card's size, for a later fit of a file that is not kept): the host
    // learns at once that the file holds no picture.
    const int decodeSide = side > 0 ? side : kLargeSide;
    if (info.size() <= kKeptBytes) {
        auto read = platform::readWholeFile(path, kKeptBytes);
        if (!read)
            return read.error();
        bytes = std::move(read).value();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        image = decodeFitted(reader, decodeSide);
    } else {
        QImageReader reader(path);
        image = decodeFitted(reader, decodeSide);
    }
    if (image.isNull())
        return noPicture(path);
    m_bytes = std::move(bytes);
    m_image = std::move(image);
    m_side = side;
    return {};
}

void ShownPicture::fit(int side)
{
    if (side == m_side)
        return;
    m_side = side;
    if (side <= 0 || m_image.isNull())
        return;
    if (!m_bytes.isEmpty()) {
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        m_image = decodeFitted(reader, side);
    } else {
        m_image = m_image.scaled(FitPictureSize(m_image.size(), side), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    }
}

void ShownPicture::clear()
{
    m_bytes.clear();
    m_image = QImage();
}

QImage ShownPicture::image() const
{
    return m_side > 0 ? m_image : QImage();
}

} // namespace kv::itemcard
