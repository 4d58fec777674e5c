/*
 * Tests the reads of an item that feed the add-to-order dialog, each against a fresh keyed
 * database in a temporary folder. init makes that database with one catalogue, one category and
 * two items: a shirt stored with spaces round its name and with a part number, and a cap given
 * none. The private helpers write rows straight in SQL: addSet makes a SetMaster row and its
 * SetDetail choices, and link joins an item to a set in SetUsed. Each test then checks what
 * ReadItemOptionSets, ReadOrderDialogData, ReadOrderItem and ReadItemScheme give back, including
 * for a missing item and for dropped tables.
 */
#include "catalogue-db/order/OrderItemData.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using namespace kv::order;
using namespace Qt::StringLiterals;

// What the add-to-order dialog reads of an item: its order row, its scheme
// and its option sets with their choices.
class TestOrderItemData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void optionSetsInCodeOrderWithSortedChoices();
    void orderItemAndScheme_data();
    void orderItemAndScheme();
    void missingItemAndFailedReads();

private:
    int insert(const QString &sql, const QVariantList &params = {});
    int addSet(const QString &name, const QString &label, const QStringList &elements);
    void link(int item, int set);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    int m_category = 0;
    int m_shirt = 0;
    int m_cap = 0;
};

void TestOrderItemData::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    const int catalogue = test::addCatalog(*m_db, u"Clothes"_s);
    m_category = test::addCategory(*m_db, catalogue, u"Tops"_s);
    // The padded name " Shirt " is read back as "Shirt" in orderItemAndScheme, so the item read
    // trims it.
    m_shirt = test::addItem(*m_db, m_category, u" Shirt "_s, 20, u"SH-1"_s);
    m_cap = test::addItem(*m_db, m_category, u"Cap"_s, 8);
    QVERIFY(m_shirt > 0 && m_cap > 0);
}

void TestOrderItemData::cleanup()
{
    // The database goes first so it is closed before the folder holding its file is removed.
    m_db.reset();
    m_dir.reset();
}

int TestOrderItemData::insert(const QString &sql, const QVariantList &params)
{
    // Gives the new row's id, or 0 when the statement fails; callers check for a value above 0.
    return m_db->execute(sql, params) ? int(m_db->lastInsertRowId()) : 0;
}

int TestOrderItemData::addSet(const QString &name, const QString &label, const QStringList &elements)
{
    // The set's code is its SetMaster row id, and each element becomes one SetDetail row under
    // that code; an empty list leaves a set with no choices.
    const int code = insert(u"INSERT INTO SetMaster (SetName, SetLabel) VALUES (?, ?)"_s, {name, label});
    for (const QString &element : elements)
        insert(u"INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"_s, {code, element});
    return code;
}

void TestOrderItemData::link(int item, int set)
{
    QVERIFY(m_db->execute(u"INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"_s, {item, set}));
}

void TestOrderItemData::optionSetsInCodeOrderWithSortedChoices()
{
    const int size = addSet(u"Size"_s, u" Size "_s, {u"S"_s, u"M"_s, u"L"_s});
    const int colour = addSet(u"Colour"_s, u"Colour"_s, {u"red"_s, u" Blue"_s, u"Green"_s});
    const int empty = addSet(u"Fit"_s, u"Fit"_s, {});
    const int other = addSet(u"Brim"_s, u"Brim"_s, {u"Wide"_s});
    // Codes rise in the order the sets are made, which the expected result relies on: sets come
    // back in code order, not in link order.
    QVERIFY(size > 0 && colour > size && empty > colour && other > empty);
    // Linked out of code order, one set twice, one set without choices; the
    // cap's set is not the shirt's.
    link(m_shirt, colour);
    link(m_shirt, empty);
    link(m_shirt, size);
    link(m_shirt, colour);
    link(m_cap, other);

    const auto sets = ReadItemOptionSets(*m_db, m_shirt);
    QVERIFY2(sets, qPrintable(sets.error().description));
    // Colour, linked twice, appears once; Fit, with no choices, is left out; the label " Size "
    // and the choice " Blue" come back trimmed, and the choices are sorted.
    const std::vector<ItemOptionSet> expected{
        {size, u"Size"_s, u"Size"_s, {u"L"_s, u"M"_s, u"S"_s}},
        {colour, u"Colour"_s, u"Colour"_s, {u"Blue"_s, u"Green"_s, u"red"_s}},
    };
    QCOMPARE(sets.value(), expected);

    const auto capSets = ReadItemOptionSets(*m_db, m_cap);
    QVERIFY(capSets);
    QCOMPARE(capSets.value(), (std::vector<ItemOptionSet>{{other, u"Brim"_s, u"Brim"_s, {u"Wide"_s}}}));

    // An item with no links reads as success with an empty list, not as an error.
    const int plain = test::addItem(*m_db, m_category, u"Plain"_s, 1);
    const auto none = ReadItemOptionSets(*m_db, plain);
    QVERIFY(none);
    QVERIFY(none->empty());
}

