/*
 * Tests the reads that OrderData offers: option sets and their elements, an item's set links,
 * discount schemes with their ladders, and an item's shipping and discount scheme. init gives each
 * test a fresh keyed database with one catalogue, one category and two items, Lamp and Spade. Each
 * test writes rows with plain SQL through insert and compares what the read functions return,
 * using lines to turn the records into one comparable list. A missing row reads as an empty list
 * or an empty optional, and a file without the tables makes every read fail with an error.
 */
#include "catalogue-db/OrderData.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"
#include "platform/testsupport/Results.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

using namespace kv;
using namespace kv::catalogue;

namespace {

// The rows of a table as "a|b|c" lines, for one comparison per list.
template <typename T, typename F>
QStringList lines(const std::vector<T> &rows, F line)
{
    QStringList out;
    for (const T &row : rows)
        out << line(row);
    return out;
}

} // namespace

// What every program reads of option sets, an item's set links, discount
// schemes and an item's shipping and scheme.
class TestOrderData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setsAndElementsInCreationOrderTrimmed();
    void itemLinksInOrderWithoutGoneSets();
    void schemesWithLabelAndLadder();
    void orderInformation_data();
    void orderInformation();
    void failedReadsAreErrors();

private:
    // Returns the new row's id, or 0 when the statement fails, so callers can check the result
    // with "> 0".
    int insert(const QString &sql, const QVariantList &params = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    int m_lamp = 0;
    int m_spade = 0;
};

void TestOrderData::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    const int catalogue = test::addCatalog(*m_db, QStringLiteral("Home"));
    const int category = test::addCategory(*m_db, catalogue, QStringLiteral("Lights"));
    m_lamp = test::addItem(*m_db, category, QStringLiteral("Lamp"), 20);
    m_spade = test::addItem(*m_db, category, QStringLiteral("Spade"), 30);
    QVERIFY(m_lamp > 0 && m_spade > 0);
}

void TestOrderData::cleanup()
{
    // The database is released before the temporary directory that holds its file is deleted.
    m_db.reset();
    m_dir.reset();
}

int TestOrderData::insert(const QString &sql, const QVariantList &params)
{
    return m_db->execute(sql, params) ? int(m_db->lastInsertRowId()) : 0;
}

