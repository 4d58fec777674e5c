/*
 * Reads a picture's width, height, bit depth and format code from a file or from bytes stored with
 * an item, and turns them into the text of the image information box. readFrom serves both
 * sources. It peeks the header bytes and lets QImageReader pick the format from the content. It
 * maps that format to an index into the type-name list, parsing the JPEG and TIFF headers to tell
 * their variants apart, and reads size and depth, decoding the whole picture only when the reader
 * cannot report them. ImageInfoCommand finds the list's selected item, reads its picture from the
 * source its imgoption field names, and fills the box or shows a message.
 */
#include "builder/workspace/clipboard/ImageInfo.h"

#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"
#include "builder/workspace/clipboard/Clipboard.h"
#include "builder/state/ExplorerLink.h"
#include "platform/ui/UserInterface.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace kv::imageinfo {

namespace {

// Reads the big-endian 16-bit value from the bytes at at and at+1; it checks no bounds, so callers
// test the size first.
quint16 be16(const QByteArray &d, qsizetype at)
{
    return quint16((uchar(d[at]) << 8) | uchar(d[at + 1]));
}

// JPEG variants by their frame marker; a file with an Exif block is told apart.
int jpegTypeCode(const QByteArray &head)
{
    // Segments begin after the two-byte start-of-image marker, so the walk starts at offset 2.
    bool exif = false;
    qsizetype pos = 2;
    while (pos + 4 <= head.size()) {
        if (uchar(head[pos]) != 0xFF)
            break;
        const uchar marker = uchar(head[pos + 1]);
        // A run of 0xFF fill bytes before a marker is skipped one byte at a time.
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // Standalone markers (TEM, RST0 to RST7 and SOI) carry no length field, so only their two
        // marker bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        // Every other marker is followed by a big-endian length that counts itself but not the
        // marker, hence the step of 2 + length below.
        const int length = be16(head, pos + 2);
        // The Exif flag counts only if its APP1 segment is met before the frame marker, because
        // the frame marker returns at once.
        if (marker == 0xE1 && head.mid(pos + 4, 6) == QByteArray("Exif\0\0", 6))
            exif = true;
        // Sequential frame: index 8 (JIF compliant JPEG), or 27 when an Exif block came first; for
        // example APP1 "Exif" then C0 gives 27.
        if (marker == 0xC0 || marker == 0xC1)
            return exif ? 27 : 8;
        // Progressive frame: index 11, or 28 with Exif.
        if (marker == 0xC2)
            return exif ? 28 : 11;
        // Lossless frame: index 29 whether or not Exif was seen.
        if (marker == 0xC3)
            return 29;
        // Start of scan ends the headers, and a length below 2 could not move the walk forward, so
        // both stop the search.
        if (marker == 0xDA || length < 2)
            break;
        pos += 2 + length;
    }
    // No frame marker within the peeked bytes: the picture is counted as a plain or Exif
    // sequential JPEG.
    return exif ? 27 : 8;
}

// TIFF variants by the first directory's Compression tag.
int tiffTypeCode(const QByteArray &head)
{
    // Too short for the 8-byte TIFF header: index 4, uncompressed TIFF.
    if (head.size() < 8)
        return 4;
    // "II" marks little-endian byte order; anything else is read as big-endian.
    const bool little = head.startsWith("II");
    auto u16 = [&](qsizetype at) -> quint32 {
        // A read past the peeked bytes yields 0 instead of touching memory outside the array.
        if (at + 2 > head.size())
            return 0;
        return little ? quint32(uchar(head[at]) | (uchar(head[at + 1]) << 8)) : quint32(be16(head, at));
    };
    auto u32 = [&](qsizetype at) -> quint32 {
        return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
    };
    // The first directory's offset sits in header bytes 4 to 7; a directory beyond the peeked 256
    // KiB falls back to index 4.
    const quint32 ifd = u32(4);
    if (ifd + 2 > quint32(head.size()))
        return 4;
    // The directory is a 2-byte entry count followed by 12-byte entries, each with its tag first
    // and its value field at offset 8.
    const quint32 entries = u16(ifd);
    // With no Compression tag the picture counts as uncompressed (1), which maps to index 4.
    quint32 compression = 1;
    quint32 t4Options = 0;
    // Entries that run past the peeked bytes end the scan; the values found so far stand.
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + 12 * qsizetype(i);
        if (at + 12 > head.size())
            break;
        const quint32 tag = u16(at);
        if (tag == 259)
            compression = u16(at + 8);
        else if (tag == 292)
            t4Options = u32(at + 8);
    }
    switch (compression) {
    case 2:
        return 13;
    case 3:
        // Group 3 fax: bit 0 of the T4Options value means two-dimensional coding (index 26);
        // otherwise one-dimensional (14).
        return (t4Options & 1) ? 26 : 14;
    case 4:
        return 15;
    case 5:
        return 16;
    // PackBits compression gives index 17.
    case 32773:
        return 17;
    // Both the old and the new JPEG-in-TIFF compression values give index 18.
    case 6:
    case 7:
        return 18;
    // Both Deflate values give index 19.
    case 8:
    case 32946:
        return 19;
    default:
        return 4;
    }
}

