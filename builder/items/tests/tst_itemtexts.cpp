/*
 * Tests reading and storing the web page search fields (title, description and keywords) on the
 * catalogue, category and item recordsets, with no window. Before each test, init opens a new main
 * database in a temporary directory, adds a target row and a neighbour row to each table, and
 * requeries the three recordsets. After each test, cleanup closes and discards all of it, so no
 * test sees another test's rows. Rows are set up through raw SQL and checked with scalar queries,
 * so the recordset functions are judged against what the database really holds.
 */
#include "builder/items/HtmlSearchRecords.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using namespace kv::items;

// The item dialogs' logic without a window: the web page search data of the
// three kinds of record.
class TestItemTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchDataOfEachRecord_data();
    void searchDataOfEachRecord();
    void nullFieldsReadEmptyAndStoreEmpty();
    void refusedWriteLeavesTheRow();

private:
    // Maps a table name to the state's recordset over that table; any name other than the first
    // two gives the item recordset.
    db::Recordset &recordset(const QString &table);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    // Codes of the target rows that init creates, one per table.
    int m_catalog = 0;
    int m_category = 0;
    int m_item = 0;
};

void TestItemTexts::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    // Each test gets its own empty database under the new directory.
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    db::Database &db = *m_state->catalogue.gDB;
    // A neighbour of each kind, so the wrong row would show.
    const int other = test::addCatalog(db, QStringLiteral("Other"));
    // Each neighbour is added before its target, which is why searchDataOfEachRecord checks code -
    // 1 as the untouched row.
    m_catalog = test::addCatalog(db, QStringLiteral("Garden"));
    QVERIFY(test::addCategory(db, other, QStringLiteral("Other")) > 0);
    m_category = test::addCategory(db, m_catalog, QStringLiteral("Tools"));
    QVERIFY(test::addItem(db, m_category, QStringLiteral("Other")) > 0);
    m_item = test::addItem(db, m_category, QStringLiteral("Spade"));
    QVERIFY(m_catalog > 0 && m_category > 0 && m_item > 0);
    // Requeried after the inserts so that findFirst in the tests can reach the new rows.
    for (auto *rs :
         {m_state->catalogue.rsCatalog.get(), m_state->catalogue.rsCategory.get(), m_state->catalogue.rsItem.get()})
        QVERIFY(rs->requery());
}

void TestItemTexts::cleanup()
{
    // Closed while the state and directory still exist; the directory goes last because the
    // database was opened under its path.
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
}

db::Recordset &TestItemTexts::recordset(const QString &table)
{
    if (table == QLatin1String("CatalogMaster"))
        return *m_state->catalogue.rsCatalog;
    if (table == QLatin1String("CategoryMaster"))
        return *m_state->catalogue.rsCategory;
    return *m_state->catalogue.rsItem;
}

void TestItemTexts::searchDataOfEachRecord_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("catalogue") << QStringLiteral("CatalogMaster");
    QTest::newRow("category") << QStringLiteral("CategoryMaster");
    QTest::newRow("item") << QStringLiteral("ItemMaster");
}

