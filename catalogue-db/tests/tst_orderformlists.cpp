/*
 * Checks the order-form list helpers, each test on a freshly keyed template database in its own
 * temporary folder. The tests read one catalogue's caption rows and choice rows, map a design text
 * to its caption, clamp a remembered list position and tidy a percentage box. Database tests add
 * catalogues with the fixtures, change rows with plain SQL and compare what the readers return.
 * The pure helpers are checked row by row from data tables.
 */
#include "catalogue-db/OrderFormLists.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::catalogue;

// What the viewer, the web generator and the builder read of a catalogue's
// order-form captions and choices, and the order form's small rules.
class TestOrderFormLists : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test starts with a new template in a new folder; a
    // failed QVERIFY here fails the test about to run.
    void init();
    void cleanup();

    void labelsComeInStoredOrderForOneCatalogue_data();
    void labelsComeInStoredOrderForOneCatalogue();
    void choicesKeepQuotesAndStayWithTheirCatalogueAndTable();
    void captionLookup_data();
    void captionLookup();
    void positionInList_data();
    void positionInList();
    void percentageBox_data();
    void percentageBox();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
};

void TestOrderFormLists::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
}

void TestOrderFormLists::cleanup()
{
    // The database is closed before its folder is removed, so the file is no longer open when the
    // folder goes.
    m_db.reset();
    m_dir.reset();
}

void TestOrderFormLists::labelsComeInStoredOrderForOneCatalogue_data()
{
    // Each row names a label table and the default names expected first and last in its stored
    // order.
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The order table is expected to hold 24 rows per catalogue and the web table 27, as checked
    // below.
    QTest::newRow("order form") << int(LabelTable::Order) << "Sold To" << "Terms";
    QTest::newRow("web order page") << int(LabelTable::Web) << "Name" << "Terms";
}

void TestOrderFormLists::labelsComeInStoredOrderForOneCatalogue()
{
    QFETCH(int, table);
    QFETCH(QString, first);
    QFETCH(QString, last);
    // Garden is added before Kitchen, but Kitchen's labels are added first, so Kitchen's rows get
    // the lower ids; the reader must still return only Garden's rows, in id order.
    const int garden = test::addCatalog(*m_db, QStringLiteral("Garden"));
    const int kitchen = test::addCatalog(*m_db, QStringLiteral("Kitchen"));
    QVERIFY(test::addOrderLabels(*m_db, kitchen));
    QVERIFY(test::addOrderLabels(*m_db, garden));
    // A renamed caption keeps its place and its design text.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE %1 SET LabelName = 'Bill To' WHERE CatalogCode = ? AND "
                                         "DefaultName = ?")
                              .arg(tableName(LabelTable(table))),
                          {garden, first}));

    // The result converts to false on a failed read and is dereferenced only after that check.
    const auto labels = ReadOrderLabels(*m_db, LabelTable(table), garden);
    QVERIFY(labels);
    QCOMPARE(labels->size(), size_t(table == int(LabelTable::Order) ? 24 : 27));
    // The first row is the one just renamed: LabelName is now Bill To, while DefaultName still
    // holds the row's design text.
    QCOMPARE(labels->front().labelName, QStringLiteral("Bill To"));
    QCOMPARE(labels->front().defaultName, first);
    QCOMPARE(labels->back().defaultName, last);
    // Ids strictly increase along the list, which is the stored order the reader must keep.
    for (size_t i = 1; i < labels->size(); ++i)
        QVERIFY(labels->at(i - 1).id < labels->at(i).id);
    const auto kitchenLabels = ReadOrderLabels(*m_db, LabelTable(table), kitchen);
    QVERIFY(kitchenLabels);
    // Kitchen's first label was not renamed, so its LabelName still equals its default name; the
    // UPDATE touched only Garden.
    QCOMPARE(kitchenLabels->front().labelName, first);
    // With positive codes this sum is larger than either, so it names no catalogue; such a code
    // gives a successful, empty read rather than an error.
    const auto none = ReadOrderLabels(*m_db, LabelTable(table), kitchen + garden + 1);
    QVERIFY(none);
    QVERIFY(none->empty());
}

