/*
 * Checks how item pictures are sized and written into a site's images folder. ItemPictureSize
 * scales a size so its longer side hits a target. MakeItemPictures writes a large and a small JPEG
 * from a file or from stored bytes. ItemPictureQueue takes items through add and writes them by
 * finish on one or more workers; wherever an item gives no usable picture it copies the default
 * picture, and it reports one failure line per such item. init gives every test a fresh temporary
 * folder holding the site folder and a small grey default JPEG, whose exact bytes later checks
 * compare against.
 */
#include "platform/testsupport/PalettePictures.h"
#include "web/ItemPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::web;

namespace {

// RGB32 has no alpha channel, so every pixel is opaque and colour checks never depend on
// transparency.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes into memory through a QBuffer. A failed save ends the whole run with qFatal, since every
// later check would be comparing against empty bytes.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot encode a test picture");
    return bytes;
}

// An unreadable or missing file gives empty bytes, so it compares unequal to any non-empty
// expected content.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class tst_itempictures : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this before every test function and before each data row, so no test sees
    // another's files.
    void init();
    void sizes_data();
    void sizes();
    void makesBothSizes_data();
    void makesBothSizes();
    void defaultStandsIn_data();
    void defaultStandsIn();
    void threadsMakeTheSameFiles();
    void defaultPicturesReplaceOldFiles();
    void missingDefaultPictureStops();

private:
    // Held by pointer so init can swap in a new folder; destroying the old QTemporaryDir removes
    // it with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_site, m_defaultPicture;
    // The default picture's exact encoded bytes. The queue tests expect the written files to equal
    // these byte for byte, not a re-encoded copy.
    QByteArray m_defaultBytes;
};

void tst_itempictures::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_site = m_dir->filePath(QStringLiteral("HTML0001"));
    QVERIFY(QDir().mkpath(m_site + QStringLiteral("/images")));
    m_defaultPicture = m_dir->filePath(QStringLiteral("noitemimage.jpg"));
    // Default is 30 by 20, far below the 400 large size, so a resized copy would show up as
    // different bytes.
    m_defaultBytes = encoded(filled(QSize(30, 20), Qt::lightGray), "jpeg");
    QVERIFY(writeBytes(m_defaultPicture, m_defaultBytes));
}

// Worked cases: 3000x2000 to 400 gives 2000*400/3000 = 266.67, so 267; 301*400/800 = 150.5 rounds
// to the even 150, and 303*400/800 = 151.5 to the even 152; 30*400/50 = 240, so small pictures are
// enlarged; 1*200/1000 = 0.2 is kept at 1 pixel; a zero side yields an empty QSize.
void tst_itempictures::sizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("longer");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("landscape") << QSize(800, 600) << 400 << QSize(400, 300);
    QTest::newRow("portrait") << QSize(600, 800) << 400 << QSize(300, 400);
    QTest::newRow("square") << QSize(1000, 1000) << 200 << QSize(200, 200);
    QTest::newRow("rounded up") << QSize(3000, 2000) << 400 << QSize(400, 267);
    QTest::newRow("half to even, down") << QSize(800, 301) << 400 << QSize(400, 150);
    QTest::newRow("half to even, up") << QSize(800, 303) << 400 << QSize(400, 152);
    QTest::newRow("half to even, portrait") << QSize(301, 800) << 400 << QSize(150, 400);
    QTest::newRow("small enlarged") << QSize(50, 30) << 400 << QSize(400, 240);
    QTest::newRow("thin keeps a pixel") << QSize(1, 1000) << 200 << QSize(1, 200);
    QTest::newRow("no pixels") << QSize(0, 10) << 400 << QSize();
}

void tst_itempictures::sizes()
{
    QFETCH(QSize, picture);
    QFETCH(int, longer);
    QFETCH(QSize, expected);
    // The second argument is the length wanted for the longer side; the shorter side follows from
    // the ratio.
    QCOMPARE(ItemPictureSize(picture, longer), expected);
}

