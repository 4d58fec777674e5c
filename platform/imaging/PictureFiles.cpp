#include "platform/imaging/PictureFiles.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/imaging/codecs/GifCodec.h"
#include "platform/imaging/codecs/PcxCodec.h"
#include "platform/imaging/codecs/TgaCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace kv::imaging {

namespace {

// Larger files are refused before they are read; no picture the program
// handles comes near this.
constexpr qint64 kMaxPictureFileBytes = qint64(512) << 20;

Error invalidPicture(const QString &reason)
{
    return Error{ErrInvalidPicture, QStringLiteral("Invalid picture: %1.").arg(reason)};
}

// What a picture was decoded for, as a refusal words it.
enum class Purpose { Show, Open };

// Why a picture of `size` cannot be decoded, or nothing when it can: the
// sides are held to our codecs' limits whatever the bytes, the bytes to
// `maxBytes`. A picture within the sides but past the bytes says how large
// it is, so the user sees why it cannot be opened.
std::optional<Error> sizeRefused(QSize size, std::size_t maxBytes, Purpose purpose)
{
    std::string why;
    if (pictureSizeAllowed(size.width(), size.height(), maxBytes, why))
        return std::nullopt;
    if (size.width() <= 0 || size.height() <= 0 || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return invalidPicture(QString::fromStdString(why));
    const qint64 megabytes = (qint64(size.width()) * size.height() * 4 + (1 << 20) - 1) >> 20;
    return Error{ErrInvalidPicture,
                 QStringLiteral("The picture is too large to %1: its %2 x %3 pixels take %4 MB, and a picture "
                                "may take at most %5 MB.")
                     .arg(purpose == Purpose::Show ? QStringLiteral("show") : QStringLiteral("edit or store"))
                     .arg(size.width())
                     .arg(size.height())
                     .arg(megabytes)
                     .arg(qint64(maxBytes >> 20))};
}

Error unwritableType(const QString &path)
{
    return Error{ErrPictureTypeUnwritable,
                 QStringLiteral("Pictures of the type of \"%1\" cannot be saved.").arg(QDir::toNativeSeparators(path))};
}

const char *qtFormat(PictureType type)
{
    switch (type) {
    case PictureType::Jpeg:
        return "jpeg";
    case PictureType::Bmp:
        return "bmp";
    case PictureType::Tiff:
        return "tiff";
    case PictureType::Png:
        return "png";
    default:
        return nullptr;
    }
}

Result<QByteArray> encode(const QImage &picture, PictureType type, const SaveSettings &settings, const QString &path)
{
    if (type == PictureType::Pcx || type == PictureType::Tga) {
        const RawPicture raw = rawFromImage(picture);
        const std::vector<std::uint8_t> bytes = type == PictureType::Pcx ? encodePcx(raw) : encodeTga(raw);
        if (bytes.empty())
            return invalidPicture(QStringLiteral("the picture has no pixels or is too large"));
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    }
    if (type == PictureType::Gif) {
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (!encodeGif(rawFromImage(picture), bytes, why))
            return invalidPicture(QString::fromStdString(why));
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    }
    const char *format = qtFormat(type);
    if (!format)
        return unwritableType(path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (type == PictureType::Jpeg)
        writer.setQuality(JpegQualityFromFactors(settings.jpegLuminance, settings.jpegChrominance));
    // JPEG has no transparency: what shows through is white, as on screen.
    QImage toWrite = picture;
    if (type == PictureType::Jpeg && picture.hasAlphaChannel()) {
        toWrite = QImage(picture.size(), QImage::Format_RGB32);
        toWrite.fill(Qt::white);
        QImage over = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < toWrite.height(); ++y) {
            auto *target = reinterpret_cast<QRgb *>(toWrite.scanLine(y));
            const auto *source = reinterpret_cast<const QRgb *>(over.constScanLine(y));
            for (int x = 0; x < toWrite.width(); ++x) {
                const int a = qAlpha(source[x]);
                target[x] = qRgb(qRed(source[x]) + 255 - a, qGreen(source[x]) + 255 - a, qBlue(source[x]) + 255 - a);
            }
        }
    }
    if (!writer.write(toWrite))
        return invalidPicture(writer.errorString());
    return bytes;
}

} // namespace

std::optional<PictureType> pictureTypeOfName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe" || suffix == u"jfif")
        return PictureType::Jpeg;
    if (suffix == u"gif")
        return PictureType::Gif;
    if (suffix == u"bmp" || suffix == u"dib")
        return PictureType::Bmp;
    if (suffix == u"tga")
        return PictureType::Tga;
    if (suffix == u"pcx")
        return PictureType::Pcx;
    if (suffix == u"tif" || suffix == u"tiff")
        return PictureType::Tiff;
    if (suffix == u"png")
        return PictureType::Png;
    return std::nullopt;
}

