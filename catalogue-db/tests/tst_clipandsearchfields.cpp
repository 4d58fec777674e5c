/*
 * Tests reading an item's audio and video clip fields, and the web page search fields (title,
 * description, keywords) of a catalogue, category or item. It also tests CheckWebSearchFields,
 * which limits those texts' lengths and refuses NUL characters. A local readRow runs a snapshot
 * query by Code and hands the current row to ClipFieldsOfRow or WebSearchFieldsOfRow. Its Result
 * separates a failed read (an error) from a missing row (an empty optional). init builds a fresh
 * database with one catalogue, one category and two items before every test function, and cleanup
 * closes it.
 */
#include "catalogue-db/ClipFields.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/WebSearchFields.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"
#include "platform/testsupport/Results.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
// Picks which of the three tables a search field read goes to.
enum class SearchFieldsOf { Catalogue, Category, Item };

// Registering these types lets them be QTest data columns.
Q_DECLARE_METATYPE(kv::catalogue::WebSearchFields)

Q_DECLARE_METATYPE(SearchFieldsOf)

namespace {

// The tables share the three search field names; the builder's dialogs read
// them from the row they stand on, as here.
QString tableOf(SearchFieldsOf record)
{
    switch (record) {
    case SearchFieldsOf::Catalogue:
        return QStringLiteral("CatalogMaster");
    case SearchFieldsOf::Category:
        return QStringLiteral("CategoryMaster");
    case SearchFieldsOf::Item:
        // Item breaks out of the switch so that the return after it covers that case; every path
        // ends with a return.
        break;
    }
    return QStringLiteral("ItemMaster");
}

// The row of `code` in `table` through `fieldsOfRow`; nothing when there is
// no such row, the database's error when the read fails.
template<typename Fields, typename Read>
Result<std::optional<Fields>> readRow(db::Database &db, const QString &table, int code, Read fieldsOfRow)
{
    // Code is bound as a parameter; the table name is spliced into the text, and it comes only
    // from tableOf or a literal here.
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE Code = ?").arg(table), {code},
                               db::RecordsetType::Snapshot);
    // A null recordset means the query failed, for example on a missing table; the database's last
    // error becomes the Result's error.
    if (!rs)
        return db.lastError();
    // No current row is a success that holds no fields.
    if (!rs->hasCurrent())
        return std::optional<Fields>();
    // Only the current row, the first one the query returns, is read.
    return std::optional<Fields>(fieldsOfRow(*rs));
}

Result<std::optional<catalogue::ClipFields>> readClipFields(db::Database &db, int itemCode)
{
    return readRow<catalogue::ClipFields>(db, QStringLiteral("ItemMaster"), itemCode, catalogue::ClipFieldsOfRow);
}

Result<std::optional<catalogue::WebSearchFields>> readSearchFields(db::Database &db, SearchFieldsOf record, int code)
{
    return readRow<catalogue::WebSearchFields>(db, tableOf(record), code, catalogue::WebSearchFieldsOfRow);
}

} // namespace

// Reading an item's clip fields and the web page search fields of a
// catalogue, category or item from the row they stand on.
class TestClipAndSearchFields : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clipFieldsOfOneItem();
    void searchFieldsOfEachTable_data();
    void searchFieldsOfEachTable();
    void failedReadsAreErrors();
    void searchFieldsHeldToTheirColumns_data();
    void searchFieldsHeldToTheirColumns();

private:
    // Both are rebuilt by init for every test function, so no test sees another's rows.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    // Codes of the rows init creates; they stay 0 until init runs.
    int m_catalogue = 0;
    int m_category = 0;
    int m_item = 0;
    int m_other = 0;
};

void TestClipAndSearchFields::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    m_catalogue = test::addCatalog(*m_db, QStringLiteral("Music"));
    m_category = test::addCategory(*m_db, m_catalogue, QStringLiteral("CDs"));
    m_item = test::addItem(*m_db, m_category, QStringLiteral("Album"));
    m_other = test::addItem(*m_db, m_category, QStringLiteral("Single"));
    QVERIFY(m_item > 0 && m_other > 0);
}