void TestOrderData::setsAndElementsInCreationOrderTrimmed()
{
    // The padded name and label read back trimmed as "Size" and "Pick a size".
    const int size = insert(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES (' Size ', ' Pick a size ')"));
    // The doubled quote is the SQL escape for one quote, and the NULL label reads as an empty
    // string.
    const int colour = insert(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES ('Colour''s', NULL)"));
    QVERIFY(size > 0 && colour > size);
    // The elements alternate between the two sets, so each set's list must keep its own order of
    // insertion.
    for (const auto &[set, text] : {std::pair{colour, " Red "}, std::pair{size, "Large"}, std::pair{colour, "Blue"},
                                    std::pair{size, " Small"}})
        QVERIFY(insert(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"),
                       {set, QString::fromLatin1(text)}));

    const auto sets = ListOptionSets(*m_db);
    QVERIFY2(sets, qPrintable(sets.error().description));
    QCOMPARE(lines(sets.value(), [](const OptionSet &s) { return QStringLiteral("%1|%2|%3").arg(s.code).arg(s.name, s.label); }),
             (QStringList{QStringLiteral("%1|Size|Pick a size").arg(size), QStringLiteral("%1|Colour's|").arg(colour)}));

    const auto sizes = ListSetElements(*m_db, size);
    const auto colours = ListSetElements(*m_db, colour);
    QVERIFY(sizes && colours);
    const auto texts = [](const SetElement &e) { return e.text; };
    QCOMPARE(lines(sizes.value(), texts), (QStringList{QStringLiteral("Large"), QStringLiteral("Small")}));
    QCOMPARE(lines(colours.value(), texts), (QStringList{QStringLiteral("Red"), QStringLiteral("Blue")}));
    // The ids name the rows: in order and distinct across sets.
    QVERIFY(sizes->at(0).id < sizes->at(1).id);
    // Ids follow insertion across all sets: Red, then Large, then Blue.
    QVERIFY(colours->at(0).id < sizes->at(0).id && sizes->at(0).id < colours->at(1).id);
    // An unknown set gives an empty list, not an error.
    QVERIFY(ListSetElements(*m_db, colour + 100)->empty());
}

void TestOrderData::itemLinksInOrderWithoutGoneSets()
{
    const int size = insert(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES ('Size ', 'Size')"));
    const int colour = insert(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES ('Colour', 'Colour')"));
    QVERIFY(size > 0 && colour > 0);
    // Linked twice to one set; a link to a set that is not there.
    for (const auto &[item, set] : {std::pair{m_lamp, size}, std::pair{m_spade, size}, std::pair{m_lamp, colour + 100},
                                    std::pair{m_lamp, colour}, std::pair{m_lamp, size}})
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {item, set}));

    const auto links = ItemSetLinks(*m_db, m_lamp);
    QVERIFY2(links, qPrintable(links.error().description));
    // Links keep their insertion order and the duplicate; the link to the missing set is dropped.
    QCOMPARE(lines(links.value(), [](const ItemSetLink &l) { return QStringLiteral("%1|%2").arg(l.setCode).arg(l.setName); }),
             (QStringList{QStringLiteral("%1|Size").arg(size), QStringLiteral("%1|Colour").arg(colour),
                          QStringLiteral("%1|Size").arg(size)}));
    QCOMPARE(ItemSetLinks(*m_db, m_spade)->size(), std::size_t(1));
    QVERIFY(ItemSetLinks(*m_db, m_spade + 100)->empty());
}

void TestOrderData::schemesWithLabelAndLadder()
{
    // A scheme as it is created (bounds and values Null), and one saved as
    // prices with two steps.
    const int fresh = insert(QStringLiteral("INSERT INTO DiscountMaster (DiscountName, DiscountLabel, Disc0, Disc1, "
                                            "Disc2, Disc3, Disc4) VALUES (' Bulk ', ' Buy more ', NULL, NULL, NULL, "
                                            "NULL, NULL)"));
    // DisplayAsPrice is stored as -1, and the bounds are stored as text while the discount values
    // are numbers.
    const int saved = insert(QStringLiteral("INSERT INTO DiscountMaster (DiscountName, DiscountLabel, DisplayAsPrice, "
                                            "To0, To1, To2, To3, To4, Disc0, Disc1, Disc2, Disc3, Disc4) VALUES "
                                            "('Trade', NULL, -1, '10', '+', '0', '0', '0', 12.5, 11, 0, 0, 0)"));
    QVERIFY(fresh > 0 && saved > fresh);

    const auto list = ListDiscountSchemes(*m_db);
    QVERIFY2(list, qPrintable(list.error().description));
    QCOMPARE(lines(list.value(), [](const DiscountSchemeName &s) { return QStringLiteral("%1|%2").arg(s.code).arg(s.name); }),
             (QStringList{QStringLiteral("%1|Bulk").arg(fresh), QStringLiteral("%1|Trade").arg(saved)}));

    const auto first = ReadDiscountScheme(*m_db, fresh);
    QVERIFY(first && first->has_value());
    QCOMPARE(first.value()->code, fresh);
    QCOMPARE(first.value()->name, QStringLiteral("Bulk"));
    QCOMPARE(first.value()->label, QStringLiteral("Buy more"));
    QCOMPARE(first.value()->displayAsPrice, false);
    // A scheme whose bounds and values are all Null reads as a default ladder.
    QCOMPARE(first.value()->ladder, discount::StoredLadder{});

    const auto second = ReadDiscountScheme(*m_db, saved);
    QVERIFY(second && second->has_value());
    // A NULL label reads as an empty string, and -1 reads as true.
    QCOMPARE(second.value()->label, QString());
    QCOMPARE(second.value()->displayAsPrice, true);
    discount::StoredLadder expected;
    expected.to = {QStringLiteral("10"), QStringLiteral("+"), QStringLiteral("0"), QStringLiteral("0"),
                   QStringLiteral("0")};
    expected.value = {12.5, 11.0, 0.0, 0.0, 0.0};
    QCOMPARE(second.value()->ladder, expected);

    const auto gone = ReadDiscountScheme(*m_db, saved + 100);
    QVERIFY(gone);
    // A scheme that does not exist is a successful read with no value, not an error.
    QVERIFY(!gone->has_value());
}

void TestOrderData::orderInformation_data()
{
    QTest::addColumn<QVariant>("shipping");
    QTest::addColumn<int>("discount");
    QTest::addColumn<QString>("shippingText");

    // A Null shipping reads as an empty box.
    QTest::newRow("null shipping reads as an empty box") << QVariant() << 0 << QString();
    QTest::newRow("zero") << QVariant(0.0) << 3 << QStringLiteral("0");
    QTest::newRow("a decimal number") << QVariant(2.5) << 7 << QStringLiteral("2.5");
    // Small values are written as plain decimals, not in exponent form.
    QTest::newRow("no exponent") << QVariant(0.0001) << 0 << QStringLiteral("0.0001");
}

void TestOrderData::orderInformation()
{
    QFETCH(QVariant, shipping);
    QFETCH(int, discount);
    QFETCH(QString, shippingText);
    QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET Shipping = ?, Discount = ? WHERE Code = ?"),
                          {shipping, discount, m_lamp}));
    const auto info = ReadOrderInformation(*m_db, m_lamp);
    QVERIFY2(info, qPrintable(info.error().description));
    QVERIFY(info->has_value());
    QCOMPARE(info.value()->shippingText, shippingText);
    QCOMPARE(info.value()->discountCode, discount);
    // The other item keeps its own; an item that is not there reads as nothing.
    QCOMPARE(ReadOrderInformation(*m_db, m_spade).value()->discountCode, 0);
    const auto gone = ReadOrderInformation(*m_db, m_spade + 100);
    QVERIFY(gone);
    QVERIFY(!gone->has_value());
}

