/*
 * Tests the thumbnail helpers: the size rule that fits a picture's longer side to 256, making a
 * JPEG thumbnail from a picture file, decoding stored thumbnail bytes at a requested side,
 * composing a square icon from them and the JPEG quality derived from two factors. Data-driven
 * slots pair each `_data` table with a function that reads its columns through QFETCH and QTEST.
 * Every picture file is written into one temporary folder that the test object holds for its whole
 * run.
 */
#include "catalogue-db/testsupport/Pictures.h"
#include "catalogue-db/Thumbnails.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QImage>
#include <QTemporaryDir>
#include <QBuffer>
#include <QPainter>
#include <QTest>

namespace {

// Reads the bytes only as JPEG, so output in any other format gives a null image, whose size
// matches none of the expected rows.
QSize sizeOfJpeg(const QByteArray &bytes)
{
    return QImage::fromData(bytes, "JPEG").size();
}

} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT

private:
    // Holds every picture the slots write, so files from earlier rows and slots stay beside later
    // ones until the object is destroyed.
    QTemporaryDir m_dir;

    // Writes a picture of the given size and format into the temporary folder and returns the path
    // that MakeThumbnail is given.
    QString picture(QSize size, const char *format = "jpeg") { return kv::test::writePicture(m_dir.path(), size, format); }