int JpegQualityFromFactors(int luminance, int chrominance)
{
    // The factors scale the quantisation tables; 0 keeps them at their
    // finest. Their mean taken off 100 is a close match for libjpeg's scale.
    return std::clamp(100 - (luminance + chrominance) / 2, 1, 100);
}

std::size_t decodeByteLimit()
{
    const int megabytes = QImageReader::allocationLimit();
    if (megabytes <= 0)
        return kDefaultMaxPictureBytes;
    return std::min(std::size_t(megabytes) << 20, kDefaultMaxPictureBytes);
}

std::size_t wholePictureByteLimit()
{
    return kDefaultMaxPictureBytes;
}

Result<QImage> decodePicture(const QByteArray &bytes, const QString &nameForType)
{
    const auto type = pictureTypeOfName(nameForType);
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    const bool pcx = type == PictureType::Pcx || (!type && size > 0 && data[0] == 0x0A);
    if (pcx || type == PictureType::Tga) {
        RawPicture raw;
        std::string why;
        const bool decoded = pcx ? decodePcx(data, size, raw, why, wholePictureByteLimit())
                                 : decodeTga(data, size, raw, why, wholePictureByteLimit());
        if (!decoded)
            return invalidPicture(QString::fromStdString(why));
        return imageFromRaw(raw);
    }

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The sides are checked before anything is decoded, whatever limit Qt
    // runs with at the moment.
    const QSize declared = reader.size();
    if (declared.isValid()) {
        if (auto refused = sizeRefused(declared, wholePictureByteLimit(), Purpose::Open))
            return *refused;
    }
    // Qt's readers refuse a picture past their process-wide allocation limit
    // unless they are handed an image of the size and format they decode to,
    // which they fill without asking: this read alone goes past the limit,
    // up to the bound checked above, and no other decode of the program does.
    QImage image;
    const bool pastQtLimit = declared.isValid() && std::size_t(declared.width()) * std::size_t(declared.height()) * 4u
                                                       > decodeByteLimit();
    if (pastQtLimit && reader.imageFormat() != QImage::Format_Invalid)
        image = QImage(declared, reader.imageFormat());
    if (!reader.read(&image) || image.isNull()) {
        // A reader that decodes to another format than it announced
        // allocates for itself, within Qt's limit.
        if (pastQtLimit) {
            if (auto refused = sizeRefused(declared, decodeByteLimit(), Purpose::Open))
                return *refused;
        }
        return invalidPicture(reader.errorString());
    }
    return image;
}

Result<QImage> loadPicture(const QString &path)
{
    auto bytes = platform::readWholeFile(path, kMaxPictureFileBytes);
    if (!bytes)
        return bytes.error();
    return decodePicture(bytes.value(), path);
}

