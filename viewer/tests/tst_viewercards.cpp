// What the item cards show, read from a catalogue file: the rows of a batch,
// the pictures taken out of rows through fixed-name files, and a long
// category through the shared item list model, whose thumbnails are decoded
// only for the rows asked for and kept in a bounded cache.

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "viewer/logic/ItemCards.h"
#include "viewer/logic/StoredPictures.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::viewer;

class TestViewerCards : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = kv::test::openKeyed(kv::test::makeTemplate(m_dir->path()));
        QVERIFY(m_db);
        m_category = kv::test::addCategory(*m_db, kv::test::addCatalog(*m_db, QStringLiteral("Garden")),
                                           QStringLiteral("Tools"));
        m_temp = m_dir->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_temp));
    }
    void cleanup()
    {
        // Nothing the viewer took out of a row is left behind.
        QCOMPARE(QDir(m_temp).entryList(QDir::Files), QStringList());
        m_db.reset();
        m_dir.reset();
    }

    void cardRows_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<double>("price");
        QTest::addColumn<QByteArray>("thumb");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownPrice");
        QTest::addColumn<QSize>("picture"); // invalid: no picture
        const QByteArray jpeg = kv::test::jpegOf({256, 192}, Qt::darkGreen);
        QTest::newRow("a large card") << QVariant(QStringLiteral("Spade")) << 5.0 << jpeg << 200 << "Spade"
                                      << "Rs 5.00" << QSize(200, 150);
        QTest::newRow("a small card") << QVariant(QStringLiteral("Spade")) << 1.005 << jpeg << 100 << "Spade"
                                      << "Rs 1.01" << QSize(100, 75);
        QTest::newRow("a Null name and no thumbnail") << QVariant() << 0.0 << QByteArray() << 200 << ""
                                                      << "Rs 0.00" << QSize();
        QTest::newRow("a thumbnail that is no picture") << QVariant(QStringLiteral("Rake")) << 2.0
                                                        << QByteArray("not a picture at all") << 200 << "Rake"
                                                        << "Rs 2.00" << QSize();
        QTest::newRow("a thumbnail claiming a huge picture")
            << QVariant(QStringLiteral("Hoe")) << 2.0 << kv::test::jpegOf({8193, 8}, Qt::red) << 200 << "Hoe"
            << "Rs 2.00" << QSize();
        // Markup in a name is text: the card shows it as it stands.
        QTest::newRow("a name with markup") << QVariant(QStringLiteral("<b>Fork</b> & 'tine'")) << 3.0 << jpeg << 200
                                            << "<b>Fork</b> & 'tine'" << "Rs 3.00" << QSize(200, 150);
    }
    void cardRows()
    {
        QFETCH(QVariant, name);
        QFETCH(double, price);
        QFETCH(QByteArray, thumb);
        QFETCH(int, side);
        QFETCH(QString, shownName);
        QFETCH(QString, shownPrice);
        QFETCH(QSize, picture);
        const int item = kv::test::addItem(*m_db, m_category, QStringLiteral("x"), price, QStringLiteral("P-7"));
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET ItemName = ?, Thumb = ? WHERE Code = ?"),
                              {name, thumb.isNull() ? QVariant() : QVariant(thumb), item}));
        auto rows = ReadCardRows(*m_db, {item, 99999}, side, QStringLiteral("Rs"));
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1); // the item that is not there is left out
        const CardRow row = rows->value(item);
        QCOMPARE(row.name, shownName);
        QCOMPARE(row.partNo, QStringLiteral("P-7"));
        QCOMPARE(row.price, shownPrice);
        QCOMPARE(row.picture.isNull() ? QSize() : row.picture.size(), picture);
    }

    // A stored picture goes through a file of the program's own name in the
    // private folder; an empty field writes none.
    void storedPictures()
    {
        const QByteArray logo = kv::test::jpegOf({30, 20}, Qt::blue);
        const QString badFile = m_dir->filePath(QStringLiteral("bad.jpg"));
        {
            QFile bad(badFile);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("no picture");
        }
        const int stored = kv::test::addCatalog(*m_db, QStringLiteral("Stored"));
        const int filed = kv::test::addCatalog(*m_db, QStringLiteral("Filed"));
        const int empty = kv::test::addCatalog(*m_db, QStringLiteral("Empty"));
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET logoimage = '[Database Image]', Logo = ? WHERE Code = ?"),
                              {logo, stored}));
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET logoimage = ? WHERE Code = ?"),
                              {QString(QStringLiteral("  ") + badFile), filed}));
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET logoimage = '[Database Image]' WHERE Code = ?"),
                              {empty}));
        auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM CatalogMaster ORDER BY Code"));
        QVERIFY(rs);

        QVERIFY(rs->findFirst(QStringLiteral("Code = ?"), {stored}));
        auto file = ExtractFieldToFile(*rs, QStringLiteral("Logo"), m_temp, QStringLiteral("ItemViewTemp.jpg"));
        QVERIFY(file && file.value());
        QCOMPARE(*file.value(), QDir(m_temp).filePath(QStringLiteral("ItemViewTemp.jpg")));
        QFile written(*file.value());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), logo);
        written.remove();
        auto picture = RowPicture(*rs, QStringLiteral("logoimage"), QStringLiteral("Logo"), m_temp,
                                  QStringLiteral("ItemViewTemp.jpg"), false);
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(30, 20));
        auto boxed = ExtractFieldPicture(*rs, QStringLiteral("Logo"), m_temp);
        QVERIFY(boxed);
        QCOMPARE(boxed->size(), QSize(30, 20));

        QVERIFY(rs->findFirst(QStringLiteral("Code = ?"), {empty}));
        auto none = ExtractFieldToFile(*rs, QStringLiteral("Logo"), m_temp, QStringLiteral("ItemViewTemp.jpg"));
        QVERIFY(none);
        QVERIFY(!none.value());
        auto cleared = ExtractFieldPicture(*rs, QStringLiteral("Logo"), m_temp);
        QVERIFY(cleared && cleared->isNull());

        // A path with blanks around it: the category's logo is trimmed, the
        // catalogue's is taken as it stands; a file that is no picture shows none.
        QVERIFY(rs->findFirst(QStringLiteral("Code = ?"), {filed}));
        for (bool trim : {false, true}) {
            auto shown = RowPicture(*rs, QStringLiteral("logoimage"), QStringLiteral("Logo"), m_temp,
                                    QStringLiteral("ItemViewTemp.jpg"), trim);
            QVERIFY(shown);
            QVERIFY(shown->isNull());
        }
        QVERIFY(!ExtractFieldToFile(*rs, QStringLiteral("NoSuchField"), m_temp));
    }

    // A long category: the first page listed at once, the rest as asked; the
    // thumbnails of the rows asked for decoded once each, and no more kept
    // than the cache holds.
    void longCategory()
    {
        constexpr int count = 1300;
        const QByteArray thumb = kv::test::jpegOf({64, 48}, Qt::darkCyan);
        {
            db::Transaction tx(*m_db);
            for (int i = 0; i < count; ++i)
                QVERIFY(m_db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, PartNo, Price, Thumb) "
                                                     "VALUES (?, ?, ?, ?, ?)"),
                                      {m_category, QStringLiteral("Item %1").arg(i), QStringLiteral("N%1").arg(i),
                                       i * 0.5, i == 3 ? QVariant() : QVariant(thumb)}));
            QVERIFY(tx.commit());
        }
        auto counted = CategoryItemCount(*m_db, m_category);
        QVERIFY(counted);
        QCOMPARE(counted.value(), qint64(count));

        ViewerState s;
        s.gDB = std::move(m_db);
        itemlist::ItemListModel model;
        QVERIFY(FillCardModel(model, s, m_category, 100));
        QCOMPARE(model.rowCount(), itemlist::ItemListModel::pageSize());
        // Nothing decoded before a row is asked for.
        QCOMPARE(model.composedCount(), 0);
        const QModelIndex first = model.index(0);
        QCOMPARE(first.data(Qt::DisplayRole).toString(), QStringLiteral("Item 0"));
        const CardDetails details = DetailsOf(first.data(itemlist::ItemListModel::kDetailsRole).toList());
        QCOMPARE(details.partNo, QStringLiteral("N0"));
        QCOMPARE(details.price, QStringLiteral("Rs 0.00"));
        QVERIFY(model.composedCount() <= kCardNeighbourhood);
        QVERIFY(qvariant_cast<QIcon>(model.index(3).data(Qt::DecorationRole)).isNull());
        QVERIFY(!qvariant_cast<QIcon>(model.index(4).data(Qt::DecorationRole)).isNull());

        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), count);
        for (int row = 0; row < count; ++row)
            QCOMPARE(model.index(row).data(Qt::DisplayRole).toString(), QStringLiteral("Item %1").arg(row));
        QCOMPARE(DetailsOf(model.index(count - 1).data(itemlist::ItemListModel::kDetailsRole).toList()).price,
                 QStringLiteral("Rs 649.50"));
        // Read forward, each picture once; the one without a thumbnail none.
        QCOMPARE(model.composedCount(), count - 1);
        QVERIFY(model.cachedCount() <= kCardCacheRows);
        m_db = std::move(s.gDB);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    int m_category = 0;
    QString m_temp;
};

QTEST_MAIN(TestViewerCards)
#include "tst_viewercards.moc"
