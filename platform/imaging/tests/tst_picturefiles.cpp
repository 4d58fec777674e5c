// Pictures saved and loaded by path: every type of the builder's open filter
// round trips (the fixtures are made here), what a GIF keeps of a picture of
// many colours or with transparency, the type a save writes, the JPEG
// settings, and the errors a load and a save report.

#include "platform/FileErrors.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/testsupport/Results.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace kv::imaging;

namespace {

// A picture whose every pixel differs from its neighbours, smooth enough for
// JPEG to keep close; with transparency, alpha runs across it.
QImage sample(bool transparent)
{
    QImage image(23, 11, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = transparent ? (x * 255 / (image.width() - 1)) : 255;
            image.setPixel(x, y, qRgba(40 + x * 8, 60 + y * 15, 200 - x * 4 - y * 3, alpha));
        }
    }
    return image;
}

// Whether a colour is within a JPEG's reach of another.
bool closeTo(QColor shown, QColor expected)
{
    return qAbs(shown.red() - expected.red()) < 12 && qAbs(shown.green() - expected.green()) < 12
           && qAbs(shown.blue() - expected.blue()) < 12;
}

// A picture of one colour a pixel (several thousand), smooth like a photo.
// With `clearParts`, a disc in the middle is clear, a band near the top
// nearly so, and the band below that more than half opaque.
QImage photo(bool clearParts)
{
    QImage image(96, 64, clearParts ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int alpha = 255;
            if (clearParts) {
                const int dx = x - 48, dy = y - 32;
                if (dx * dx + dy * dy < 15 * 15 || (y >= 4 && y < 8))
                    alpha = y >= 4 && y < 8 ? 60 : 0;
                else if (y >= 8 && y < 12)
                    alpha = 160;
            }
            const int blue = 128 + int(60 * std::sin((x + y) / 7.0));
            image.setPixel(x, y, qRgba(2 * x, 3 * y, blue, alpha));
        }
    }
    return image;
}

// Pixels of their own colour each, which differ in red only, one step apart:
// the first `count` of a picture 16 wide; the rest clear.
QImage redSteps(int count, int height = 16)
{
    QImage image(16, height, QImage::Format_ARGB32);
    for (int i = 0; i < 16 * height; ++i)
        image.setPixel(i % 16, i / 16, i < count ? qRgb(i, 90, 200) : qRgba(0, 0, 0, 0));
    return image;
}

// The largest difference of any channel of any pixel as it shows, colours
// weighed by their alpha (a clear pixel has no colour); -1 for other sizes.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                most = std::max(most, std::abs(d));
        }
    }
    return most;
}

void appendWord(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// A GIF of 8-bit indices into `palette`, written by hand since Qt writes no
// GIF: LZW with a clear code often enough that codes stay 9 bits wide.
QByteArray gifOf(int width, int height, const std::vector<QRgb> &palette, const std::vector<int> &indices)
{
    QByteArray gif("GIF89a");
    appendWord(gif, width);
    appendWord(gif, height);
    gif.append(char(0xF7)); // a global table of 256 colours
    gif.append(char(0));
    gif.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < int(palette.size()) ? palette[std::size_t(i)] : 0;
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    gif.append(char(0x2C));
    appendWord(gif, 0);
    appendWord(gif, 0);
    appendWord(gif, width);
    appendWord(gif, height);
    gif.append(char(0));
    gif.append(char(8)); // minimum code size

    QByteArray codes;
    unsigned long long bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= (unsigned long long)code << count;
        count += 9;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    put(256);
    int sinceClear = 0;
    for (const int index : indices) {
        if (sinceClear == 250) {
            put(256);
            sinceClear = 0;
        }
        put(index);
        ++sinceClear;
    }
    put(257);
    if (count > 0)
        codes.append(char(bits & 0xFF));
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3B));
    return gif;
}