QImage fullColour(const QImage &picture)
{
    switch (picture.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return picture;
    default:
        return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

QImage scaledInFullColour(const QImage &picture, QSize size)
{
    if (picture.isNull() || picture.size() == size)
        return picture;
    return fullColour(picture).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize sizeFittedInside(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return picture;
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    const QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

namespace {

// The type of the picture `device` holds, when its first bytes say so
// beyond doubt; empty otherwise.
QByteArray typeOfContent(QIODevice &device)
{
    const QByteArray head = device.peek(8);
    if (head.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (head == QByteArrayView("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    return {};
}

// Qt's reader on `device`, fitted inside `box`: scaled while it decodes where
// the type allows, reduced afterwards otherwise.
Result<QImage> readFitted(QIODevice &device, QSize box)
{
    QImageReader reader(&device);
    // Told nothing, Qt's reader loads every image plugin there is, one
    // after the other, until one knows the bytes: in a fresh process that
    // costs more than the decode of a large photograph. A JPEG or PNG goes
    // straight to its own reader; anything else is recognised by content.
    if (const QByteArray type = typeOfContent(device); !type.isEmpty())
        reader.setFormat(type);
    else
        reader.setDecideFormatFromContent(true);
    const QSize declared = reader.size();
    // A reader that scales while it decodes (JPEG, PNG) allocates for the
    // reduced size only, so that is the size held to the limit: a
    // photograph far past it still shows in a small box. Readers that
    // cannot scale decode whole and are reduced by the caller, like our own
    // codecs' pictures.
    if (declared.isValid()) {
        // A broken or hostile header is refused by its sides, whatever
        // would be decoded.
        std::string why;
        if (!pictureSizeAllowed(declared.width(), declared.height(), std::numeric_limits<std::size_t>::max(), why))
            return invalidPicture(QString::fromStdString(why));
        const QSize fitted = sizeFittedInside(declared, box);
        // A reader scales in the picture's own format (fullColour() says
        // what that does to a colour table), so a picture with one is read
        // whole and reduced in full colour.
        const QImage::Format format = reader.imageFormat();
        const bool colourTable = format == QImage::Format_Mono || format == QImage::Format_MonoLSB
                                 || format == QImage::Format_Indexed8;
        const bool scales = fitted != declared && !colourTable && reader.supportsOption(QImageIOHandler::ScaledSize);
        if (auto refused = sizeRefused(scales ? fitted : declared, decodeByteLimit(), Purpose::Show))
            return *refused;
        if (scales)
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (image.isNull())
        return invalidPicture(reader.errorString());
    return image;
}

QImage reducedToFit(QImage image, QSize box)
{
    return scaledInFullColour(image, sizeFittedInside(image.size(), box));
}

} // namespace

Result<QImage> loadPictureFitted(const QString &path, QSize box)
{
    // Qt's readers take the file as a stream: a large photograph is not
    // first copied into memory whole. Our own codecs, and every file that
    // cannot be opened as it is, take the path that reads it whole (which
    // also words the error).
    QFile file(path);
    const auto type = pictureTypeOfName(path);
    char first = 0;
    const bool streamed = type != PictureType::Pcx && type != PictureType::Tga && platform::isRegularFile(path)
                          && file.open(QIODevice::ReadOnly)
                          && file.size() <= kMaxPictureFileBytes && file.peek(&first, 1) == 1 && first != 0x0A;
    if (!streamed) {
        file.close();
        auto bytes = platform::readWholeFile(path, kMaxPictureFileBytes);
        if (!bytes)
            return bytes.error();
        return decodePictureFitted(bytes.value(), box, path);
    }
    auto image = readFitted(file, box);
    if (!image)
        return image.error();
    return reducedToFit(std::move(image).value(), box);
}

Result<QImage> decodePictureFitted(const QByteArray &bytes, QSize box, const QString &nameForType)
{
    const auto type = pictureTypeOfName(nameForType);
    const bool ours = type == PictureType::Pcx || type == PictureType::Tga || (!bytes.isEmpty() && bytes.front() == 0x0A);
    Result<QImage> image = QImage();
    if (ours) {
        image = decodePicture(bytes, nameForType);
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        image = readFitted(buffer, box);
    }
    if (!image)
        return image.error();
    return reducedToFit(std::move(image).value(), box);
}

Result<QImage> decodePictureFitted(QIODevice &device, QSize box)
{
    char first = 0;
    if (device.peek(&first, 1) == 1 && first == 0x0A)
        return decodePictureFitted(device.readAll(), box);
    auto image = readFitted(device, box);
    if (!image)
        return image.error();
    return reducedToFit(std::move(image).value(), box);
}

Result<QByteArray> encodePicture(const QImage &picture, PictureType type, const SaveSettings &settings)
{
    return encode(picture, type, settings, QString());
}

Result<void> savePicture(const QImage &picture, const QString &path, const SaveSettings &settings)
{
    const auto type = settings.type ? settings.type : pictureTypeOfName(path);
    if (!type)
        return unwritableType(path);
    auto bytes = encode(picture, *type, settings, path);
    if (!bytes)
        return bytes.error();

    return platform::writeWholeFile(path, bytes.value());
}

QImage imageFromRaw(const RawPicture &raw)
{
    QImage image(raw.width, raw.height, raw.opaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < raw.height; ++y)
        std::memcpy(image.scanLine(y), raw.pixels.data() + std::size_t(y) * std::size_t(raw.width),
                    std::size_t(raw.width) * 4);
    return image;
}

RawPicture rawFromImage(const QImage &image)
{
    RawPicture raw;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    raw.width = argb.width();
    raw.height = argb.height();
    raw.pixels.resize(std::size_t(raw.width) * std::size_t(raw.height));
    for (int y = 0; y < raw.height; ++y)
        std::memcpy(raw.pixels.data() + std::size_t(y) * std::size_t(raw.width), argb.constScanLine(y),
                    std::size_t(raw.width) * 4);
    return raw;
}

} // namespace kv::imaging
