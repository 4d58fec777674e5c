/*
 * Tests read picture files and stored picture bytes into a PictureInfo, format file sizes for a
 * locale, and run ImageInfoCommand against a database to check the info box or message it
 * produces. init opens a main database in a temporary directory and adds catalogue "Spring" with
 * category "Shoes". Each test then adds an item "Boot" and sets its picture option, file and bytes
 * directly with SQL. ScriptedUi collects the messages the command shows, and cleanup checks that
 * nothing is left unanswered before it closes the database.
 */
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "builder/workspace/clipboard/ImageInfo.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTest>

using namespace kv;
using namespace kv::imageinfo;
using clipboard::ActiveControl;
using clipboard::ExplorerSelection;

namespace {

// The picture is white with a red top-left quarter and a half-transparent blue bottom-right
// quarter; at 320x200 each quarter is 160x100. The alpha only survives in formats that keep it,
// such as ARGB32.
QImage colourPicture(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, h / 2, w / 2, h / 2, QColor(0, 0, 255, 128));
    return image;
}

// tune adjusts the writer before it writes. The result is false when the writer cannot write, for
// example for a format with no plugin.
bool writePicture(const QImage &image, const QString &path, const QByteArray &format,
                  const std::function<void(QImageWriter &)> &tune = {})
{
    QImageWriter writer(path, format);
    if (tune)
        tune(writer);
    return writer.write(image);
}

// Only the list key and the entry count matter to the command, so the tree fields are filler.
ExplorerSelection listAt(const QString &key, int entries = 2)
{
    ExplorerSelection sel;
    sel.active = ActiveControl::Tree; // the command reads the list whichever control is active
    sel.treeNodeCount = 2;
    sel.listEntryCount = entries;
    sel.listKey = key;
    return sel;
}

} // namespace

class TestImageInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictureFiles_data();
    void pictureFiles();
    void unreadableFile();
    void fileSizeText_data();
    void fileSizeText();
    void commandForPictureFile();
    void commandForStoredPicture();
    void commandWithoutPicture();
    void commandDoesNothing_data();
    void commandDoesNothing();
    void commandWithMissingFile();

private:
    int addItemWithPicture(int option, const QString &file, const QByteArray &data = {});
    // The directory lives as long as the test object, so files from earlier functions and rows
    // stay behind; tests remove a path before writing it.
    QTemporaryDir m_dir;
    std::unique_ptr<kv::BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Holds the code of the "Shoes" category created in init; every item is added under it.
    int m_category = 0;
};

void TestImageInfo::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_state = std::make_unique<kv::BuilderState>();
    // gDB is dereferenced next, so opening must succeed first.
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir.path()));
    auto &db = *m_state->catalogue.gDB;
    m_category = test::addCategory(db, test::addCatalog(db, QStringLiteral("Spring")), QStringLiteral("Shoes"));
    QVERIFY(m_category);
}

void TestImageInfo::cleanup()
{
    QVERIFY(!m_ui->unanswered());
    CloseMainDatabase(m_state->catalogue);
    m_ui.reset();
}

int TestImageInfo::addItemWithPicture(int option, const QString &file, const QByteArray &data)
{
    auto &db = *m_state->catalogue.gDB;
    const int code = test::addItem(db, m_category, QStringLiteral("Boot"));
    // A null QByteArray is bound as a null QVariant, so "no stored picture" becomes NULL rather
    // than empty bytes. Returning 0 on failure lets the callers' QVERIFY(item) catch it.
    if (!db.execute(QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, Image = ? WHERE Code = ?"),
                    {option, file, data.isNull() ? QVariant() : QVariant(data), code}))
        return 0;
    // Requerying lets the item recordset see the updated picture columns before the command reads
    // them.
    m_state->catalogue.rsItem->requery();
    return code;
}