// Maps the reader's format name to an index into the type-name list; a format name not handled
// here gives 0, Unknown.
int typeCode(const QByteArray &format, const QByteArray &head)
{
    if (format == "jpeg" || format == "jpg")
        return jpegTypeCode(head);
    if (format == "tiff" || format == "tif")
        return tiffTypeCode(head);
    static const std::pair<const char *, int> simple[] = {
        {"tga", 1}, {"pcx", 2}, {"gif", 3}, {"bmp", 5}, {"png", 10}, {"ico", 20},
        {"ppm", 21}, {"pgm", 22}, {"pbm", 23}, {"dcx", 24},
    };
    for (const auto &[name, code] : simple) {
        if (format == name)
            return code;
    }
    return 0;
}

// Indexed pictures take their depth from the colour-table size: 2 colours give 1 bit, 3 to 16 give
// 4, more give 8. Other formats report their bit planes, for example 24 for RGB32, whose unused
// alpha byte is not counted.
int bitsOf(const QImage &image)
{
    if (image.format() == QImage::Format_Indexed8) {
        const int colours = image.colorCount();
        return colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    }
    return image.bitPlaneCount();
}

PictureInfo readFrom(QIODevice &device)
{
    PictureInfo info;
    // Peeked before the reader uses the device, so the header parsers see the first 256 KiB
    // without moving the position the reader starts from.
    const QByteArray head = device.peek(256 * 1024);
    QImageReader reader(&device);
    // The format comes from the bytes themselves, so a wrong or missing file suffix does not
    // matter.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    // An unrecognised or unreadable picture returns the reader's error with ok still false.
    if (format.isEmpty() || !reader.canRead()) {
        info.error = reader.errorString();
        return info;
    }
    info.typeCode = typeCode(format, head);
    QSize size = reader.size();
    const QImage::Format pixelFormat = reader.imageFormat();
    // The picture is decoded in full when the reader gives no size or pixel format from the
    // header, or for an indexed format whose depth depends on its colour count.
    if (!size.isValid() || pixelFormat == QImage::Format_Invalid || pixelFormat == QImage::Format_Indexed8) {
        // These need the picture itself.
        const QImage image = reader.read();
        if (image.isNull()) {
            info.error = reader.errorString();
            return info;
        }
        size = image.size();
        info.bitsPerPixel = bitsOf(image);
    } else {
        // A one-pixel image in the reported format yields that format's bit depth without decoding
        // the picture.
        info.bitsPerPixel = QImage(1, 1, pixelFormat).bitPlaneCount();
    }
    info.width = size.width();
    info.height = size.height();
    info.ok = true;
    return info;
}

} // namespace

// The position in the list is the type code. Entry 9 is empty, and codes 6, 7, 9, 12 and 25 are
// never returned by typeCode.
const QStringList &standardImageTypeNames()
{
    static const QStringList names = {
        QStringLiteral("Unknown"),
        QStringLiteral("TGA - Truevision Targa"),
        QStringLiteral("PCX -Zsoft"),
        QStringLiteral("GIF -CompuServe"),
        QStringLiteral("TIF - Tagged Image File Format (Uncompressed)"),
        QStringLiteral("BMP, DIB - OS/2 or Windows Bitmap"),
        QStringLiteral("WPG - WordPerfect Bitmap"),
        QStringLiteral("WMF - Windows Metafile"),
        QStringLiteral("JPG, JIF Compliant JPEG"),
        QString(),
        QStringLiteral("PNG - Portable Network Graphics"),
        QStringLiteral("JPG - Progressive JPEG"),
        QStringLiteral("RLE - Run Length Encoded"),
        QStringLiteral("TIF - CCITT Run Length Encoded"),
        QStringLiteral("TIF - CCITT Group 3 Fax (1 dimensional)"),
        QStringLiteral("TIF - CCITT Group 4 Fax"),
        QStringLiteral("TIF - LZW Compressed"),
        QStringLiteral("TIF - Pack Bits Compressed"),
        QStringLiteral("TIF - JPEG Compressed"),
        QStringLiteral("TIF - Deflate Compressed"),
        QStringLiteral("ICO - Windows Icon"),
        QStringLiteral("PPM - Portable Pixmap"),
        QStringLiteral("PGM - Portable Graymap"),
        QStringLiteral("PBM - Portable Bitmap"),
        QStringLiteral("DCX - Zsoft multiple page"),
        QStringLiteral("EPIC - Pegasus enhanced PIC"),
        QStringLiteral("TIF - CCITT Group 3 Fax (2 dimensional)"),
        QStringLiteral("EXIF \u2013 JPEG EXIF"),
        QStringLiteral("EXIF \u2013 JPEG EXIF Progressive"),
        QStringLiteral("LJP \u2013 Lossless JPEG"),
    };
    return names;
}

