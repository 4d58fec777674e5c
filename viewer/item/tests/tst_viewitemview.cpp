// What the item window shows of an item, without a window: the texts and
// their Null rules, the catalogue's copy permission, the clips' file names
// and files, the hit counter and the resize rule.

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "viewer/item/ItemPicture.h"
#include "viewer/item/ItemWindowData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::viewer;

// Checks the item window's logic without a window: text joining, the search counter, clip file
// names and their lifetime, the resize geometry, the row read and picture decoding.
class TestItemView : public QObject
{
    Q_OBJECT

private slots:
    // Details and text are joined by two CR LF pairs. A Null details drops the separator, but a
    // Null text keeps it after the details. An empty, non-Null details still counts and keeps the
    // separator.
    void itemText_data()
    {
        QTest::addColumn<QVariant>("details");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QString>("expected");
        // A default-constructed QVariant is Null, unlike QVariant(QString("")) in the last row.
        const QVariant null;
        QTest::newRow("both") << QVariant(QStringLiteral("D")) << QVariant(QStringLiteral("T")) << QStringLiteral("D\r\n\r\nT");
        QTest::newRow("details null") << null << QVariant(QStringLiteral("T")) << QStringLiteral("T");
        QTest::newRow("text null") << QVariant(QStringLiteral("D")) << null << QStringLiteral("D\r\n\r\n");
        QTest::newRow("both null") << null << null << QString();
        QTest::newRow("empty details") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("T"))
                                       << QStringLiteral("\r\n\r\nT");
    }
    void itemText()
    {
        QFETCH(QVariant, details);
        QFETCH(QVariant, text);
        QFETCH(QString, expected);
        QCOMPARE(ItemViewText(details, text), expected);
    }

    void counter_data()
    {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("expected");
        // The layout is "Item", two blanks, the position, three blanks, "of", three blanks, the
        // count.
        QTest::newRow("third of seven") << qsizetype(3) << qsizetype(7) << QStringLiteral("Item  3   of   7");
        QTest::newRow("one of one") << qsizetype(1) << qsizetype(1) << QStringLiteral("Item  1   of   1");
        // Past what a 16-bit counter held.
        QTest::newRow("large") << qsizetype(40000) << qsizetype(100000) << QStringLiteral("Item  40000   of   100000");
    }
    void counter()
    {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, count);
        QFETCH(QString, expected);
        QCOMPARE(SearchCounterText(position, count), expected);
    }

    // By these rows, a type is kept as given, case included, when it has one to four characters
    // with no dot, slash, blank, line break or non-ASCII letter. Every other type gets the
    // extension "clip".
    void clipFileNames_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wav") << QStringLiteral("WAV") << QStringLiteral("AudioTemp.WAV");
        QTest::newRow("mp3") << QStringLiteral("MP3") << QStringLiteral("AudioTemp.MP3");
        QTest::newRow("mpeg, four") << QStringLiteral("mpeg") << QStringLiteral("AudioTemp.mpeg");
        QTest::newRow("empty") << QString() << QStringLiteral("AudioTemp.clip");
        QTest::newRow("too long") << QStringLiteral("abcde") << QStringLiteral("AudioTemp.clip");
        QTest::newRow("folder") << QStringLiteral("../x") << QStringLiteral("AudioTemp.clip");
        QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("AudioTemp.clip");
        QTest::newRow("second extension") << QStringLiteral("a.sh") << QStringLiteral("AudioTemp.clip");
        QTest::newRow("blank") << QStringLiteral("wa v") << QStringLiteral("AudioTemp.clip");
        QTest::newRow("line break") << QStringLiteral("wav\n") << QStringLiteral("AudioTemp.clip");
        QTest::newRow("not ascii") << QStringLiteral("wäv") << QStringLiteral("AudioTemp.clip");
    }
    void clipFileNames()
    {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QCOMPARE(ClipFileName(QStringLiteral("AudioTemp"), type), expected);
    }

    void clipFilesGoWithTheirOwner()
    {
        QTemporaryDir dir;
        QStringList paths;
        {
            ItemClipFiles clips(dir.path());
            // The rejected type falls back to ".clip", so the file lands inside the folder and not
            // two levels above it.
            auto audio = clips.write(QStringLiteral("AudioTemp"), QStringLiteral("../../evil"), "RIFF");
            QVERIFY(audio);
            QCOMPARE(audio.value(), dir.filePath(QStringLiteral("AudioTemp.clip")));
            QVERIFY(QFile::exists(audio.value()));
            // An empty clip writes nothing, but the player is still told where.
            auto video = clips.write(QStringLiteral("VideoTemp"), QStringLiteral("AVI"), QByteArray());
            QVERIFY(video);
            QVERIFY(!QFile::exists(video.value()));
            // The list is copied while clips still exists; leaving the block destroys it and
            // removes its files.
            paths = clips.written();
        }
        // Only the audio clip counts; the empty video wrote no file.
        QCOMPARE(paths.size(), 1);
        // QDir::Files lists files only, so an empty list shows the written clip was removed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        // No private folder: refused, nothing written anywhere.
        ItemClipFiles none{QString()};
        QVERIFY(!none.write(QStringLiteral("AudioTemp"), QStringLiteral("WAV"), "RIFF"));
        QVERIFY(none.written().isEmpty());

        // A write that fails halfway is removed with the rest.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("VideoTemp.AVI")));
        {
            ItemClipFiles clips(dir.path());
            QVERIFY(clips.write(QStringLiteral("AudioTemp"), QStringLiteral("WAV"), "RIFF"));
            QVERIFY(!clips.write(QStringLiteral("VideoTemp"), QStringLiteral("AVI"), "RIFF"));
        }
        // The folder VideoTemp.AVI remains but is not a file. The audio written before the failure
        // was removed along with the rest.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // By these rows, text width is the outside width less 330, and picture width is the outside
    // width less 3810. In normal mode each unit of height above 7275 adds one to both the picture
    // height and the shift: 9000 high gives 3435+1725=5160 and 60+1725=1785. In search mode the
    // picture height is the outside height less 4920.
    void geometry_data()
    {
        QTest::addColumn<QSize>("outside");
        QTest::addColumn<bool>("search");
        QTest::addColumn<int>("pictureWidth");
        QTest::addColumn<int>("pictureHeight");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("shift");
        // The design size in search mode moves nothing and widens by 30.
        QTest::newRow("search design") << QSize(7215, 8295) << true << 3405 << 3375 << 6885 << 0;
        QTest::newRow("normal opening") << QSize(7185, 7275) << false << 3375 << 3435 << 6855 << 60;
        // Smaller than allowed snaps to the minimum.
        QTest::newRow("normal too small") << QSize(5000, 5000) << false << 3375 << 3435 << 6855 << 60;
        // Only the height is below the search minimum of 8295, so the height clamps while the
        // width of 9000 still widens the picture and text.
        QTest::newRow("search too low") << QSize(9000, 7000) << true << 5190 << 3375 << 8670 << 0;
        // Larger: the picture takes the extra height, the rows move down.
        QTest::newRow("normal larger") << QSize(9000, 9000) << false << 5190 << 5160 << 8670 << 1785;
    }
    void geometry()
    {
        QFETCH(QSize, outside);
        QFETCH(bool, search);
        const auto g = ItemViewerGeometry::forOutside(outside, search);
        // QTEST compares the field with the column of that name in the current data row.
        QTEST(g.pictureWidth, "pictureWidth");
        QTEST(g.pictureHeight, "pictureHeight");
        QTEST(g.textWidth, "textWidth");
        QTEST(g.shift, "shift");
    }

    void readsTheItemAndItsCatalogue()
    {
        QTemporaryDir dir;
        // Each test builds its own template database in a temporary folder, so no state carries
        // over between tests.
        auto db = kv::test::openKeyed(kv::test::makeTemplate(dir.path()));
        QVERIFY(db);
        const int shop = kv::test::addCatalog(*db, QStringLiteral("Shop"));
        const int closed = kv::test::addCatalog(*db, QStringLiteral("Closed"));
        const int tools = kv::test::addCategory(*db, shop, QStringLiteral("Tools"));
        const int seeds = kv::test::addCategory(*db, closed, QStringLiteral("Seeds"));
        const int hammer = kv::test::addItem(*db, tools, QStringLiteral("Hammer"), 12.5, QStringLiteral("H-1"));
        const int rake = kv::test::addItem(*db, seeds, QStringLiteral("Rake"), 3);
        // allowcopy -1 allows copying and 0 refuses it. Fax is set to Null to check that its label
        // still appears with nothing after it.
        QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET allowcopy = -1, compname = 'ACME', telephone = '555', "
                                           "fax = NULL WHERE Code = ?"),
                            {shop}));
        QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET allowcopy = 0 WHERE Code = ?"), {closed}));
        // The rake has Null part number and details, imgoption 2, audio stored in the database
        // with an empty button label, and video given by path with its own label and both flags
        // set.
        QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET PartNo = NULL, ItemDetails = NULL, itemtext = 'Just text', "
                                           "imgoption = 2, mmaudiofilename = '[Database Audio]', mmaudiotype = 'MP3', "
                                           "mmaudiobuttonlabel = '', mmvideofilename = '/clips/a.mpeg', "
                                           "mmvideobuttonlabel = 'Watch', mmvideoshowplayer = -1, mmvideofullscreen = -1 "
                                           "WHERE Code = ?"),
                            {rake}));

        auto read = ReadItemView(*db, hammer, QStringLiteral("Rs"));
        // A success holding a view; a missing item is a success holding nothing, as at the end.
        QVERIFY(read && read.value());
        ItemView v = *read.value();
        QCOMPARE(v.itemName, QStringLiteral("Hammer"));
        QCOMPARE(v.partNo, QStringLiteral("Item No : H-1"));
        // The price gets the currency, a blank and two decimals: 12.5 with "Rs" gives "Rs 12.50".
        QCOMPARE(v.price, QStringLiteral("Price     : Rs 12.50"));
        QCOMPARE(v.categoryName, QStringLiteral("Tools"));
        QCOMPARE(v.catalogName, QStringLiteral("Shop"));
        QCOMPARE(v.compName, QStringLiteral("ACME"));
        QCOMPARE(v.telephone, QStringLiteral("Tel: 555"));
        QCOMPARE(v.fax, QStringLiteral("Fax: "));
        QVERIFY(v.allowCopy);
        QVERIFY(!v.audio.present && !v.video.present);

        read = ReadItemView(*db, rake, QStringLiteral("$"));
        QVERIFY(read && read.value());
        v = *read.value();
        QCOMPARE(v.partNo, QStringLiteral("Item No : "));
        QCOMPARE(v.price, QStringLiteral("Price     : $ 3.00"));
        QCOMPARE(v.itemText, QStringLiteral("Just text"));
        QCOMPARE(v.picture.kind, ItemPictureSource::Kind::None);
        QVERIFY(!v.allowCopy);
        QVERIFY(v.audio.present && v.audio.stored);
        QCOMPARE(v.audio.storedType, QStringLiteral("MP3"));
        // An empty button label becomes the default "&Audio".
        QCOMPARE(v.audio.buttonCaption, QStringLiteral("&Audio"));
        QVERIFY(v.video.present && !v.video.stored);
        QCOMPARE(v.video.path, QStringLiteral("/clips/a.mpeg"));
        QCOMPARE(v.video.buttonCaption, QStringLiteral("Watch"));
        QVERIFY(v.video.showPlayer && v.video.fullScreen);

        // The category's catalogue row gone: no company, and no copying even
        // though the catalogue shown before allowed it.
        QVERIFY(db->execute(QStringLiteral("PRAGMA foreign_keys = OFF")));
        QVERIFY(db->execute(QStringLiteral("UPDATE CategoryMaster SET CatalogCode = 9999 WHERE Code = ?"), {tools}));
        read = ReadItemView(*db, hammer, QStringLiteral("Rs"));
        QVERIFY(read && read.value());
        // Copy permission comes from the category's own catalogue, so a missing catalogue row
        // means no copying.
        QVERIFY(!read.value()->allowCopy);
        QCOMPARE(read.value()->catalogName, QString());
        QCOMPARE(read.value()->categoryName, QStringLiteral("Tools"));

        // An unknown code is not an error: the read succeeds with an empty value.
        read = ReadItemView(*db, 424242, QStringLiteral("Rs"));
        QVERIFY(read);
        QVERIFY(!read.value());
    }

    void pictureDecodedAtTheSizeShown()
    {
        QTemporaryDir dir;
        const QString file = kv::test::writePicture(dir.path(), QSize(2000, 1000));
        const QSize box(200, 200);
        const QImage fromFile = LoadItemPicture({ItemPictureSource::Kind::File, file}, {}, box);
        // The 2000 by 1000 picture is scaled by a tenth to fit the 200 box, keeping its 2:1 shape.
        QCOMPARE(fromFile.size(), QSize(200, 100));
        // A stored picture is decoded from its bytes in memory: no file is
        // written for it anywhere.
        const QImage stored = LoadItemPicture({ItemPictureSource::Kind::Stored, {}}, kv::test::jpegOf({1600, 1600}, Qt::red), box);
        QCOMPARE(stored.size(), QSize(200, 200));
        // JPEG is lossy, so the colour is checked within a tolerance rather than as exact red.
        QVERIFY(stored.pixelColor(100, 100).red() > 200 && stored.pixelColor(100, 100).blue() < 60);
        // The test folder still holds only the source picture; decoding the stored bytes left no
        // file there.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
        // Missing, absent, or bytes that are no picture: an empty box.
        QVERIFY(LoadItemPicture({ItemPictureSource::Kind::File, dir.filePath(QStringLiteral("none.jpg"))}, {}, box).isNull());
        QVERIFY(LoadItemPicture({}, {}, box).isNull());
        QVERIFY(LoadItemPicture({ItemPictureSource::Kind::Stored, {}}, QByteArrayLiteral("not a picture"), box).isNull());
    }

    // The read started before the window is made gives the picture decoded
    // for its box, with the stored bytes the window keeps for larger decodes.
    void pictureReadOffTheWindowThread()
    {
        QTemporaryDir dir;
        auto db = kv::test::openKeyed(kv::test::makeTemplate(dir.path()));
        QVERIFY(db);
        const int catalogue = kv::test::addCatalog(*db, QStringLiteral("Shop"));
        const int category = kv::test::addCategory(*db, catalogue, QStringLiteral("Tools"));
        const qint64 code = kv::test::addItem(*db, category, QStringLiteral("Saw"), 5, QStringLiteral("S-1"));
        const QByteArray bytes = kv::test::jpegOf({1200, 600}, Qt::blue);
        // imgoption 1 with bytes in Image makes the item's picture a stored one.
        QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, Image = ? WHERE Code = ?"), {bytes, code}));
        auto start = StartItemRead(*db, code, QStringLiteral("Rs"), QSize(300, 300));
        QVERIFY(start.view && start.view.value());
        QVERIFY(start.picture.isStarted());
        auto read = start.picture.take();
        QVERIFY(read);
        QCOMPARE(read.value().storedBytes, bytes);
        QCOMPARE(read.value().box, QSize(300, 300));
        // 1200 by 600 in a 300 box becomes 300 by 150.
        QCOMPARE(read.value().picture.size(), QSize(300, 150));

        auto none = StartItemRead(*db, 424242, QStringLiteral("Rs"), QSize(300, 300));
        QVERIFY(none.view && !none.view.value());
        // With no item, no picture read is started at all.
        QVERIFY(!none.picture.isStarted());
    }
};

QTEST_GUILESS_MAIN(TestItemView)
#include "tst_viewitemview.moc"
