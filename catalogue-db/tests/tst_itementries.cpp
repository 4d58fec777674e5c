/*
 * Qt Test cases for the item-list code. They cover mapping a category's stored settings codes,
 * building item labels, filling a list in batches, reading it in pages, and reading entries with
 * thumbnails for given codes. init builds a new temporary folder and database before every slot,
 * with five items in "Tools" and one, Pot, in a second category. cleanup closes the database and
 * then removes the folder. Expected orders are written out by hand or read from the database with
 * the same ORDER BY. Keys are checked against MakeKey(NodeKind::Item, code).
 */
#include "catalogue-db/testsupport/Pictures.h"
#include "catalogue-db/ItemEntries.h"
#include "catalogue-db/NodeKeys.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/Results.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv::itemlist;
using kv::MakeKey;
using kv::NodeKind;

using kv::test::jpegOf;

namespace {

// Lets expected orders be written as plain name lists.
QStringList namesOf(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

} // namespace

class TestItemEntries : public QObject
{
    Q_OBJECT

private:
    // Both are held by pointer so each init gets a fresh folder and database. They are reset in
    // cleanup in the opposite order of creation.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kv::db::Database> m_db;
    // Code of the "Tools" category, set by init.
    int m_category = 0;
    // The items by name, added in this order: Spade, Rake, Hoe, Fork, Shears.
    QHash<QString, int> m_items;

    // Code of an item by name; an unknown name gives 0.
    int item(const char *name) const { return m_items.value(QString::fromLatin1(name)); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = kv::test::openKeyed(kv::test::makeTemplate(m_dir->path()));
        QVERIFY(m_db);
        const int catalog = kv::test::addCatalog(*m_db, QStringLiteral("Garden"));
        m_category = kv::test::addCategory(*m_db, catalog, QStringLiteral("Tools"));
        const struct {
            const char *name;
            double price;
            const char *partNo;
        } items[] = {{"Spade", 9.5, "C-3"}, {"Rake", 4, "A-1"}, {"Hoe", 7, "B-2"}, {"Fork", 12, "E-5"}, {"Shears", 3, "D-4"}};
        m_items.clear();
        for (const auto &item : items)
            m_items.insert(QString::fromLatin1(item.name),
                           kv::test::addItem(*m_db, m_category, QString::fromLatin1(item.name), item.price,
                                             QString::fromLatin1(item.partNo)));
        // Pot sits in another category, so a list of Tools must hold five items, not six.
        kv::test::addItem(*m_db, kv::test::addCategory(*m_db, catalog, QStringLiteral("Other")), QStringLiteral("Pot"));
    }
    void cleanup()
    {
        // The database is closed before the folder holding its file is removed.
        m_db.reset();
        m_dir.reset();
    }

    void categorySettings_data()
    {
        QTest::addColumn<QVariant>("thumbsize");
        QTest::addColumn<QVariant>("sortby");
        QTest::addColumn<QVariant>("display");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("label");
        // From these rows, thumbsize codes 0 to 3 give 32, 64, 128 and 200, and any other value or
        // Null keeps the current size. Sortby 0 to 3 give Code, ItemName, PartNo and Price, and
        // anything else gives Code. Display 0 to 2 give Item Name, File Name and No Text, and
        // anything else gives Item Name.
        QTest::newRow("0 0 0") << QVariant(0) << QVariant(0) << QVariant(0) << 64 << 32 << "Code" << "Item Name";
        QTest::newRow("1 1 1") << QVariant(1) << QVariant(1) << QVariant(1) << 200 << 64 << "ItemName" << "File Name";
        QTest::newRow("2 2 2") << QVariant(2) << QVariant(2) << QVariant(2) << 64 << 128 << "PartNo" << "No Text";
        QTest::newRow("3 3") << QVariant(3) << QVariant(3) << QVariant(0) << 64 << 200 << "Price" << "Item Name";
        QTest::newRow("size 7 keeps 128") << QVariant(7) << QVariant(0) << QVariant(0) << 128 << 128 << "Code"
                                         << "Item Name";
        QTest::newRow("out of range codes: defaults") << QVariant(-1) << QVariant(4) << QVariant(3) << 64 << 64
                                                      << "Code" << "Item Name";
        QTest::newRow("Null codes") << QVariant() << QVariant() << QVariant() << 32 << 32 << "Code" << "Item Name";
    }
    void categorySettings()
    {
        QFETCH(QVariant, thumbsize);
        QFETCH(QVariant, sortby);
        QFETCH(QVariant, display);
        QFETCH(int, current);
        const auto s = MapCategorySettings(thumbsize, sortby, display, current);
        QTEST(s.thumbSize, "size");
        QTEST(s.sortField, "sortField");
        QTEST(s.itemLabel, "label");
    }

