/*
 * Makes item thumbnails as JPEG bytes and turns them back into icons. MakeThumbnail and
 * ThumbnailOfPicture fit a picture with ThumbnailSize and encode it with one fixed quality.
 * DecodeThumbnail and ComposeThumbnail decode stored bytes at the wanted side and place them on a
 * square RGB32 icon.
 */
#include "catalogue-db/Thumbnails.h"

#include "catalogue-db/FieldPictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace kv {

QSize ThumbnailSize(QSize picture)
{
    return FitPictureSize(picture, kThumbnailSide);
}

namespace {

Result<std::optional<QByteArray>> encodeJpeg(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(JpegQualityFromFactors(5, 10));
    // A failed write is an error, so an optional returned from here always holds bytes; only the
    // callers return an empty one.
    if (!writer.write(image))
        return Error{Error::kUnnumbered, writer.errorString()};
    return std::optional<QByteArray>(std::move(jpeg));
}

} // namespace

Result<std::optional<QByteArray>> MakeThumbnail(const QString &path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    QImage thumb;
    if (size.isValid()) {
        // A zero-sized picture is an empty optional, not an error. An unreadable file is reported
        // below with the reader's error text.
        if (size.isEmpty())
            return std::optional<QByteArray>();
        reader.setScaledSize(ThumbnailSize(size));
        reader.setQuality(100); // smooth scaling after the decoder's own reduction
        thumb = reader.read();
    } else {
        // A format that cannot tell its size before decoding.
        thumb = reader.read();
        if (!thumb.isNull())
            thumb = thumb.scaled(ThumbnailSize(thumb.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (thumb.isNull())
        return Error{Error::kUnnumbered, reader.errorString()};
    return encodeJpeg(thumb);
}

Result<std::optional<QByteArray>> ThumbnailOfPicture(const QImage &picture)
{
    if (picture.isNull())
        return std::optional<QByteArray>();
    return encodeJpeg(picture.scaled(ThumbnailSize(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage DecodeThumbnail(const QByteArray &jpeg, int side)
{
    // The limits on bytes and stored sides refuse oversized data before any pixels are decoded.
    // Each refusal, like a failed read, gives a null image.
    if (jpeg.isEmpty() || jpeg.size() > kLargestThumbnailBytes || side <= 0)
        return {};
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty() || stored.width() > kLargestThumbnailSide
        || stored.height() > kLargestThumbnailSide)
        return {};
    // Decoding straight at the shown size lets the JPEG decoder scale.
    reader.setScaledSize(FitPictureSize(stored, side));
    reader.setQuality(100);
    return reader.read();
}

QImage ComposeThumbnail(const QByteArray &jpeg, int size, const QImage &noItemPicture, const QColor &background)
{
    const QImage picture = DecodeThumbnail(jpeg, size);

    QImage icon(size, size, QImage::Format_RGB32);
    icon.fill(background);
    // A picture with alpha takes the painter path, so its transparent pixels blend over the
    // background instead of being copied raw.
    if (!picture.isNull() && !picture.hasAlphaChannel()) {
        // The picture fits the icon and covers its pixels: its lines are
        // copied as they are, without a painter for each icon.
        const QImage lines = picture.convertToFormat(QImage::Format_RGB32);
        // Width and rows are clamped to size, so the copy stays inside the icon; an RGB32 pixel is
        // 4 bytes.
        const int width = std::min(lines.width(), size);
        for (int y = 0; y < std::min(lines.height(), size); ++y)
            std::memcpy(icon.scanLine(y), lines.constScanLine(y), size_t(width) * 4);
        return icon;
    }
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A picture is drawn at its own size from the top-left corner. Without one, the no-item
    // picture is stretched over the whole icon, and with neither only the background remains.
    if (!picture.isNull())
        painter.drawImage(QRect(QPoint(0, 0), picture.size()), picture);
    else if (!noItemPicture.isNull())
        painter.drawImage(QRect(QPoint(0, 0), QSize(size, size)), noItemPicture);
    return icon;
}

} // namespace kv
