#include "catalogue-db/testsupport/Pictures.h"
#include "catalogue-db/Thumbnails.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QImage>
#include <QTemporaryDir>
#include <QBuffer>
#include <QTest>

namespace {

QSize sizeOfJpeg(const QByteArray &bytes)
{
    return QImage::fromData(bytes, "JPEG").size();
}

} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString picture(QSize size, const char *format = "jpeg") { return kv::test::writePicture(m_dir.path(), size, format); }

private slots:
    void size_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("thumb");
        QTest::newRow("1024x768") << QSize(1024, 768) << QSize(256, 192);
        QTest::newRow("800x600") << QSize(800, 600) << QSize(256, 192);
        QTest::newRow("300x1000 (76.8 up)") << QSize(300, 1000) << QSize(77, 256);
        QTest::newRow("square") << QSize(640, 640) << QSize(256, 256);
        QTest::newRow("512x5 (2.5 to even)") << QSize(512, 5) << QSize(256, 2);
        QTest::newRow("small is enlarged") << QSize(100, 50) << QSize(256, 128);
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
        const auto made = kv::MakeThumbnail(this->picture(picture, format.constData()));
        QVERIFY2(made, qPrintable(made.error().description));
        QVERIFY(made.value().has_value());
        const QByteArray jpeg = *made.value();
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QTEST(sizeOfJpeg(jpeg), "thumb");
    }

    void unreadableFileIsAnError_data()
    {
        QTest::addColumn<QString>("fileName");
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
        QVERIFY(made.error().number != 0);
        QVERIFY(!made.error().description.isEmpty());
    }

    void undecodableThumbnailShowsNoItemPicture()
    {
        QImage noItem(10, 10, QImage::Format_RGB32);
        noItem.fill(Qt::green);
        const QImage icon = kv::ComposeThumbnail(QByteArray("not a picture"), 32, noItem, Qt::white);
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.pixelColor(16, 16), QColor(Qt::green));
    }

    void composedIconKeepsProportions()
    {
        // A portrait thumbnail in a 64-pixel icon: 32 x 64 at the left, the background beside it.
        const auto made = kv::MakeThumbnail(picture({100, 200}));
        QVERIFY(made && made.value());
        const QImage icon = kv::ComposeThumbnail(*made.value(), 64, QImage(), Qt::white);
        QCOMPARE(icon.size(), QSize(64, 64));
        QVERIFY(icon.pixelColor(16, 32) != QColor(Qt::white));
        QCOMPARE(icon.pixelColor(48, 32), QColor(Qt::white));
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
        QTest::newRow("landscape at 200") << jpeg({256, 128}) << 200 << QSize(200, 100);
        QTest::newRow("portrait at 100") << jpeg({128, 256}) << 100 << QSize(50, 100);
        QTest::newRow("empty") << QByteArray() << 200 << QSize();
        QTest::newRow("not a picture") << QByteArray("not a picture") << 200 << QSize();
        QTest::newRow("wider than the largest side") << jpeg({kv::kLargestThumbnailSide + 1, 4}) << 200 << QSize();
        QTest::newRow("at the largest side") << jpeg({kv::kLargestThumbnailSide, 4}) << 256 << QSize(256, 1);
    }
    void decodeThumbnail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, side);
        QFETCH(QSize, decoded);
        const QImage image = kv::DecodeThumbnail(bytes, side);
        QCOMPARE(image.isNull() ? QSize() : image.size(), decoded);
    }

    void jpegQuality()
    {
        QCOMPARE(kv::JpegQualityFromFactors(0, 0), 100);
        QCOMPARE(kv::JpegQualityFromFactors(5, 10), 93);
        QCOMPARE(kv::JpegQualityFromFactors(255, 255), 1);
    }
};

QTEST_GUILESS_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