// The large picture's longer side is 400 and the small one's 200. For example 1203x801 gives
// 801*400/1203 = 266.3, so 266, and 801*200/1203 = 133.2, so 133. For 400x301 the small height is
// 301*200/400 = 150.5, rounded to the even 150.
void tst_itempictures::makesBothSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QSize>("large");
    QTest::addColumn<QSize>("small");
    QTest::newRow("JPEG file") << QSize(800, 600) << QByteArray("jpeg") << false << QSize(400, 300) << QSize(200, 150);
    QTest::newRow("camera-sized JPEG") << QSize(4000, 3000) << QByteArray("jpeg") << false << QSize(400, 300)
                                       << QSize(200, 150);
    QTest::newRow("odd-sized JPEG") << QSize(1203, 801) << QByteArray("jpeg") << false << QSize(400, 266)
                                    << QSize(200, 133);
    QTest::newRow("PNG file") << QSize(480, 640) << QByteArray("png") << false << QSize(300, 400) << QSize(150, 200);
    QTest::newRow("stored JPEG") << QSize(600, 800) << QByteArray("jpeg") << true << QSize(300, 400) << QSize(150, 200);
    QTest::newRow("small enlarged") << QSize(50, 30) << QByteArray("jpeg") << false << QSize(400, 240) << QSize(200, 120);
    // Reduced to less than half at once: the colour table's colour, not black.
    QTest::newRow("1-bit palette PNG file") << QSize(1201, 403) << QByteArray("png 1-bit") << false << QSize(400, 134)
                                            << QSize(200, 67);
    // Portrait copy of the row above, taken from stored bytes: 403*400/1201 = 134.2 gives 134 and
    // 403*200/1201 = 67.1 gives 67.
    QTest::newRow("stored 1-bit palette PNG") << QSize(403, 1201) << QByteArray("png 1-bit") << true << QSize(134, 400)
                                              << QSize(67, 200);
    // Already the large size, so the large picture keeps the file's colour
    // table and the small one is the first reduction, to less than half
    // (301 rows to 150).
    QTest::newRow("1-bit palette PNG of the large size") << QSize(400, 301) << QByteArray("png 1-bit") << false
                                                         << QSize(400, 301) << QSize(200, 150);
}

// Writes the source as a file or puts it in the source's bytes, makes item 0000042, then reads
// back both sizes and checks name, format, size and centre colour.
void tst_itempictures::makesBothSizes()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(bool, stored);
    QFETCH(QSize, large);
    QFETCH(QSize, small);

    const QColor colour(200, 40, 90);
    ItemPictureSource source;
    // "png 1-bit" is only a row marker; it becomes "png" before encoding, and such rows draw a
    // one-bit palette picture with no marked area, so all of it is the test colour.
    const bool palette = format == "png 1-bit";
    if (palette)
        format = "png";
    const QByteArray bytes = encoded(palette ? kv::test::onePalettePicture(size, colour.rgb(), qRgb(255, 255, 255)) : filled(size, colour), format.constData());
    if (stored) {
        source.kind = ItemPictureSource::Stored;
        source.bytes = bytes;
    } else {
        source.kind = ItemPictureSource::File;
        // The file's suffix comes from the format name, giving source.jpeg or source.png.
        source.file = m_dir->filePath(QStringLiteral("source.") + QString::fromLatin1(format));
        QVERIFY(writeBytes(source.file, bytes));
    }
    const auto made = MakeItemPictures(source, m_site, QStringLiteral("0000042"));
    // On failure the result carries an error whose description becomes the test message.
    QVERIFY2(made, qPrintable(made.error().description));

    // Runs once for the large picture and once for the small; small_ avoids clashing with the
    // fetched small.
    for (const auto &[small_, expected] : {std::pair{false, large}, std::pair{true, small}}) {
        const QString path = ItemPictureFile(m_site, QStringLiteral("0000042"), small_);
        // The small picture's name puts a 1 before the item number: 0000042 becomes 10000042.jpg.
        QCOMPARE(path, m_site + (small_ ? QStringLiteral("/images/10000042.jpg") : QStringLiteral("/images/0000042.jpg")));
        QImageReader reader(path);
        // Both outputs are JPEG even when the source was PNG.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage written = reader.read();
        QCOMPARE(written.size(), expected);
        // The colour survives decoding, scaling and encoding (no channel swapped).
        const QColor centre = written.pixelColor(written.width() / 2, written.height() / 2);
        // A tolerance of 12 per channel absorbs JPEG loss; with 200, 40, 90, swapping red and blue
        // would miss by 110.
        QVERIFY2(qAbs(centre.red() - colour.red()) < 12 && qAbs(centre.green() - colour.green()) < 12
                     && qAbs(centre.blue() - colour.blue()) < 12,
                 qPrintable(centre.name()));
    }
}