void TestOrderFormLists::choicesKeepQuotesAndStayWithTheirCatalogueAndTable()
{
    const int garden = test::addCatalog(*m_db, QStringLiteral("Garden"));
    const int kitchen = test::addCatalog(*m_db, QStringLiteral("Kitchen"));
    // A name holding both kinds of quote checks that choice text comes back unchanged.
    const QString quoted = QStringLiteral("Bob's \"Express\"");
    // Garden's quoted ship choice is inserted before its Post row, with Kitchen's ship row and
    // Garden's payment row in between.
    for (const auto &[catalog, table, name] :
         {std::tuple{garden, QStringLiteral("ShipChoices"), quoted}, std::tuple{kitchen, QStringLiteral("ShipChoices"), QStringLiteral("Post")},
          std::tuple{garden, QStringLiteral("PaymentChoices"), QStringLiteral("Cash")},
          std::tuple{garden, QStringLiteral("ShipChoices"), QStringLiteral("Post")}})
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO %1 (CatalogCode, Name) VALUES (?, ?)").arg(table),
                              {catalog, name}));

    const auto ships = ReadOrderChoices(*m_db, ChoiceTable::Ship, garden);
    QVERIFY(ships);
    // Only Garden's two ship rows come back, in insertion order; Kitchen's Post and Garden's Cash
    // are left out.
    QCOMPARE(ships->size(), size_t(2));
    QCOMPARE(ships->at(0).name, quoted);
    QCOMPARE(ships->at(1).name, QStringLiteral("Post"));
    const auto payments = ReadOrderChoices(*m_db, ChoiceTable::Payment, garden);
    QVERIFY(payments);
    QCOMPARE(payments->size(), size_t(1));
    QCOMPARE(payments->at(0).name, QStringLiteral("Cash"));
    const auto kitchenPayments = ReadOrderChoices(*m_db, ChoiceTable::Payment, kitchen);
    QVERIFY(kitchenPayments);
    // Kitchen has a ship choice but no payment choice, so its payment read is empty.
    QVERIFY(kitchenPayments->empty());
}

void TestOrderFormLists::captionLookup_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("caption");
    QTest::newRow("renamed") << "Ship To:" << "Deliver To:";
    QTest::newRow("letter case ignored") << "SHIP TO:" << "Deliver To:";
    // Other Discount is the design text of rows 2 and 3; the caption of the first match, Rebate,
    // is expected.
    QTest::newRow("first of two rows") << "Other Discount" << "Rebate";
    // A matching row with an empty caption gives the empty caption, not the design text.
    QTest::newRow("empty caption stays empty") << "Notes:" << "";
    // When no row has this design text, the design text itself is returned.
    QTest::newRow("no row keeps the design text") << "Fax:" << "Fax:";
}

void TestOrderFormLists::captionLookup()
{
    QFETCH(QString, design);
    QFETCH(QString, caption);
    // Each OrderLabel is given as id, caption (labelName), then design text (defaultName).
    const std::vector<OrderLabel> labels = {
        {1, QStringLiteral("Deliver To:"), QStringLiteral("Ship To:")},
        {2, QStringLiteral("Rebate"), QStringLiteral("Other Discount")},
        {3, QStringLiteral("Discount"), QStringLiteral("Other Discount")},
        {4, QString(), QStringLiteral("Notes:")},
    };
    QCOMPARE(CaptionFor(labels, design), caption);
}

void TestOrderFormLists::positionInList_data()
{
    QTest::addColumn<int>("remembered");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::newRow("first opening") << 0 << 24 << 0;
    QTest::newRow("inside the list") << 4 << 24 << 4;
    QTest::newRow("last entry") << 23 << 24 << 23;
    // A remembered index past the end falls back to the last entry: 23 in a list of 5 gives 4.
    QTest::newRow("past the end of a shorter list") << 23 << 5 << 4;
    QTest::newRow("after the last entry was deleted") << 2 << 2 << 1;
    // With no entries there is nothing to select, so -1 is expected.
    QTest::newRow("empty list") << 3 << 0 << -1;
    // A negative index is raised to the first entry.
    QTest::newRow("negative") << -1 << 3 << 0;
}

void TestOrderFormLists::positionInList()
{
    QFETCH(int, remembered);
    QFETCH(int, count);
    QFETCH(int, selected);
    QCOMPARE(PositionInList(remembered, count), selected);
}

void TestOrderFormLists::percentageBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Non-empty text is clamped to 0 through 100 and shown with two decimals.
    QTest::newRow("above 100") << "150" << "100.00";
    QTest::newRow("whole number") << "5" << "5.00";
    QTest::newRow("100") << "100" << "100.00";
    QTest::newRow("below 0") << "-3" << "0.00";
    QTest::newRow("half a cent rounds up") << "12.345" << "12.35";
    // Only the leading number 7.5 is read; everything from the second point on is ignored.
    QTest::newRow("leading number only") << "7.5.1" << "7.50";
    QTest::newRow("point alone") << "." << "0.00";
    // Empty input stays empty instead of showing 0.00 as a lone point does.
    QTest::newRow("empty stays empty") << "" << "";
}

void TestOrderFormLists::percentageBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(PercentageBoxText(typed), shown);
}

QTEST_GUILESS_MAIN(TestOrderFormLists)
#include "tst_orderformlists.moc"