void TestClipAndSearchFields::cleanup()
{
    m_db.reset();
    // The database is reset before the directory, so its file is closed before QTemporaryDir
    // removes it.
    m_dir.reset();
}

void TestClipAndSearchFields::clipFieldsOfOneItem()
{
    // Sets every clip column of the first item: a label with blanks, Yes/No values of -1 and 0,
    // and one Null.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET mmaudiofilename = '/m/song.mp3', "
                                         "mmaudiobuttonlabel = '  Listen ', mmaudioshowplayer = -1, "
                                         "mmvideofilename = '/v/tour.mpeg', mmvideobuttonlabel = 'Watch', "
                                         "mmvideoshowplayer = 0, mmvideofullscreen = -1, mminccdrom = NULL, "
                                         "mminchtml = -1 WHERE Code = ?"),
                          {m_item}));
    const auto read = readClipFields(*m_db, m_item);
    QVERIFY2(read, qPrintable(read.error().description));
    QVERIFY(read->has_value());
    const catalogue::ClipFields &d = *read.value();
    // Texts as typed; a Null Yes/No is not ticked.
    QCOMPARE(d.audioFileName, QStringLiteral("/m/song.mp3"));
    // The label keeps its blanks, so clip texts are not trimmed on reading.
    QCOMPARE(d.audioButtonLabel, QStringLiteral("  Listen "));
    QCOMPARE(d.videoFileName, QStringLiteral("/v/tour.mpeg"));
    QCOMPARE(d.videoButtonLabel, QStringLiteral("Watch"));
    // -1 reads as true and 0 as false: -1, 0, -1, NULL, -1 give true, false, true, false, true.
    QCOMPARE((QList<bool>{d.audioShowPlayer, d.videoShowPlayer, d.videoFullScreen, d.incCDROM, d.incHTML}),
             (QList<bool>{true, false, true, false, true}));

    // The other item has no clip: Null texts and the Yes/No defaults.
    const auto other = readClipFields(*m_db, m_other);
    QVERIFY(other && other->has_value());
    QCOMPARE(other.value()->audioFileName, QString());
    QCOMPARE(other.value()->videoButtonLabel, QString());
    QVERIFY(!other.value()->audioShowPlayer && !other.value()->videoShowPlayer && !other.value()->videoFullScreen
            && !other.value()->incCDROM && !other.value()->incHTML);

    // A code past the rows gives a successful read with no value, not an error.
    const auto gone = readClipFields(*m_db, m_other + 100);
    QVERIFY(gone);
    QVERIFY(!gone->has_value());
}

void TestClipAndSearchFields::searchFieldsOfEachTable_data()
{
    QTest::addColumn<SearchFieldsOf>("record");
    QTest::addColumn<QString>("table");
    QTest::newRow("catalogue") << SearchFieldsOf::Catalogue << QStringLiteral("CatalogMaster");
    QTest::newRow("category") << SearchFieldsOf::Category << QStringLiteral("CategoryMaster");
    QTest::newRow("item") << SearchFieldsOf::Item << QStringLiteral("ItemMaster");
}

void TestClipAndSearchFields::searchFieldsOfEachTable()
{
    QFETCH(SearchFieldsOf, record);
    QFETCH(QString, table);
    // The first row of each table has the same code: every table gets its
    // own title, so a read of the wrong table shows.
    QCOMPARE(m_catalogue, m_category);
    QCOMPARE(m_catalogue, m_item);
    // The same update goes to all three tables. Each title names its own table and starts with two
    // blanks; the description is set to Null.
    for (const QString &t : {QStringLiteral("CatalogMaster"), QStringLiteral("CategoryMaster"),
                             QStringLiteral("ItemMaster")})
        QVERIFY(m_db->execute(QStringLiteral("UPDATE %1 SET HTMLPageTitle = ?, HTMLPageDesc = NULL, "
                                             "HTMLPageKeywords = ' spades, steel ' WHERE Code = ?")
                                  .arg(t),
                              {QString(QStringLiteral("  Title of ") + t), m_item}));

    const auto read = readSearchFields(*m_db, record, m_item);
    QVERIFY2(read, qPrintable(read.error().description));
    QVERIFY(read->has_value());
    // Titles and keywords come back trimmed and a Null description as an empty QString, unlike the
    // untrimmed clip label.
    QCOMPARE(*read.value(), (catalogue::WebSearchFields{QStringLiteral("Title of ") + table, QString(),
                                                 QStringLiteral("spades, steel")}));

    // A missing code reads as success with no value in every table.
    const auto gone = readSearchFields(*m_db, record, m_other + 100);
    QVERIFY(gone);
    QVERIFY(!gone->has_value());
}