// Each row is a source that should end with the default picture written for the item. reason is
// matched case-insensitively against the single failure line; only the Default kind expects no
// failure.
void tst_itempictures::defaultStandsIn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");     // relative to the temporary folder
    QTest::addColumn<QByteArray>("bytes"); // written to `file`, or stored
    QTest::addColumn<QString>("reason");   // in the failure line; empty: no failure
    QTest::newRow("picture option 2") << int(ItemPictureSource::Default) << QString() << QByteArray() << QString();
    QTest::newRow("other picture option") << int(ItemPictureSource::None) << QString() << QByteArray()
                                          << QStringLiteral("picture option");
    QTest::newRow("missing file") << int(ItemPictureSource::File) << QStringLiteral("gone.jpg") << QByteArray()
                                  << QStringLiteral("gone.jpg");
    QTest::newRow("no file named") << int(ItemPictureSource::File) << QString() << QByteArray()
                                   << QStringLiteral("no picture file");
    QTest::newRow("file that is no picture") << int(ItemPictureSource::File) << QStringLiteral("notes.jpg")
                                             << QByteArray("just some words") << QStringLiteral("notes.jpg");
    QTest::newRow("nothing stored") << int(ItemPictureSource::Stored) << QString() << QByteArray()
                                    << QStringLiteral("stored");
    // The length of 9 is passed explicitly so exactly these bytes are stored.
    QTest::newRow("stored bytes that are no picture") << int(ItemPictureSource::Stored) << QString()
                                                      << QByteArray("\xff\xd8 broken", 9) << QStringLiteral("stored");
}

void tst_itempictures::defaultStandsIn()
{
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    ItemPictureSource source;
    source.kind = ItemPictureSource::Kind(kind);
    if (source.kind == ItemPictureSource::Stored) {
        source.bytes = bytes;
    } else if (!file.isEmpty()) {
        source.file = m_dir->filePath(file);
        if (!bytes.isEmpty())
            QVERIFY(writeBytes(source.file, bytes));
    }
    QStringList failures;
    {
        // The third argument is the worker count; the queue lives only inside this block, so it is
        // destroyed before the files are read back.
        ItemPictureQueue queue(m_site, m_defaultPicture, 1);
        const auto added = queue.add(7, QStringLiteral("Blue lamp"), source);
        QVERIFY2(added, qPrintable(added.error().description));
        // finish appends the failure lines to the list passed in.
        const auto finished = queue.finish(&failures);
        QVERIFY2(finished, qPrintable(finished.error().description));
    }
    // Both sizes hold the default picture's bytes unchanged: not resized to 400 or 200 and not
    // re-encoded.
    QCOMPARE(fileBytes(m_site + QStringLiteral("/images/0000007.jpg")), m_defaultBytes);
    QCOMPARE(fileBytes(m_site + QStringLiteral("/images/10000007.jpg")), m_defaultBytes);
    if (reason.isEmpty()) {
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(failures.size(), 1);
        // The line quotes the item's name and gives its number as itm plus seven digits, so item 7
        // reads itm0000007.
        QVERIFY2(failures.at(0).contains(QStringLiteral("\"Blue lamp\" (itm0000007)")), qPrintable(failures.at(0)));
        QVERIFY2(failures.at(0).contains(reason, Qt::CaseInsensitive), qPrintable(failures.at(0)));
    }
}

