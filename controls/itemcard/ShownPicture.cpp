#include "controls/itemcard/ShownPicture.h"

#include "catalogue-db/FieldPictures.h"
#include "controls/itemcard/CardLayout.h"
#include "platform/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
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
    if (!QFileInfo::exists(path))
        return fileError(path, ENOENT, FileAccess::Read);
    // Opening a FIFO would wait for a writer, and a device never ends.
    if (!platform::isRegularFile(path))
        return Error{ErrFileAccess, notRegularFileText(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileError(path, file, errno, FileAccess::Read);
    const platform::FileStamp stamp = platform::fileStamp(path);

    // With no area to show it in, the picture is still decoded, so the host
    // learns at once when the file holds none.
    QImageReader reader(&file);
    QImage image = decodeFitted(reader, side > 0 ? side : kLargeSide);
    if (image.isNull())
        return noPicture(path);
    m_path = path;
    m_stamp = stamp;
    m_image = std::move(image);
    m_side = side;
    return {};
}

void ShownPicture::show(const QImage &picture, int side)
{
    clear();
    m_side = side;
    if (picture.isNull())
        return;
    const int fitted = side > 0 ? side : kLargeSide;
    m_image = std::max(picture.width(), picture.height()) == fitted
                  ? picture
                  : picture.scaled(FitPictureSize(picture.size(), fitted), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
}

void ShownPicture::fit(int side)
{
    if (side == m_side)
        return;
    m_side = side;
    if (side <= 0 || m_image.isNull())
        return;
    if (!m_path.isEmpty() && platform::fileStamp(m_path) == m_stamp) {
        QImageReader reader(m_path);
        QImage image = decodeFitted(reader, side);
        if (!image.isNull()) {
            m_image = std::move(image);
            return;
        }
    }
    m_image = m_image.scaled(FitPictureSize(m_image.size(), side), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ShownPicture::clear()
{
    m_path.clear();
    m_stamp = {};
    m_image = QImage();
}

QImage ShownPicture::image() const
{
    return m_side > 0 ? m_image : QImage();
}

} // namespace kv::itemcard