std::uint32_t crc32(const QByteArray &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(QByteArray &bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

void appendChunk(QByteArray &png, const QByteArray &chunk)
{
    appendBigEndian(png, std::uint32_t(chunk.size() - 4));
    png.append(chunk);
    appendBigEndian(png, crc32(chunk));
}

// The start of a PNG whose header names width x height pixels, with the
// start of its data when `withData`, so a reader can tell the size.
QByteArray pngHeaderOnly(std::uint32_t width, std::uint32_t height, bool withData = false)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    appendBigEndian(chunk, width);
    appendBigEndian(chunk, height);
    chunk.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    appendChunk(png, chunk);
    if (withData)
        appendChunk(png, QByteArray("IDAT\x78\x9c\x01\x02", 8));
    return png;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestPictureFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void roundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QByteArray>("qtFormat"); // how Qt's own reader names what was written

        QTest::newRow("png") << "a.png" << false << 0 << QByteArray("png");
        QTest::newRow("png with alpha") << "b.png" << true << 0 << QByteArray("png");
        QTest::newRow("bmp") << "c.bmp" << false << 0 << QByteArray("bmp");
        QTest::newRow("tif") << "d.tif" << false << 0 << QByteArray("tiff");
        QTest::newRow("tiff with alpha") << "e.tiff" << true << 0 << QByteArray("tiff");
        QTest::newRow("tga") << "f.tga" << false << 0 << QByteArray("tga");
        QTest::newRow("tga with alpha") << "g.tga" << true << 0 << QByteArray("tga");
        QTest::newRow("pcx") << "h.pcx" << false << 0 << QByteArray();
        QTest::newRow("pcx with alpha, name in capitals") << "I.PCX" << true << 0 << QByteArray();
        QTest::newRow("jpg") << "j.jpg" << false << 12 << QByteArray("jpeg");
        QTest::newRow("jpeg") << "k.jpeg" << false << 12 << QByteArray("jpeg");
        QTest::newRow("gif of fewer than 256 colours") << "m.gif" << false << 0 << QByteArray("gif");
    }

    void roundTrips()
    {
        QFETCH(QString, name);
        QFETCH(bool, transparent);
        QFETCH(int, tolerance);
        QFETCH(QByteArray, qtFormat);

        const QImage picture = sample(transparent);
        kv::Error error;
        QVERIFY2(kv::test::succeeded(savePicture(picture, path(name)), &error), qPrintable(error.description));
        const QImage loaded = kv::test::take(loadPicture(path(name)), &error);
        QVERIFY2(!error, qPrintable(error.description));
        const int difference = largestDifference(loaded, picture);
        QVERIFY2(difference >= 0 && difference <= tolerance, qPrintable(QString::number(difference)));

        // Other readers take what we wrote: Qt's own, where it has one.
        if (!qtFormat.isEmpty()) {
            QImageReader reader(path(name), qtFormat);
            const QImage byQt = reader.read();
            QVERIFY2(!byQt.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(largestDifference(byQt, picture), largestDifference(loaded, picture));
        }
    }

    void loadsGif()
    {
        const std::vector<QRgb> palette{qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(10, 20, 30)};
        std::vector<int> indices;
        QImage expected(40, 30, QImage::Format_RGB32); // more pixels than one run of codes between clears
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const int index = (x / 3 + y) % 3;
                indices.push_back(index);
                expected.setPixel(x, y, palette[std::size_t(index)]);
            }
        }
        QVERIFY(writeFile(path(QStringLiteral("l.gif")), gifOf(40, 30, palette, indices)));
        kv::Error error;
        const QImage loaded = kv::test::take(loadPicture(path(QStringLiteral("l.gif"))), &error);
        QVERIFY2(!error, qPrintable(error.description));
        QCOMPARE(largestDifference(loaded, expected), 0);
    }

    void fittedLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("shown");

        QTest::newRow("jpeg reduced while decoding") << "fit.jpg" << QSize(400, 300) << QSize(100, 100) << QSize(100, 75);
        QTest::newRow("tall png") << "fit.png" << QSize(60, 240) << QSize(100, 100) << QSize(25, 100);
        QTest::newRow("pcx, our codec") << "fit.pcx" << QSize(300, 300) << QSize(137, 137) << QSize(137, 137);
        QTest::newRow("tga, our codec") << "fit.tga" << QSize(300, 100) << QSize(150, 150) << QSize(150, 50);
        QTest::newRow("smaller than the box keeps its size") << "small.jpg" << QSize(40, 30) << QSize(137, 137)
                                                             << QSize(40, 30);
        QTest::newRow("a thin strip keeps one pixel") << "strip.png" << QSize(2000, 1) << QSize(100, 100)
                                                      << QSize(100, 1);
    }

    void fittedLoads()
    {
        QFETCH(QString, name);
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, shown);

        QImage source(picture, QImage::Format_RGB32);
        source.fill(qRgb(200, 40, 40));
        kv::Error error;
        QVERIFY2(kv::test::succeeded(savePicture(source, path(name)), &error), qPrintable(error.description));
        const QImage loaded = kv::test::take(loadPictureFitted(path(name), box), &error);
        QVERIFY2(!error, qPrintable(error.description));
        QCOMPARE(loaded.size(), shown);
        const QColor middle = loaded.pixelColor(loaded.width() / 2, loaded.height() / 2);
        QVERIFY2(qAbs(middle.red() - 200) < 12 && middle.green() < 52, qPrintable(middle.name()));

        // The same bytes held in memory (a picture stored in a row) fit the
        // same way.
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QImage decoded = kv::test::take(decodePictureFitted(bytes, box, name), &error);
        QVERIFY2(!error, qPrintable(error.description));
        QCOMPARE(decoded.size(), shown);
        QCOMPARE(decoded.pixelColor(decoded.width() / 2, decoded.height() / 2), middle);

        // Taken from a device as they arrive, with no name to go by, the
        // bytes give what they give held whole without a name.
        QBuffer device;
        device.setData(bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        kv::Error streamError, wholeError;
        const QImage streamed = kv::test::take(decodePictureFitted(device, box), &streamError);
        const QImage whole = kv::test::take(decodePictureFitted(bytes, box), &wholeError);
        QCOMPARE(streamError.number, wholeError.number);
        QCOMPARE(streamed.size(), whole.size());
        if (!whole.isNull())
            QCOMPARE(streamed.pixelColor(streamed.width() / 2, streamed.height() / 2),
                     whole.pixelColor(whole.width() / 2, whole.height() / 2));
    }

    // A 48-megapixel phone's photograph, 8000 x 6000 pixels, takes 192 MB
    // decoded: past Qt 6's allocation limit of 128 MB, within ours.
    void photographPastQtsLimitOpens()
    {
        const int limitBefore = QImageReader::allocationLimit();
        const auto restore = qScopeGuard([limitBefore] { QImageReader::setAllocationLimit(limitBefore); });
        // Qt 6's default, whatever this Qt runs with.
        QImageReader::setAllocationLimit(128);
        const QSize photoSize(8000, 6000);
        QVERIFY(std::size_t(photoSize.width()) * std::size_t(photoSize.height()) * 4u > std::size_t(128) << 20);
        QVERIFY(std::size_t(photoSize.width()) * std::size_t(photoSize.height()) * 4u <= wholePictureByteLimit());
        const QColor colour(40, 150, 70);
        const QString file = path(QStringLiteral("phone.jpg"));
        {
            // Three bytes a pixel while it is made, and of one colour, so
            // the file is small and quick to write.
            QImage photo(photoSize, QImage::Format_RGB888);
            photo.fill(colour);
            QImageWriter writer(file, "jpeg");
            writer.setQuality(5);
            QVERIFY2(writer.write(photo), qPrintable(writer.errorString()));
        }

        // Shown in a small box: decoded at the reduced size, which is all
        // that the limit concerns.
        kv::Error error;
        const QSize box(137, 137);
        const QImage shown = kv::test::take(loadPictureFitted(file, box), &error);
        QVERIFY2(!error, qPrintable(error.description));
        QCOMPARE(shown.size(), sizeFittedInside(photoSize, box));
        QCOMPARE(shown.width(), box.width());
        QVERIFY2(closeTo(shown.pixelColor(shown.width() / 2, shown.height() / 2), colour),
                 qPrintable(shown.pixelColor(shown.width() / 2, shown.height() / 2).name()));

        // Opened whole, as the image editor opens it.
        Picture editing;
        QVERIFY2(kv::test::succeeded(editing.load(file), &error), qPrintable(error.description));
        QCOMPARE(editing.image().size(), photoSize);
        for (const QPoint at : {QPoint(0, 0), QPoint(7999, 5999), QPoint(4000, 3000)})
            QVERIFY2(closeTo(editing.image().pixelColor(at), colour), qPrintable(editing.image().pixelColor(at).name()));
        // No other decode of the program may go past Qt's limit.
        QCOMPARE(QImageReader::allocationLimit(), 128);
    }

    // Past our own bound a whole read says plainly that the picture is too
    // large, and how large it is; only its header is needed to tell.
    void pictureTooLargeToOpenWholeSaysSo()
    {
        const QString file = path(QStringLiteral("huge-photo.png"));
        QVERIFY(writeFile(file, pngHeaderOnly(9000, 8000, true)));
        QVERIFY(std::size_t(9000) * 8000 * 4 > wholePictureByteLimit());
        Picture editing;
        const auto loaded = editing.load(file);
        QVERIFY(!loaded);
        QCOMPARE(loaded.error().number, int(ErrInvalidPicture));
        QCOMPARE(editing.loadStatus(), int(ErrInvalidPicture));
        const QString said = loaded.error().description;
        QVERIFY2(said.contains(QStringLiteral("too large to edit")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("9000 x 8000")), qPrintable(said));
    }

    void fittedLoadOfNoPictureFails()
    {
        QVERIFY(writeFile(path(QStringLiteral("text.jpg")), "not a picture"));
        const auto loaded = loadPictureFitted(path(QStringLiteral("text.jpg")), QSize(100, 100));
        QVERIFY(!loaded);
        QCOMPARE(loaded.error().number, int(ErrInvalidPicture));
        QVERIFY(!loadPictureFitted(path(QStringLiteral("missing.png")), QSize(100, 100)));
        const auto decoded = decodePictureFitted(QByteArrayLiteral("not a picture"), QSize(100, 100));
        QVERIFY(!decoded);
        QCOMPARE(decoded.error().number, int(ErrInvalidPicture));
    }

    // A GIF holds 256 colours and clear or opaque pixels: colours are kept
    // exactly where they fit, close where they do not; a pixel less than
    // half opaque comes back clear, any other opaque in its own colour.
    void gifKeepsWhatItCan_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<double>("meanTolerance"); // 0: every colour exactly

        QImage alphas(5, 1, QImage::Format_ARGB32);
        const int alphaSteps[] = {0, 127, 128, 200, 255};
        for (int x = 0; x < 5; ++x)
            alphas.setPixel(x, 0, qRgba(10 + x, 200, 30 * x, alphaSteps[x]));
        QImage allClear(4, 3, QImage::Format_ARGB32);
        allClear.fill(Qt::transparent);

        QTest::newRow("256 colours, all kept") << redSteps(256) << 0.0;
        QTest::newRow("255 colours and a clear pixel, all kept") << redSteps(255) << 0.0;
        QTest::newRow("clear, nearly clear, half and fully opaque") << alphas << 0.0;
        QTest::newRow("nothing but clear") << allClear << 0.0;
        // One colour too many for the table once the clear pixels take an entry.
        QTest::newRow("256 colours and clear pixels, close") << redSteps(256, 17) << 2.0;
        // Its colours fill a large part of the colour cube evenly, the
        // hardest case for 256 colours without dithering.
        QTest::newRow("photo of many colours") << photo(false) << 10.0;
        QTest::newRow("photo of many colours with clear parts") << photo(true) << 10.0;
    }

    void gifKeepsWhatItCan()
    {
        QFETCH(QImage, picture);
        QFETCH(double, meanTolerance);

        const QString target = path(QStringLiteral("kept.gif"));
        kv::Error error;
        QVERIFY2(kv::test::succeeded(savePicture(picture, target), &error), qPrintable(error.description));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(6), QByteArray("GIF89a"));
        const QImage loaded = kv::test::take(loadPicture(target), &error);
        QVERIFY2(!error, qPrintable(error.description));
        QCOMPARE(loaded.size(), picture.size());

        double difference = 0;
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb was = picture.pixel(x, y), is = loaded.pixel(x, y);
                const QByteArray where = QByteArray::number(x) + ", " + QByteArray::number(y);
                if (qAlpha(was) < 128) {
                    QVERIFY2(qAlpha(is) == 0, where.constData());
                    continue;
                }
                QVERIFY2(qAlpha(is) == 255, where.constData());
                const int channels = std::abs(qRed(was) - qRed(is)) + std::abs(qGreen(was) - qGreen(is))
                                     + std::abs(qBlue(was) - qBlue(is));
                if (meanTolerance == 0)
                    QVERIFY2(channels == 0, where.constData());
                difference += channels / 3.0;
                ++opaque;
            }
        }
        if (opaque > 0)
            QVERIFY2(difference / opaque <= meanTolerance, qPrintable(QString::number(difference / opaque)));
    }

    void chosenTypeOverridesTheName()
    {
        const QString target = path(QStringLiteral("chosen.bmp"));
        SaveSettings jpeg;
        jpeg.type = PictureType::Jpeg;
        jpeg.jpegLuminance = 24;
        jpeg.jpegChrominance = 30;
        kv::Error error;
        QVERIFY2(kv::test::succeeded(savePicture(sample(false), target, jpeg), &error), qPrintable(error.description));
        QCOMPARE(QImageReader(target).format(), QByteArray("jpeg"));
    }

    void transparentPictureSavedAsJpegShowsWhite()
    {
        QImage clear(4, 4, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QString target = path(QStringLiteral("clear.jpg"));
        kv::Error error;
        QVERIFY2(kv::test::succeeded(savePicture(clear, target), &error), qPrintable(error.description));
        QImage white(4, 4, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(largestDifference(kv::test::take(loadPicture(target), &error), white) <= 2);
    }

    // Larger factors give a lower quality: a smaller file further from the picture.
    void jpegFactorsSetTheQuality()
    {
        struct Factors {
            int luminance, chrominance;
        };
        const Factors ladder[] = {{0, 0}, {5, 10}, {24, 30}, {80, 90}, {255, 255}};
        const QImage picture = sample(false).scaled(230, 110);
        qint64 lastSize = std::numeric_limits<qint64>::max();
        int lastQuality = 101;
        for (const auto &factors : ladder) {
            const int quality = JpegQualityFromFactors(factors.luminance, factors.chrominance);
            QVERIFY(quality >= 1 && quality <= 100);
            QVERIFY(quality < lastQuality);
            lastQuality = quality;

            SaveSettings settings;
            settings.jpegLuminance = factors.luminance;
            settings.jpegChrominance = factors.chrominance;
            const QString target = path(QStringLiteral("q%1.jpg").arg(factors.luminance));
            kv::Error error;
            QVERIFY2(kv::test::succeeded(savePicture(picture, target, settings), &error), qPrintable(error.description));
            const qint64 size = QFileInfo(target).size();
            QVERIFY2(size < lastSize, qPrintable(QString::number(size)));
            lastSize = size;
        }
        // Factors past the encoder's range stay at its ends.
        QCOMPARE(JpegQualityFromFactors(-50, -50), 100);
        QCOMPARE(JpegQualityFromFactors(1000, 1000), 1);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // nothing written when null
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("words");

        QTest::newRow("missing") << "missing.png" << QByteArray() << int(kv::ErrFileMissing) << "missing.png";
        QTest::newRow("text named png") << "text.png" << QByteArray("hello, not a picture") << int(ErrInvalidPicture)
                                        << "Invalid picture";
        QTest::newRow("empty pcx") << "empty.pcx" << QByteArray("") << int(ErrInvalidPicture) << "too short";
        QTest::newRow("png cut short") << "cut.png" << pngHeaderOnly(8, 8) << int(ErrInvalidPicture) << "Invalid picture";
        QTest::newRow("png naming 40000 x 40000") << "huge.png" << pngHeaderOnly(40000, 40000, true) << int(ErrInvalidPicture)
                                                  << "too large";
        QTest::newRow("png within the sides, past the bytes")
            << "wide.png" << pngHeaderOnly(30000, 30000, true) << int(ErrInvalidPicture) << "too large";
        QTest::newRow("tga naming 65535 x 65535")
            << "huge.tga" << QByteArray("\0\0\2\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\x18\0\1\2\3", 21)
            << int(ErrInvalidPicture) << "too large";
    }

    void loadFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, number);
        QFETCH(QString, words);

        if (!content.isNull())
            QVERIFY(writeFile(path(name), content));
        const int limitBefore = QImageReader::allocationLimit();
        kv::Error error;
        const QImage loaded = kv::test::take(loadPicture(path(name)), &error);
        QVERIFY(loaded.isNull());
        QCOMPARE(error.number, number);
        QVERIFY2(error.description.contains(words), qPrintable(error.description));
        // Nothing here lifts Qt's limit for later decodes.
        QCOMPARE(QImageReader::allocationLimit(), limitBefore);
        QVERIFY(limitBefore > 0);
    }

    void folderIsNoPicture()
    {
        kv::Error error;
        QVERIFY(kv::test::take(loadPicture(m_dir.path()), &error).isNull());
        QVERIFY(error.number != 0);
    }

    void saveFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("number");

        QTest::newRow("gif of no picture") << "out.gif" << QImage() << int(ErrInvalidPicture);
        QTest::newRow("unknown extension") << "out.xyz" << sample(false) << int(ErrPictureTypeUnwritable);
        QTest::newRow("no extension") << "out" << sample(false) << int(ErrPictureTypeUnwritable);
        QTest::newRow("missing folder") << "no/such/folder/out.png" << sample(false) << int(kv::ErrFilePathNotFound);
        QTest::newRow("gif in a missing folder") << "no/such/folder/out.gif" << sample(false)
                                                 << int(kv::ErrFilePathNotFound);
    }

    void saveFailures()
    {
        QFETCH(QString, name);
        QFETCH(QImage, picture);
        QFETCH(int, number);

        // A file already at the place stays as it was.
        const bool existing = !name.contains(u'/');
        if (existing)
            QVERIFY(writeFile(path(name), "old"));
        kv::Error error;
        QVERIFY(!kv::test::succeeded(savePicture(picture, path(name)), &error));
        QCOMPARE(error.number, number);
        QVERIFY(!error.description.isEmpty());
        QFile file(path(name));
        if (existing) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("old"));
        } else {
            QVERIFY(!file.exists());
        }
    }
};

QTEST_GUILESS_MAIN(TestPictureFiles)
#include "tst_picturefiles.moc"