void TestItemTexts::searchDataOfEachRecord()
{
    QFETCH(QString, table);
    // The data row's table picks the matching target code, e.g. the "category" row gives
    // m_category.
    const int code = table == QLatin1String("CatalogMaster")    ? m_catalog
                     : table == QLatin1String("CategoryMaster") ? m_category
                                                                : m_item;
    db::Database &db = *m_state->catalogue.gDB;
    // Raw SQL sets padded values and leaves keywords Null, so the read must trim the text and turn
    // Null into an empty string.
    QVERIFY(db.execute(QStringLiteral("UPDATE %1 SET HTMLPageTitle = ?, HTMLPageDesc = ? WHERE Code = ?").arg(table),
                       {QStringLiteral("  Old title "), QStringLiteral("Old words"), code}));
    db::Recordset &rs = recordset(table);
    // Requery so the recordset's buffer holds the values just written outside it.
    QVERIFY(rs.requery());
    QVERIFY(rs.findFirst(QStringLiteral("Code = ?"), {code}));

    const catalogue::WebSearchFields read = ReadHtmlSearchData(rs);
    QCOMPARE(read.title, QStringLiteral("Old title"));
    QCOMPARE(read.description, QStringLiteral("Old words"));
    QCOMPARE(read.keywords, QString());

    // The inputs carry leading and trailing spaces and a tab, which the checks below expect to be
    // trimmed away.
    QVERIFY(StoreHtmlSearchData(rs, {QStringLiteral(" Spades "), QStringLiteral("\tSteel spades. "),
                                     QStringLiteral("spade, garden ,tools ")}));
    // Reads one column of one row straight from the database; a missing row gives "?" rather than
    // Null, so the later isNull check also proves the neighbour row exists.
    const auto field = [&](const char *name, int row) {
        return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Code = ?").arg(QLatin1String(name), table), {row})
            .value_or(QVariant(QStringLiteral("?")));
    };
    QCOMPARE(field("HTMLPageTitle", code).toString(), QStringLiteral("Spades"));
    QCOMPARE(field("HTMLPageDesc", code).toString(), QStringLiteral("Steel spades."));
    // Stored as typed apart from the outer blanks: nothing checks the separators.
    QCOMPARE(field("HTMLPageKeywords", code).toString(), QStringLiteral("spade, garden ,tools"));
    // The other row of the table is untouched.
    QVERIFY(field("HTMLPageTitle", code - 1).isNull());
}

void TestItemTexts::nullFieldsReadEmptyAndStoreEmpty()
{
    // No requery here: init's requery already holds the freshly added item, whose search fields
    // are still Null.
    db::Recordset &rs = *m_state->catalogue.rsItem;
    QVERIFY(rs.findFirst(QStringLiteral("Code = ?"), {m_item}));
    const catalogue::WebSearchFields read = ReadHtmlSearchData(rs);
    QVERIFY(read.title.isEmpty() && read.description.isEmpty() && read.keywords.isEmpty());
    // A Null string and an all-blank string must both be stored as empty text.
    QVERIFY(StoreHtmlSearchData(rs, {QString(), QStringLiteral("   "), QString()}));
    const QVariant stored = m_state->catalogue.gDB
                                ->scalar(QStringLiteral(
                                             "SELECT HTMLPageTitle || '|' || HTMLPageDesc || '|' || HTMLPageKeywords "
                                             "FROM ItemMaster WHERE Code = ?"),
                                         {m_item})
                                .value_or(QVariant());
    // Three empty texts, not Null (which would make the whole expression Null).
    QCOMPARE(stored.toString(), QStringLiteral("||"));
}

void TestItemTexts::refusedWriteLeavesTheRow()
{
    db::Database &db = *m_state->catalogue.gDB;
    QVERIFY(db.execute(QStringLiteral("UPDATE CategoryMaster SET HTMLPageTitle = 'Kept' WHERE Code = ?"), {m_category}));
    // The trigger aborts any update that touches keywords, so every store on this table fails.
    QVERIFY(db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF HTMLPageKeywords ON CategoryMaster "
                                      "BEGIN SELECT RAISE(ABORT, 'keywords refused'); END")));
    db::Recordset &rs = *m_state->catalogue.rsCategory;
    QVERIFY(rs.requery());
    QVERIFY(rs.findFirst(QStringLiteral("Code = ?"), {m_category}));

    const Result<void> stored = StoreHtmlSearchData(rs, {QStringLiteral("New"), QStringLiteral("D"), QStringLiteral("K")});
    QVERIFY(!stored);
    QVERIFY(stored.error().description.contains(QStringLiteral("keywords refused")));
    // A failed store must report the database's message and leave the recordset out of edit mode.
    QCOMPARE(rs.editMode(), db::EditMode::None);
    // Nothing half-written: the title that came before the refused field stays.
    QCOMPARE(db.scalar(QStringLiteral("SELECT HTMLPageTitle FROM CategoryMaster WHERE Code = ?"), {m_category})
                 .value_or(QVariant())
                 .toString(),
             QStringLiteral("Kept"));
    // The recordset's own buffer also shows the kept title, not the refused "New".
    QCOMPARE(ReadHtmlSearchData(rs).title, QStringLiteral("Kept"));
}

QTEST_GUILESS_MAIN(TestItemTexts)
#include "tst_itemtexts.moc"