void TestOrderData::failedReadsAreErrors()
{
    // A database without the tables: every read fails, and that is an error,
    // never an empty list or a row that is not there.
    Error error;
    // A newly created file with no tables, so each read below fails.
    auto bare = test::take(db::Database::create(m_dir->filePath(QStringLiteral("bare.mdb")), QByteArray()), &error);
    QVERIFY2(bare, qPrintable(error.description));
    // Each error names a table the read needs.
    const std::pair<Error, QRegularExpression> errors[] = {
        {ListOptionSets(*bare).error(), QRegularExpression(QStringLiteral("SetMaster"))},
        {ListSetElements(*bare, 1).error(), QRegularExpression(QStringLiteral("SetDetail"))},
        {ItemSetLinks(*bare, 1).error(), QRegularExpression(QStringLiteral("SetUsed|SetMaster"))},
        {ListDiscountSchemes(*bare).error(), QRegularExpression(QStringLiteral("DiscountMaster"))},
        {ReadDiscountScheme(*bare, 1).error(), QRegularExpression(QStringLiteral("DiscountMaster"))},
        {ReadOrderInformation(*bare, 1).error(), QRegularExpression(QStringLiteral("ItemMaster"))}};
    for (const auto &[e, table] : errors) {
        QVERIFY(e);
        QVERIFY2(table.match(e.description).hasMatch(), qPrintable(e.description));
    }
}

QTEST_GUILESS_MAIN(TestOrderData)
#include "tst_orderdata.moc"