    void itemLabel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("imageFile");
        QTest::addColumn<QString>("text");
        // Item Name shows the name, and File Name shows the last part of the image path. Bracketed
        // markers and an empty path pass through unchanged.
        QTest::newRow("name") << "Item Name" << "/pics/chair.jpg" << "Chair";
        QTest::newRow("file name part") << "File Name" << "/pics/chair.jpg" << "chair.jpg";
        QTest::newRow("database marker unchanged") << "File Name" << "[Database Image]" << "[Database Image]";
        QTest::newRow("no image marker") << "File Name" << "[No Image]" << "[No Image]";
        QTest::newRow("no file at all") << "File Name" << "" << "";
        // No Text gives a single space, not an empty string.
        QTest::newRow("no text is one blank") << "No Text" << "/pics/chair.jpg" << " ";
    }
    void itemLabel()
    {
        QFETCH(QString, mode);
        QFETCH(QString, imageFile);
        QTEST(ItemLabelText(mode, QStringLiteral("Chair"), imageFile), "text");
    }

    void fillSortsAndBatches_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QStringList>("names");
        const QStringList byCode = namesOf({"Spade", "Rake", "Hoe", "Fork", "Shears"});
        const QStringList byName = namesOf({"Fork", "Hoe", "Rake", "Shears", "Spade"});
        const QStringList byPartNo = namesOf({"Rake", "Hoe", "Spade", "Shears", "Fork"});
        const QStringList byPrice = namesOf({"Shears", "Rake", "Hoe", "Spade", "Fork"});
        QTest::newRow("code, one batch") << "Code" << kListBatch << byCode;
        QTest::newRow("name, batches of two") << "ItemName" << 2 << byName;
        QTest::newRow("item number, batches of one") << "PartNo" << 1 << byPartNo;
        QTest::newRow("price, batches of four") << "Price" << 4 << byPrice;
        // Only the four column names are ever put into the query.
        QTest::newRow("unknown field sorts by code") << "Code; DROP TABLE ItemMaster" << 3 << byCode;
    }
    void fillSortsAndBatches()
    {
        QFETCH(QString, sortField);
        QFETCH(int, batch);
        QFETCH(QStringList, names);
        CategorySettings settings;
        settings.sortField = sortField;
        auto opened = ItemListFill::open(*m_db, m_category, settings, QImage(), Qt::white);
        QVERIFY2(opened, qPrintable(opened.error().description));
        ItemListFill &fill = opened.value();
        QCOMPARE(fill.count(), int(names.size()));
        QStringList read;
        std::vector<qint64> codes;
        // Each call returns at most batch entries, and an empty batch marks the end.
        for (;;) {
            const auto next = fill.nextBatch(batch);
            QVERIFY2(next, qPrintable(next.error().description));
            const std::vector<ListEntry> &entries = next.value();
            if (entries.empty())
                break;
            QVERIFY(int(entries.size()) <= batch);
            for (const ListEntry &e : entries) {
                read << e.text;
                QCOMPARE(e.key, MakeKey(NodeKind::Item, m_items.value(e.text)));
                QVERIFY(e.icon.isNull()); // no thumbnails stored
            }
        }
        QCOMPARE(read, names);
        for (const QString &name : names)
            codes.push_back(m_items.value(name));
        // keys() gives the item codes in the order the entries were listed.
        QCOMPARE(fill.keys(), codes);
        QVERIFY(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")));
    }

    void pagesFollowTheOrderAcrossPages_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<int>("pageSize");
        // Page size 100 is more than the ten rows, so the whole list fits in one page.
        for (const char *field : {"Code", "ItemName", "PartNo", "Price"})
            for (const int size : {1, 2, 3, 100})
                QTest::addRow("%s, pages of %d", field, size) << QString::fromLatin1(field) << size;
    }
    void pagesFollowTheOrderAcrossPages()
    {
        // Names and numbers that repeat (also in another case, the columns
        // ignore case) and that are missing: each page starts right after the
        // last row of the one before, nulls first, equal values by code.
        const struct {
            const char *name;
            const char *partNo;
            double price;
        } more[] = {{nullptr, "A-1", 4}, {"hoe", nullptr, 7}, {"Hoe", "a-1", 3}, {nullptr, nullptr, 7}, {"Apple", "B-2", 4}};
        for (const auto &m : more) {
            // addItem takes strings, so the Null names and part numbers are set by an UPDATE
            // afterwards.
            const int code = kv::test::addItem(*m_db, m_category, QStringLiteral("x"), m.price, QStringLiteral("x"));
            QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET ItemName = ?, PartNo = ? WHERE Code = ?"),
                                  {m.name ? QVariant(QString::fromLatin1(m.name)) : QVariant(),
                                   m.partNo ? QVariant(QString::fromLatin1(m.partNo)) : QVariant(), code}));
        }
        QFETCH(QString, sortField);
        QFETCH(int, pageSize);
        std::vector<qint64> expected;
        // The database's own order is the expected one, with Code breaking ties. sortField comes
        // from this test's fixed table.
        auto all = m_db->openRecordset(QStringLiteral("SELECT Code FROM ItemMaster WHERE CategoryCode = ? ORDER BY ")
                                           + sortField + QStringLiteral(", Code"),
                                       {m_category}, kv::db::RecordsetType::Snapshot);
        QVERIFY(all);
        for (all->moveFirst(); !all->eof(); all->moveNext())
            expected.push_back(all->value(0).toLongLong());
        // Five items from init plus five added here.
        QCOMPARE(int(expected.size()), 10);

        CategorySettings settings;
        settings.sortField = sortField;
        ItemListPages pages(m_category, settings);
        std::vector<qint64> read;
        QStringList texts;
        int calls = 0;
        while (!pages.atEnd()) {
            // Ten rows at one per page need at most eleven calls, so more calls than that means
            // the pages are not moving forward.
            QVERIFY(++calls <= 11);
            const auto page = pages.next(*m_db, pageSize);
            QVERIFY2(page, qPrintable(page.error().description));
            // Sorted by code or name, a page is read from the index, so it
            // holds at most what was asked for; other orders come whole.
            if (sortField == QLatin1String("Code") || sortField == QLatin1String("ItemName"))
                QVERIFY(int(page->size()) <= pageSize);
            for (const auto &row : page.value()) {
                read.push_back(row.code);
                QCOMPARE(row.textKnown, sortField != QLatin1String("Code"));
                texts << row.text;
            }
        }
        QCOMPARE(read, expected);
        if (sortField == QLatin1String("ItemName"))
            QCOMPARE(texts.mid(0, 4), (QStringList{QString(), QString(), QStringLiteral("Apple"), QStringLiteral("Fork")}));
        // Past the end, next still succeeds and returns an empty page.
        QVERIFY(pages.next(*m_db, pageSize)->empty());
        QVERIFY(pages.releaseQuery());
    }

    void readItemEntriesKeepsOrderAndSkipsDeleted()
    {
        // Hoe gets an image path and a 128 x 256 portrait thumbnail.
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET imagefile = ?, Thumb = ? WHERE Code = ?"),
                              {QStringLiteral("/pics/hoe.jpg"), jpegOf({128, 256}, Qt::blue), item("Hoe")}));
        QVERIFY(m_db->execute(QStringLiteral("DELETE FROM ItemMaster WHERE Code = ?"), {item("Rake")}));
        CategorySettings settings;
        settings.thumbSize = 32;
        settings.itemLabel = QStringLiteral("File Name");
        QImage noItem(8, 8, QImage::Format_RGB32);
        noItem.fill(Qt::green);
        // Rake has been deleted and Hoe's code plus 1000 is no item. Both are left out, and the
        // rest keep the order asked.
        const std::vector<qint64> codes{item("Hoe"), item("Rake"), item("Spade"),
                                        item("Hoe") + 1000};
        const auto entries = ReadItemEntries(*m_db, codes, settings, noItem, Qt::white);
        QVERIFY2(entries, qPrintable(entries.error().description));
        QCOMPARE(int(entries->size()), 2);
        QCOMPARE(entries->at(0).key, MakeKey(NodeKind::Item, item("Hoe")));
        QCOMPARE(entries->at(0).text, QStringLiteral("hoe.jpg"));
        QCOMPARE(entries->at(1).key, MakeKey(NodeKind::Item, item("Spade")));
        // Spade has no image file, so its File Name label is empty.
        QCOMPARE(entries->at(1).text, QString());
        // The portrait thumbnail is drawn 16 x 32 at the left; an item without one has no icon.
        const QImage icon = entries->at(0).icon;
        QCOMPARE(icon.size(), QSize(32, 32));
        // (8, 16) lies inside the drawn blue thumbnail and (24, 16) in the part filled with the
        // background. The blue is checked loosely because the thumbnail is stored as JPEG.
        QVERIFY(qBlue(icon.pixel(8, 16)) > 200 && qRed(icon.pixel(8, 16)) < 60);
        QCOMPARE(icon.pixelColor(24, 16), QColor(Qt::white));
        // The green no-item picture is not used as an icon for an item without a thumbnail.
        QVERIFY(entries->at(1).icon.isNull());
        // No codes gives an empty list, not an error.
        QVERIFY(ReadItemEntries(*m_db, {}, settings, noItem, Qt::white).value().empty());
    }

    // Thumbnails composed on several threads while the rows are still being
    // read: each lands on its own item, whatever order the codes come in and
    // however long each takes.
    void everyThumbnailLandsOnItsOwnItem()
    {
        const int count = 40;
        // Hues spread round the circle and three brightness levels keep neighbouring items'
        // colours apart.
        const auto colourOf = [](int i) { return QColor::fromHsv(i * 359 / count, 255, 80 + i % 3 * 80); };
        std::vector<qint64> codes;
        {
            // All forty rows are written in one transaction.
            kv::db::Transaction tx(*m_db);
            for (int i = 0; i < count; ++i) {
                const int code = kv::test::addItem(*m_db, m_category, QStringLiteral("Item %1").arg(i));
                // Large and small pictures, so they take unlike times.
                const QSize size = i % 4 == 0 ? QSize(1024, 768) : QSize(48, 64);
                QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ? WHERE Code = ?"),
                                      {i % 9 == 5 ? QVariant() : QVariant(jpegOf(size, colourOf(i))), code}));
                codes.push_back(code);
            }
            QVERIFY(tx.commit());
        }
        // Last first, every third one asked twice.
        std::vector<qint64> asked;
        for (int i = count - 1; i >= 0; --i) {
            asked.push_back(codes[size_t(i)]);
            // The 14 multiples of 3 from 0 to 39 are asked twice, giving 54 codes in all.
            if (i % 3 == 0)
                asked.push_back(codes[size_t(i)]);
        }
        CategorySettings settings;
        settings.thumbSize = 32;
        const auto entries = ReadItemEntries(*m_db, asked, settings, QImage(), Qt::white);
        QVERIFY2(entries, qPrintable(entries.error().description));
        // One entry per code asked, repeats included.
        QCOMPARE(entries->size(), asked.size());
        for (size_t e = 0; e < asked.size(); ++e) {
            // Position of the asked code among the inserted items.
            const int i = int(std::find(codes.begin(), codes.end(), asked[e]) - codes.begin());
            const ListEntry &entry = entries->at(e);
            QCOMPARE(entry.key, MakeKey(NodeKind::Item, int(asked[e])));
            QCOMPARE(entry.text, QStringLiteral("Item %1").arg(i));
            if (i % 9 == 5) {
                QVERIFY(entry.icon.isNull());
                continue;
            }
            // The colour drawn is nearer this item's than any other's.
            const QColor drawn = entry.icon.pixelColor(4, 4);
            const auto distance = [&drawn](const QColor &c) {
                return std::abs(drawn.red() - c.red()) + std::abs(drawn.green() - c.green())
                       + std::abs(drawn.blue() - c.blue());
            };
            // JPEG changes the colours, so the drawn pixel is matched to the nearest item colour
            // by summed RGB difference rather than compared exactly.
            int nearest = 0;
            for (int j = 1; j < count; ++j)
                if (distance(colourOf(j)) < distance(colourOf(nearest)))
                    nearest = j;
            QVERIFY2(nearest == i, qPrintable(QStringLiteral("item %1 shows the colour of item %2").arg(i).arg(nearest)));
        }
    }

    void readFailureIsAnError()
    {
        // A database without the item table: every read fails with the engine's reason.
        kv::db::Error error;
        // take hands back the created database, or fills error when creation failed.
        auto bare = kv::test::take(kv::db::Database::create(m_dir->filePath(QStringLiteral("bare.mdb")), QByteArray()),
                                   &error);
        QVERIFY2(bare, qPrintable(error.description));
        const auto entries = ReadItemEntries(*bare, {1, 2}, CategorySettings(), QImage(), Qt::white);
        QVERIFY(!entries);
        // The error carries the engine's message, which names the missing table in some letter
        // case.
        QVERIFY2(entries.error().description.contains(QStringLiteral("ITEMMASTER"), Qt::CaseInsensitive),
                 qPrintable(entries.error().description));
        ItemListPages pages(1, CategorySettings());
        const auto page = pages.next(*bare, 10);
        QVERIFY(!page);
        // After a failed page, atEnd is true, so a paging loop like the one above stops.
        QVERIFY(pages.atEnd());
        const auto fill = ItemListFill::open(*bare, 1, CategorySettings(), QImage(), Qt::white);
        QVERIFY(!fill);
        QVERIFY2(fill.error().description.contains(QStringLiteral("ITEMMASTER"), Qt::CaseInsensitive),
                 qPrintable(fill.error().description));
    }
};

QTEST_GUILESS_MAIN(TestItemEntries)
#include "tst_itementries.moc"