void TestImageInfo::pictureFiles_data()
{
    QTest::addColumn<QByteArray>("format");
    // Value 1 means progressive scan for JPEG and compression 1 for TIFF; other formats ignore it.
    QTest::addColumn<int>("tune"); // 0 plain, 1 progressive / LZW
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<int>("bits");

    // Bits follow the pixel data: the grey JPEG gives 8, the ARGB PNG 32, the four-colour indexed
    // PNG 4, and the rest 24.
    const QImage colour = colourPicture(320, 200);
    QTest::newRow("baseline JPEG") << QByteArray("jpg") << 0 << colour << 8 << 24;
    QTest::newRow("grey JPEG") << QByteArray("jpg") << 0 << colour.convertToFormat(QImage::Format_Grayscale8) << 8 << 8;
    QTest::newRow("progressive JPEG") << QByteArray("jpg") << 1 << colour << 11 << 24;
    QTest::newRow("PNG with alpha") << QByteArray("png") << 0 << colourPicture(64, 48, QImage::Format_ARGB32) << 10 << 32;
    QTest::newRow("PNG") << QByteArray("png") << 0 << colour << 10 << 24;
    QTest::newRow("BMP") << QByteArray("bmp") << 0 << colour << 5 << 24;
    QTest::newRow("PNG, 4 colours") << QByteArray("png") << 0
                                    << colour.convertToFormat(QImage::Format_Indexed8, {qRgb(255, 0, 0), qRgb(255, 255, 255),
                                                                                       qRgb(0, 0, 255), qRgb(0, 0, 0)})
                                    << 10 << 4;
    QTest::newRow("TIFF") << QByteArray("tif") << 0 << colour << 4 << 24;
    QTest::newRow("TIFF, LZW") << QByteArray("tif") << 1 << colour << 16 << 24;
    QTest::newRow("PPM") << QByteArray("ppm") << 0 << colour << 21 << 24;
}

void TestImageInfo::pictureFiles()
{
    QFETCH(QByteArray, format);
    QFETCH(int, tune);
    QFETCH(QImage, image);
    QFETCH(int, typeCode);
    QFETCH(int, bits);
    const QString path = m_dir.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
    // Rows of the same format reuse the same file name, so the previous file is removed first.
    QFile::remove(path);
    QVERIFY(writePicture(image, path, format, [&](QImageWriter &w) {
        if (tune == 1 && format == "jpg")
            w.setProgressiveScanWrite(true);
        if (tune == 1 && format == "tif")
            w.setCompression(1);
    }));

    const PictureInfo info = readPictureFile(path);
    QVERIFY2(info.ok, qPrintable(info.error));
    QCOMPARE(info.width, image.width());
    QCOMPARE(info.height, image.height());
    QCOMPARE(info.typeCode, typeCode);
    QCOMPARE(info.bitsPerPixel, bits);
    // For a file, fileSize must equal the byte count on disk.
    QCOMPARE(info.fileSize, QFileInfo(path).size());

    // The same bytes from the database: no file size.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PictureInfo stored = readPictureData(file.readAll());
    QVERIFY(stored.ok);
    QCOMPARE(stored.typeCode, typeCode);
    QCOMPARE(stored.width, image.width());
    QCOMPARE(stored.fileSize, 0);
}

void TestImageInfo::unreadableFile()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
    file.close();
    // Bytes that are not a picture, a path that does not exist and empty data must each fail.
    QVERIFY(!readPictureFile(path).ok);
    QVERIFY(!readPictureFile(m_dir.filePath(QStringLiteral("missing.jpg"))).ok);
    QVERIFY(!readPictureData({}).ok);
}

void TestImageInfo::fileSizeText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    // Zero yields empty text, not "0". Otherwise digits are grouped by the locale's separator, so
    // 153600 gives "153,600" in en_US and "153.600" in de_DE.
    QTest::newRow("zero") << "en_US" << qint64(0) << "";
    QTest::newRow("small") << "en_US" << qint64(999) << "999";
    QTest::newRow("comma") << "en_US" << qint64(153600) << "153,600";
    QTest::newRow("millions") << "en_US" << qint64(1234567890) << "1,234,567,890";
    QTest::newRow("dot separator") << "de_DE" << qint64(153600) << "153.600";
}

void TestImageInfo::fileSizeText()
{
    QFETCH(QString, locale);
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator); // a locale that would drop them still groups here
    QCOMPARE(formatFileSize(size, l), text);
}

