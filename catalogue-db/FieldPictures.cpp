/*
 * Turns a picture field's bytes either into a file or into an image. Decoding asks QImageReader
 * for the fitted size up front, then fits the decoded image again in case the reader ignored that
 * request.
 */
#include "catalogue-db/FieldPictures.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/Numbers.h"
#include "platform/AppPaths.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace kv {

namespace {

// What a picture that cannot be decoded reports, in the program's numbering.
constexpr int kErrInvalidPicture = 481;

} // namespace

QSize FitPictureSize(QSize size, int fit)
{
    // An empty size or a fit of 0 or less gives an invalid QSize, which LoadFieldPicture takes as
    // "do not scale".
    if (size.width() <= 0 || size.height() <= 0 || fit <= 0)
        return {};
    int w;
    int h;
    // Example: 400×300 fitted to 100 gives 100×75, and 300×400 gives 75×100. A square takes the
    // else branch and becomes fit×fit.
    if (size.height() > size.width()) {
        h = fit;
        w = int(RoundHalfEven(double(fit) * size.width() / size.height()));
    } else {
        w = fit;
        h = int(RoundHalfEven(double(fit) * size.height() / size.width()));
    }
    return {std::max(1, w), std::max(1, h)};
}

Result<QImage> LoadFieldPicture(db::Recordset &rs, const QString &field, const QString &fileName, int fitSize)
{
    // A size below 1 may also come from a failed read, so lastError is checked before answering
    // with a null image.
    if (rs.fieldSize(field) < 1) {
        if (rs.lastError())
            return rs.lastError();
        return QImage();
    }
    const QByteArray bytes = rs.value(field).toByteArray();
    if (rs.lastError())
        return rs.lastError();
    if (bytes.isEmpty())
        return QImage();
    if (!fileName.isEmpty()) {
        if (auto written = WriteBinaryFile(AppPaths::dataPath(fileName), bytes); !written)
            return written.error();
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (fitSize > 0) {
        const QSize fitted = FitPictureSize(reader.size(), fitSize);
        if (fitted.isValid())
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return Error{kErrInvalidPicture, QStringLiteral("The picture in the field '%1' could not be read: %2")
                                             .arg(field, reader.errorString())};
    if (fitSize > 0) {
        const QSize fitted = FitPictureSize(image.size(), fitSize);
        if (fitted != image.size())
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace kv
