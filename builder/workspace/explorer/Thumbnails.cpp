/*
 * Makes a picture file's thumbnail as JPEG bytes and stores it in the Thumb field of an item row.
 * MakeThumbnail decodes at the reduced size when the reader can tell the size up front; otherwise
 * it decodes the whole picture and scales it smoothly. The JPEG quality comes from fixed encoder
 * factors. The reporting wrappers turn failures into "Error:" messages, and InsertImage chains
 * them: it makes the thumbnail of gImageFile, finds the gItemCode row in rsItem, writes the field
 * and then refills the list.
 */
#include "builder/workspace/explorer/Thumbnails.h"

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/FileHelpers.h"
#include "platform/ui/UserInterface.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace kv {

QSize ThumbnailSize(QSize picture)
{
    return FitPictureSize(picture, kThumbnailSide);
}

int JpegQualityFromFactors(int luminance, int chrominance)
{
    // The factors scale the quantisation tables; 0 keeps them at their
    // finest. Their mean taken off 100 is a close match for libjpeg's scale.
    return std::clamp(100 - (luminance + chrominance) / 2, 1, 100);
}

namespace {

bool encodeJpeg(const QImage &image, QByteArray *jpeg, QString *error)
{
    QBuffer buffer(jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Factors 5 and 10 give 100 - 15/2 = 100 - 7 = 93 with integer division.
    writer.setQuality(JpegQualityFromFactors(5, 10));
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

} // namespace

ThumbnailResult MakeThumbnail(const QString &path, QByteArray *jpeg, QString *error)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    QImage thumb;
    // An invalid size means the reader could not tell the size before decoding; a valid size with
    // a zero side counts as no picture rather than a failure.
    if (size.isValid()) {
        if (size.isEmpty())
            return ThumbnailResult::NoPicture;
        // Set before read so the decoder produces the reduced image directly.
        reader.setScaledSize(ThumbnailSize(size));
        reader.setQuality(100); // smooth scaling after the decoder's own reduction
        thumb = reader.read();
    } else {
        // A format that cannot tell its size before decoding.
        thumb = reader.read();
        if (!thumb.isNull())
            thumb = thumb.scaled(ThumbnailSize(thumb.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Both branches end here, so an unreadable file reports the reader's own error text.
    if (thumb.isNull()) {
        *error = reader.errorString();
        return ThumbnailResult::Failed;
    }
    return encodeJpeg(thumb, jpeg, error) ? ThumbnailResult::Made : ThumbnailResult::Failed;
}

std::optional<QByteArray> MakeThumbnailOrReport(const QString &path)
{
    QByteArray jpeg;
    QString error;
    switch (MakeThumbnail(path, &jpeg, &error)) {
    case ThumbnailResult::NoPicture:
        return std::nullopt;
    case ThumbnailResult::Failed:
        ui::current().message(QStringLiteral("Error:") + error, ui::Icon::None);
        return std::nullopt;
    case ThumbnailResult::Made:
        break;
    }
    return jpeg;
}

bool WriteThumbnail(db::Recordset &rs, const QByteArray &jpeg)
{
    // Any of the three steps failing stops the rest and takes the same failure path.
    if (!rs.edit() || !rs.setValue(QStringLiteral("Thumb"), jpeg) || !rs.update()) {
        const QString reason = rs.lastError().description;
        rs.cancelUpdate();
        ui::current().message(QStringLiteral("Error:") + reason, ui::Icon::None);
        return false;
    }
    return true;
}

void InsertImage(BuilderState &s, bool isInsert)
{
    Q_UNUSED(isInsert)
    auto &ui = ui::current();
    if (s.gImageFile.isEmpty())
        return;

    const auto jpeg = MakeThumbnailOrReport(s.gImageFile);
    if (!jpeg)
        return;

    if (!s.rsItem) {
        ui.message(QStringLiteral("Internal Error..."), ui::Icon::Critical);
        return;
    }
    auto &rs = *s.rsItem;
    // The shared recordset may not know an item added through another one.
    if (rs.editMode() == db::EditMode::None)
        rs.requery();
    // Both a failed search and an empty match mean the item code has no row.
    if (!rs.findFirst(QStringLiteral("Code = ?"), {s.gItemCode}) || rs.noMatch()) {
        ui.message(QStringLiteral("Internal Error..."), ui::Icon::Critical);
        return;
    }
    // The list is refilled only after a successful write, so it shows the stored thumbnail.
    if (WriteThumbnail(rs, *jpeg))
        Tree1_Click(s);
}

} // namespace kv