void TestImageInfo::commandForPictureFile()
{
    const QString path = m_dir.filePath(QStringLiteral("boot.jpg"));
    QFile::remove(path);
    QVERIFY(writePicture(colourPicture(1024, 768), path, "jpg"));
    const int item = addItemWithPicture(0, path);
    QVERIFY(item);
    m_state->images.gImageTypeNames = standardImageTypeNames();
    // With en_US as the default locale the size on disk shows commas; the test sets the C locale
    // back at its end.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));

    // Besides returning the box, the command makes the listed item the selected item.
    const auto box = ImageInfoCommand(*m_state, listAt(MakeKey(NodeKind::Item, item)));
    QVERIFY(box);
    QCOMPARE(m_state->selection.gItemCode, item);
    QCOMPARE(box->title, QStringLiteral("Boot"));
    QCOMPARE(box->width, QStringLiteral("1024"));
    QCOMPARE(box->height, QStringLiteral("768"));
    // The format text is looked up in gImageTypeNames, which is set above.
    QCOMPARE(box->format, QStringLiteral("JPG, JIF Compliant JPEG"));
    QCOMPARE(box->colorDepth, QStringLiteral("24"));
    QCOMPARE(box->sizeOnDisk, QLocale().toString(QFileInfo(path).size()));
    QVERIFY(box->sizeOnDisk.contains(QLatin1Char(',')));
    QVERIFY(box->showSize);
    QVERIFY(m_ui->messages.isEmpty());
    QLocale::setDefault(QLocale::c());
}

void TestImageInfo::commandForStoredPicture()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(colourPicture(200, 100).save(&buffer, "PNG"));
    // Option 1 with stored PNG bytes: there is no file, so the box hides the size and leaves it
    // empty.
    const int item = addItemWithPicture(1, QStringLiteral("[Database Image]"), bytes);
    // A table the start-up filled with other names is the one shown.
    QStringList names = standardImageTypeNames();
    // Index 10 is the PNG type code that pictureFiles expects, so the replaced name is the one the
    // box must show.
    names[10] = QStringLiteral("Portable Network Graphics");
    m_state->images.gImageTypeNames = names;

    const auto box = ImageInfoCommand(*m_state, listAt(MakeKey(NodeKind::Item, item)));
    QVERIFY(box);
    QCOMPARE(box->width, QStringLiteral("200"));
    QCOMPARE(box->height, QStringLiteral("100"));
    QCOMPARE(box->format, QStringLiteral("Portable Network Graphics"));
    QVERIFY(!box->showSize);
    QVERIFY(box->sizeOnDisk.isEmpty());
}

void TestImageInfo::commandWithoutPicture()
{
    // With option 2 the command returns no box and shows exactly one information message.
    const int item = addItemWithPicture(2, QStringLiteral("[No Image]"));
    QVERIFY(!ImageInfoCommand(*m_state, listAt(MakeKey(NodeKind::Item, item))));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Image is Associated with this item"));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Information);
}

void TestImageInfo::commandDoesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("entries");
    // A category entry, an empty list, code 0 and an unknown item code must all return no box and
    // stay silent.
    QTest::newRow("category entry") << MakeKey(NodeKind::Category, 1) << 2;
    QTest::newRow("empty list") << MakeKey(NodeKind::Item, 1) << 0;
    QTest::newRow("code 0") << QStringLiteral("'Itm-0'") << 2;
    QTest::newRow("no such item") << MakeKey(NodeKind::Item, 4711) << 2;
}

void TestImageInfo::commandDoesNothing()
{
    QFETCH(QString, key);
    QFETCH(int, entries);
    // An item exists in every row, so the silence comes from the key or the count, not from an
    // empty table.
    addItemWithPicture(2, {});
    QVERIFY(!ImageInfoCommand(*m_state, listAt(key, entries)));
    QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.value(0).text));
}

void TestImageInfo::commandWithMissingFile()
{
    // Option 0 names a file that was never written. The command returns no box and shows one
    // "Error:" message naming the file.
    const int item = addItemWithPicture(0, m_dir.filePath(QStringLiteral("gone.jpg")));
    QVERIFY(!ImageInfoCommand(*m_state, listAt(MakeKey(NodeKind::Item, item))));
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")));
    QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("gone.jpg")));
}

QTEST_MAIN(TestImageInfo)
#include "tst_imageinfo.moc"