void TestClipAndSearchFields::failedReadsAreErrors()
{
    // A database without the tables: every read fails, and that is an error,
    // never a row that is not there.
    Error error;
    // A new database with no tables, created beside the template; if creation fails, error holds
    // the message shown.
    auto bare = test::take(db::Database::create(m_dir->filePath(QStringLiteral("bare.mdb")), QByteArray()), &error);
    QVERIFY2(bare, qPrintable(error.description));
    const Error errors[] = {readClipFields(*bare, 1).error(),
                            readSearchFields(*bare, SearchFieldsOf::Catalogue, 1).error(),
                            readSearchFields(*bare, SearchFieldsOf::Category, 1).error(),
                            readSearchFields(*bare, SearchFieldsOf::Item, 1).error()};
    // An Error tests true when it holds a failure, so each read must have produced one.
    for (const Error &e : errors)
        QVERIFY(e);
}

void TestClipAndSearchFields::searchFieldsHeldToTheirColumns_data()
{
    QTest::addColumn<catalogue::WebSearchFields>("fields");
    // "names" is the field the refusal message must mention. An empty names fits any message,
    // since contains of an empty string is true.
    QTest::addColumn<int>("error"); // 0: accepted
    QTest::addColumn<QString>("names");
    // The limits used are 40 characters for the title and 255 for the description; keywords of 255
    // characters are accepted too.
    const QString title(40, u't');
    const QString words(255, u'w');
    // A two-character text whose second character is NUL.
    const QString nul = QStringLiteral("a") + QChar(u'\0');
    using F = catalogue::WebSearchFields;
    QTest::newRow("each at its length") << F{title, words, words} << 0 << QString();
    // The title is 43 characters with its blanks but 40 once trimmed, so the length is counted
    // after trimming.
    QTest::newRow("blanks around are not counted") << F{QStringLiteral("  ") + title + QStringLiteral(" "), words, words}
                                                   << 0 << QString();
    QTest::newRow("title of 41") << F{title + QLatin1Char('t'), {}, {}} << int(catalogue::kErrTextTooLong)
                                 << QStringLiteral("page title");
    QTest::newRow("description of 256") << F{{}, words + QLatin1Char('w'), {}} << int(catalogue::kErrTextTooLong)
                                        << QStringLiteral("page description");
    // 10 << 20 is 10,485,760 characters, far past any length accepted above.
    QTest::newRow("keywords of 10 MB") << F{{}, {}, QString(10 << 20, u'w')} << int(catalogue::kErrTextTooLong)
                                       << QStringLiteral("page keywords");
    QTest::newRow("a NUL in the keywords") << F{{}, {}, nul} << int(catalogue::kErrTextHasNul)
                                           << QStringLiteral("page keywords");
}

void TestClipAndSearchFields::searchFieldsHeldToTheirColumns()
{
    QFETCH(catalogue::WebSearchFields, fields);
    QFETCH(int, error);
    QFETCH(QString, names);
    const auto checked = catalogue::CheckWebSearchFields(fields);
    // On accepted rows the check's error must carry number 0.
    QCOMPARE(checked.error().number, error);
    QVERIFY2(checked.error().description.contains(names), qPrintable(checked.error().description));
}

QTEST_GUILESS_MAIN(TestClipAndSearchFields)
#include "tst_clipandsearchfields.moc"