private slots:
    void size_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("thumb");
        QTest::newRow("1024x768") << QSize(1024, 768) << QSize(256, 192);
        QTest::newRow("800x600") << QSize(800, 600) << QSize(256, 192);
        // The longer side becomes 256 and the shorter scales with it: 300 * 256 / 1000 = 76.8,
        // rounded to 77.
        QTest::newRow("300x1000 (76.8 up)") << QSize(300, 1000) << QSize(77, 256);
        QTest::newRow("square") << QSize(640, 640) << QSize(256, 256);
        // 5 * 256 / 512 = 2.5; the row expects 2, not 3.
        QTest::newRow("512x5 (2.5 to even)") << QSize(512, 5) << QSize(256, 2);
        QTest::newRow("small is enlarged") << QSize(100, 50) << QSize(256, 128);
        // 1 * 256 / 1000 = 0.256 would round to 0, so the expected side is held at 1.
        QTest::newRow("1000x1 clamps to 1") << QSize(1000, 1) << QSize(256, 1);
        QTest::newRow("1x1000 clamps to 1") << QSize(1, 1000) << QSize(1, 256);
    }
    void size()
    {
        QFETCH(QSize, picture);
        QTEST(kv::ThumbnailSize(picture), "thumb");
    }

    void makesScaledJpeg_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("thumb");
        QTest::newRow("jpeg 2000x1500") << QSize(2000, 1500) << QByteArray("jpeg") << QSize(256, 192);
        QTest::newRow("png 1000x1") << QSize(1000, 1) << QByteArray("png") << QSize(256, 1);
        QTest::newRow("bmp enlarged") << QSize(50, 100) << QByteArray("bmp") << QSize(128, 256);
    }
    void makesScaledJpeg()
    {
        QFETCH(QSize, picture);
        QFETCH(QByteArray, format);
        // `this->picture` names the helper, because the fetched QSize local shadows it.
        const auto made = kv::MakeThumbnail(this->picture(picture, format.constData()));
        // A failed result carries an error whose description is printed as the failure message.
        QVERIFY2(made, qPrintable(made.error().description));
        // Success alone is not enough: the value must also hold bytes.
        QVERIFY(made.value().has_value());
        const QByteArray jpeg = *made.value();
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QTEST(sizeOfJpeg(jpeg), "thumb");
    }

    void unreadableFileIsAnError_data()
    {
        QTest::addColumn<QString>("fileName");
        // The file is created only for non-empty contents, so the first row tests a path that does
        // not exist.
        QTest::addColumn<QByteArray>("contents"); // empty: no file at all
        QTest::newRow("missing file") << "missing.jpg" << QByteArray();
        QTest::newRow("words, not a picture") << "notes.jpg" << QByteArray("just words");
        QTest::newRow("JPEG cut after its header") << "cut.jpg" << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 11);
    }
    void unreadableFileIsAnError()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contents);
        const QString path = m_dir.filePath(fileName);
        if (!contents.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        const auto made = kv::MakeThumbnail(path);
        QVERIFY(!made);
        // A failure must carry both a non-zero number and a description.
        QVERIFY(made.error().number != 0);
        QVERIFY(!made.error().description.isEmpty());
    }

    void undecodableThumbnailShowsNoItemPicture()
    {
        QImage noItem(10, 10, QImage::Format_RGB32);
        noItem.fill(Qt::green);
        // Bytes that do not decode make the icon show the no-item picture; its centre pixel must
        // come from that picture, not from the white background.
        const QImage icon = kv::ComposeThumbnail(QByteArray("not a picture"), 32, noItem, Qt::white);
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.pixelColor(16, 16), QColor(Qt::green));
    }

    // The thumbnail in the icon's top-left corner at its decoded size, its
    // pixels as decoded, the background around it; a picture with
    // transparency is drawn over the background.
    void composedIconKeepsProportions_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        const auto encoded = [](QSize size, QImage::Format format, QColor colour, const char *type) {
            QImage image(size, format);
            image.fill(colour);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, type);
            return bytes;
        };
        const auto made = kv::MakeThumbnail(picture({100, 200}));
        // If making the thumbnail fails, the row gets empty bytes, and the decode check in the
        // test then fails. A 100x200 picture gives a 128x256 thumbnail, which is 32x64 at side 64,
        // so x 16 is inside it and x 48 is outside.
        QTest::newRow("portrait") << (made && made.value() ? *made.value() : QByteArray()) << QPoint(16, 32)
                                  << QPoint(48, 32);
        // 256x64 decodes to 64x16 at side 64: (60, 4) lies inside and y 40 lies below it.
        QTest::newRow("landscape") << encoded({256, 64}, QImage::Format_RGB32, Qt::darkRed, "JPEG") << QPoint(60, 4)
                                   << QPoint(32, 40);
        // 64x256 decodes to 16x64, so (4, 60) is inside and x 40 is past its right edge.
        QTest::newRow("grey") << encoded({64, 256}, QImage::Format_Grayscale8, Qt::darkGray, "JPEG") << QPoint(4, 60)
                              << QPoint(40, 32);
        QTest::newRow("half transparent")
            << encoded({128, 256}, QImage::Format_ARGB32, QColor(0, 0, 255, 128), "PNG") << QPoint(16, 60)
            << QPoint(48, 32);
    }
    void composedIconKeepsProportions()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        // A colour none of the rows' pictures use, so a pixel of the thumbnail cannot be mistaken
        // for background.
        const QColor background(250, 240, 10);
        const QImage icon = kv::ComposeThumbnail(bytes, 64, QImage(), background);
        QCOMPARE(icon.size(), QSize(64, 64));
        QCOMPARE(icon.pixelColor(outside), background);
        QImage expected = kv::DecodeThumbnail(bytes, 64);
        QVERIFY(!expected.isNull());
        // Guards the table itself: each "inside" point must fall within the decoded thumbnail and
        // each "outside" point beyond it.
        QVERIFY(expected.rect().contains(inside) && !expected.rect().contains(outside));
        // With transparency the icon shows the picture blended over the background, so the
        // expected pixel is blended the same way before comparing.
        if (expected.hasAlphaChannel()) {
            QImage over(expected.size(), QImage::Format_RGB32);
            over.fill(background);
            QPainter painter(&over);
            painter.drawImage(0, 0, expected);
            painter.end();
            expected = over;
        }
        QCOMPARE(icon.pixelColor(inside), expected.pixelColor(inside));
        // Keeps the comparison meaningful: a thumbnail drawn as pure background would otherwise
        // pass.
        QVERIFY(icon.pixelColor(inside) != background);
    }

    // A stored thumbnail decoded at the size shown; one that is empty, no
    // picture or claims a huge one shows nothing.
    void decodeThumbnail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("decoded");
        const auto jpeg = [](QSize size) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG");
            return bytes;
        };
        // Decoding keeps proportions: 256x128 fitted to side 200 gives 200x100.
        QTest::newRow("landscape at 200") << jpeg({256, 128}) << 200 << QSize(200, 100);
        QTest::newRow("portrait at 100") << jpeg({128, 256}) << 100 << QSize(50, 100);
        QTest::newRow("empty") << QByteArray() << 200 << QSize();
        QTest::newRow("not a picture") << QByteArray("not a picture") << 200 << QSize();
        // A claimed width past the limit is refused even though the requested side is only 200.
        QTest::newRow("wider than the largest side") << jpeg({kv::kLargestThumbnailSide + 1, 4}) << 200 << QSize();
        QTest::newRow("at the largest side") << jpeg({kv::kLargestThumbnailSide, 4}) << 256 << QSize(256, 1);
    }
    void decodeThumbnail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, side);
        QFETCH(QSize, decoded);
        const QImage image = kv::DecodeThumbnail(bytes, side);
        // A null result is mapped to an invalid QSize, so the rows can expect "nothing" as
        // QSize().
        QCOMPARE(image.isNull() ? QSize() : image.size(), decoded);
    }

    void jpegQuality()
    {
        // The two end cases expected here are quality 100 for factors 0, 0 and quality 1 for
        // factors 255, 255.
        QCOMPARE(kv::JpegQualityFromFactors(0, 0), 100);
        QCOMPARE(kv::JpegQualityFromFactors(5, 10), 93);
        QCOMPARE(kv::JpegQualityFromFactors(255, 255), 1);
    }
};

QTEST_GUILESS_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