void TestOrderItemData::orderItemAndScheme_data()
{
    // A string row stands for the scheme the test makes itself, whose code is known only once it
    // is inserted.
    QTest::addColumn<QVariant>("discountCode"); // "scheme": the scheme made below; a number: as stored
    QTest::addColumn<bool>("hasScheme");

    QTest::newRow("no scheme") << QVariant(0) << false;
    QTest::newRow("the item's scheme") << QVariant(u"scheme"_s) << true;
    QTest::newRow("a code naming no scheme") << QVariant(999) << false;
}

void TestOrderItemData::orderItemAndScheme()
{
    QFETCH(QVariant, discountCode);
    QFETCH(bool, hasScheme);
    // The ladder's second step runs to "+" with 10, which the checks on step 1 below expect.
    const int scheme = insert(u"INSERT INTO DiscountMaster (DiscountName, DiscountLabel, DisplayAsPrice, To0, To1, "
                              "Disc0, Disc1) VALUES ('Bulk', 'Buy more', 0, '10', '+', 5, 10)"_s);
    QVERIFY(scheme > 0);
    const int code = discountCode.typeId() == QMetaType::QString ? scheme : discountCode.toInt();
    QVERIFY(test::setFieldOf(*m_db, u"ItemMaster"_s, u"Discount"_s, code, m_shirt));
    const int sizes = addSet(u"Size"_s, u"Size"_s, {u"M"_s, u"L"_s});
    link(m_shirt, sizes);

    const auto data = ReadOrderDialogData(*m_db, m_shirt);
    QVERIFY2(data, qPrintable(data.error().description));
    QVERIFY(data->has_value());
    const OrderDialogData &d = *data.value();
    // The item keeps its stored discount code even when no scheme has it, as in the 999 row.
    QCOMPARE(d.item, (OrderItem{m_shirt, u"Shirt"_s, u"SH-1"_s, 20.0, code}));
    // A code of 0, or one naming no scheme, gives no scheme rather than an error.
    QCOMPARE(d.scheme.has_value(), hasScheme);
    if (hasScheme) {
        QCOMPARE(d.scheme->label, u"Buy more"_s);
        QCOMPARE(d.scheme->ladder.to[1], u"+"_s);
        QCOMPARE(d.scheme->ladder.value[1], std::optional<double>(10.0));
    }
    QCOMPARE(d.sets.size(), std::size_t(1));
    // The choices, stored as M then L, come back sorted.
    QCOMPARE(d.sets[0].elements, (QStringList{u"L"_s, u"M"_s}));

    // The cap has a Null part number and no scheme.
    QVERIFY(test::setFieldOf(*m_db, u"ItemMaster"_s, u"PartNo"_s, QVariant(), m_cap));
    const auto cap = ReadOrderItem(*m_db, m_cap);
    QVERIFY(cap && cap->has_value());
    // A Null part number reads as a null QString.
    QCOMPARE(*cap.value(), (OrderItem{m_cap, u"Cap"_s, QString(), 8.0, 0}));
    const auto capScheme = ReadItemScheme(*m_db, *cap.value());
    QVERIFY(capScheme);
    QVERIFY(!capScheme->has_value());
}

void TestOrderItemData::missingItemAndFailedReads()
{
    // An id past the last item reads as success holding no item.
    const auto gone = ReadOrderDialogData(*m_db, m_cap + 100);
    QVERIFY(gone);
    QVERIFY(!gone->has_value());
    const auto goneItem = ReadOrderItem(*m_db, m_cap + 100);
    QVERIFY(goneItem);
    QVERIFY(!goneItem->has_value());

    // Without the tables every read is an error, never "no item" or "no sets".
    QVERIFY(m_db->execute(u"DROP TABLE SetUsed"_s));
    QVERIFY(!ReadItemOptionSets(*m_db, m_shirt));
    QVERIFY(!ReadOrderDialogData(*m_db, m_shirt));
    QVERIFY(m_db->execute(u"DROP TABLE ItemMaster"_s));
    const auto failed = ReadOrderItem(*m_db, m_shirt);
    QVERIFY(!failed);
    QVERIFY(failed.error().number != 0);
}

QTEST_GUILESS_MAIN(TestOrderItemData)
#include "tst_orderitemdata.moc"