// A file that cannot be opened gives the QFile error. Otherwise fileSize is read from the path,
// apart from the picture decoding.
PictureInfo readPictureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PictureInfo info;
        info.error = file.errorString();
        return info;
    }
    PictureInfo info = readFrom(file);
    info.fileSize = QFileInfo(path).size();
    return info;
}

// QBuffer needs a non-const array, hence the local copy; fileSize stays 0 for a stored picture.
PictureInfo readPictureData(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(buffer);
}

// Turns digit grouping on even when the locale's options omit it: 1234567 gives "1,234,567" in an
// English locale. A size of 0 gives empty text.
QString formatFileSize(qint64 size, const QLocale &locale)
{
    if (size == 0)
        return {};
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(size);
}

// Acts only when the list has entries and its selected key is an item. The code read from the key
// is stored in gItemCode before the lookup, so it stays set even when no record matches.
std::optional<ImageInfoBox> ImageInfoCommand(BuilderState &s, const clipboard::ExplorerSelection &sel)
{
    NodeKind kind;
    if (sel.listEntryCount <= 0 || !KindOfKey(sel.listKey, &kind) || kind != NodeKind::Item)
        return std::nullopt;
    s.selection.gItemCode = GetCodeFromKey(s.explorerLink, s.clipboard, sel.listKey, true);
    if (s.selection.gItemCode == 0 || !s.catalogue.rsItem)
        return std::nullopt;
    db::Recordset &rs = *s.catalogue.rsItem;
    // Requeried so that rows added since the recordset was opened can be found by code.
    rs.requery();
    if (!rs.findFirst(QStringLiteral("Code = ?"), {s.selection.gItemCode}) || rs.noMatch())
        return std::nullopt;

    const QVariant option = rs.value(QStringLiteral("imgoption"));
    PictureInfo info;
    ImageInfoBox box;
    // imgoption 0 names a picture file and 1 a picture stored in the Image field. Null or any
    // other value means no picture, and the user gets an information message.
    if (!option.isNull() && option.toInt() == 0) {
        const QString file = rs.text(QStringLiteral("imagefile"));
        info = readPictureFile(file);
        if (!info.ok)
            info.error = QStringLiteral("The picture file \"") + file + QStringLiteral("\" cannot be read: ") + info.error;
    } else if (!option.isNull() && option.toInt() == 1) {
        info = readPictureData(rs.value(QStringLiteral("Image")).toByteArray());
        if (!info.ok)
            info.error = QStringLiteral("The picture stored with this item cannot be read: ") + info.error;
        box.showSize = false;
    } else {
        ui::current().message(QStringLiteral("No Image is Associated with this item"), ui::Icon::Information, {});
        return std::nullopt;
    }
    if (!info.ok) {
        ui::current().message(QStringLiteral("Error:") + info.error, ui::Icon::None, {});
        return std::nullopt;
    }

    // The start-up list is used only when it holds all 30 names; otherwise the built-in list is
    // used, so every code typeCode returns has a name.
    const QStringList &names = s.images.gImageTypeNames.size() == 30 ? s.images.gImageTypeNames
                                                                     : standardImageTypeNames();
    box.title = rs.text(QStringLiteral("ItemName"));
    box.width = QString::number(info.width);
    box.height = QString::number(info.height);
    // Guards the lookup so that an out-of-range code shows an empty format instead of failing.
    box.format = info.typeCode >= 0 && info.typeCode < names.size() ? names.at(info.typeCode) : QString();
    box.sizeOnDisk = box.showSize ? formatFileSize(info.fileSize) : QString();
    box.colorDepth = QString::number(info.bitsPerPixel);
    return box;
}

} // namespace kv::imageinfo