// i % 4 picks the kind: 0 a JPEG file, 1 stored PNG bytes, 2 a file never written, 3 Default,
// except item index 7, which is None. That yields failures for indexes 2, 6 and 10 and for 7, four
// in all.
void tst_itempictures::threadsMakeTheSameFiles()
{
    // Items of every kind, the bad ones among them, made once in turn and
    // once on three workers: the same files and the same failures in the
    // same order.
    std::vector<ItemPictureSource> sources;
    for (int i = 0; i < 12; ++i) {
        ItemPictureSource s;
        switch (i % 4) {
        case 0:
            s.kind = ItemPictureSource::File;
            s.file = m_dir->filePath(QStringLiteral("p%1.jpg").arg(i));
            // Sizes and hues grow with i, so every file differs; i = 4 gives 368x220.
            QVERIFY(writeBytes(s.file, encoded(filled(QSize(300 + 17 * i, 200 + 5 * i), QColor::fromHsv(i * 30, 200, 200)),
                                               "jpeg")));
            break;
        case 1:
            s.kind = ItemPictureSource::Stored;
            s.bytes = encoded(filled(QSize(120, 90 + i), QColor::fromHsv(i * 20, 100, 250)), "png");
            break;
        case 2:
            s.kind = ItemPictureSource::File;
            s.file = m_dir->filePath(QStringLiteral("missing%1.jpg").arg(i));
            break;
        default:
            s.kind = i == 7 ? ItemPictureSource::None : ItemPictureSource::Default;
            break;
        }
        sources.push_back(s);
    }
    QStringList failures[2];
    QString sites[2];
    for (int run = 0; run < 2; ++run) {
        sites[run] = m_dir->filePath(QStringLiteral("site%1").arg(run));
        QVERIFY(QDir().mkpath(sites[run] + QStringLiteral("/images")));
        // Run 0 uses one worker, run 1 three, each writing to its own site folder.
        ItemPictureQueue queue(sites[run], m_defaultPicture, run == 0 ? 1 : 3);
        for (int i = 0; i < int(sources.size()); ++i)
            QVERIFY(queue.add(i + 1, QStringLiteral("Item %1").arg(i + 1), sources[std::size_t(i)]));
        const auto finished = queue.finish(&failures[run]);
        QVERIFY2(finished, qPrintable(finished.error().description));
    }
    // The order must match too, so failures are reported in item order whatever the worker count.
    QCOMPARE(failures[1], failures[0]);
    QCOMPARE(failures[0].size(), 4); // three missing files and the other picture option
    const QStringList names = QDir(sites[0] + QStringLiteral("/images")).entryList(QDir::Files, QDir::Name);
    // Two files per item, failed ones included, since those get the default picture: 24 here.
    QCOMPARE(names.size(), 2 * int(sources.size()));
    // Both lists are sorted by name, so this compares the two sets of file names exactly.
    QCOMPARE(QDir(sites[1] + QStringLiteral("/images")).entryList(QDir::Files, QDir::Name), names);
    for (const QString &name : names)
        QCOMPARE(fileBytes(sites[1] + QStringLiteral("/images/") + name),
                 fileBytes(sites[0] + QStringLiteral("/images/") + name));
}

// Fills both names of items 1 to 3 with other bytes, runs Default for all three, then rewrites the
// default picture and checks all six files still hold the first default bytes.
void tst_itempictures::defaultPicturesReplaceOldFiles()
{
    // A site written before holds other files under the names; every one of
    // them shows the default picture afterwards, the first written and the
    // later ones alike, and a later change to the default picture of the
    // data folder does not reach them.
    for (int item = 1; item <= 3; ++item) {
        for (const bool small : {false, true})
            QVERIFY(writeBytes(ItemPictureFile(m_site, QStringLiteral("%1").arg(item, 7, 10, QLatin1Char('0')), small),
                               QByteArray("old picture")));
    }
    {
        ItemPictureQueue queue(m_site, m_defaultPicture, 1);
        ItemPictureSource source;
        source.kind = ItemPictureSource::Default;
        for (int item = 1; item <= 3; ++item)
            QVERIFY(queue.add(item, QStringLiteral("Item"), source));
        // A null list is passed, so finish must accept having nowhere to put failure lines.
        QVERIFY(queue.finish(nullptr));
    }
    // Changed only after the queue is gone, so the written files must hold their own bytes.
    QVERIFY(writeBytes(m_defaultPicture, QByteArray("changed later")));
    const QStringList names = QDir(m_site + QStringLiteral("/images")).entryList(QDir::Files);
    // Three items times two sizes; any leftover temporary file would raise the count.
    QCOMPARE(names.size(), 6); // no temporary names left behind
    for (const QString &name : names)
        QCOMPARE(fileBytes(m_site + QStringLiteral("/images/") + name), m_defaultBytes);
}

// With a missing default picture, adding a Default item fails at once with an error naming that
// file, and nothing is written for the item.
void tst_itempictures::missingDefaultPictureStops()
{
    ItemPictureQueue queue(m_site, m_dir->filePath(QStringLiteral("nothing-here.jpg")), 2);
    ItemPictureSource source;
    source.kind = ItemPictureSource::Default;
    const auto added = queue.add(3, QStringLiteral("Lamp"), source);
    QVERIFY(!added);
    QVERIFY2(added.error().description.contains(QStringLiteral("nothing-here.jpg")),
             qPrintable(added.error().description));
    QVERIFY(!QFile::exists(m_site + QStringLiteral("/images/0000003.jpg")));
}

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(tst_itempictures)
#include "tst_itempictures.moc"
