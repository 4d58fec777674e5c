/*
 * Tests the catalogue name checks and the reading of category settings against a fixture database.
 * Each test gets a fresh temporary folder and keyed database from init, which cleanup destroys.
 * CheckCatalogueName and CheckCategoryName report Ok, Duplicate or Empty, compare names without
 * regard to case, and treat quotes and criteria-like text as plain characters.
 * ReadCategorySettings reads a category row by code, and CategorySettingsOfRow reads the same
 * settings from an open recordset.
 */
#include "catalogue-db/CatalogueReads.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/Results.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::catalogue;

class TestCatalogueReads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void catalogueDuplicates_data();
    void catalogueDuplicates();
    void categoryDuplicates_data();
    void categoryDuplicates();
    void nameCheckFailureIsAnError();
    void settingsOfCategoryAndCompanyRows();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
};

void TestCatalogueReads::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
}

void TestCatalogueReads::cleanup()
{
    // The database is released before its folder so that it is closed when the folder is removed.
    m_db.reset();
    m_dir.reset();
}

void TestCatalogueReads::catalogueDuplicates_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<int>("result");
    const int ok = int(NameCheck::Ok), dup = int(NameCheck::Duplicate), empty = int(NameCheck::Empty);
    QTest::newRow("same") << QStringLiteral("Spring") << QStringLiteral("Spring") << dup;
    QTest::newRow("upper case") << QStringLiteral("Spring") << QStringLiteral("SPRING") << dup;
    QTest::newRow("lower case") << QStringLiteral("Spring") << QStringLiteral("spring") << dup;
    // Case is ignored for letters beyond ASCII too, so "Ä" matches "ä".
    QTest::newRow("letters beyond ASCII") << QStringLiteral("Äpfel & Öl") << QStringLiteral("äPFEL & öL") << dup;
    QTest::newRow("other name") << QStringLiteral("Spring") << QStringLiteral("Summer") << ok;
    QTest::newRow("double quotes") << QStringLiteral("Say \"Hi\"") << QStringLiteral("say \"hi\"") << dup;
    // Quotes count as characters of the name, so removing them gives a different name.
    QTest::newRow("double quote differs") << QStringLiteral("Say \"Hi\"") << QStringLiteral("Say Hi") << ok;
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien's") << QStringLiteral("o'brien's") << dup;
    // Text shaped like a search condition must find nothing, so it is a free name rather than a
    // match with every row.
    QTest::newRow("criteria-like text") << QStringLiteral("A") << QStringLiteral("\" OR \"\"=\"") << ok;
    QTest::newRow("quote closing criteria") << QStringLiteral("A") << QStringLiteral("A\" OR 1=1 OR \"") << ok;
    // Empty and all-space names give Empty before any duplicate check.
    QTest::newRow("empty") << QStringLiteral("A") << QString() << empty;
    QTest::newRow("blank") << QStringLiteral("A") << QStringLiteral("   ") << empty;
}

void TestCatalogueReads::catalogueDuplicates()
{
    QFETCH(QString, existing);
    QFETCH(QString, candidate);
    QFETCH(int, result);
    const int code = test::addCatalog(*m_db, existing);
    QCOMPARE(int(CheckCatalogueName(*m_db, candidate).value()), result);
    // The catalogue itself never counts against its own name.
    if (result == int(NameCheck::Duplicate))
        QCOMPARE(CheckCatalogueName(*m_db, candidate, code).value(), NameCheck::Ok);
}

void TestCatalogueReads::categoryDuplicates_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("sameCatalogue");
    QTest::addColumn<int>("result");
    const int ok = int(NameCheck::Ok), dup = int(NameCheck::Duplicate);
    QTest::newRow("same") << QStringLiteral("Tools") << QStringLiteral("Tools") << true << dup;
    QTest::newRow("case variant") << QStringLiteral("Tools") << QStringLiteral("tOOLS") << true << dup;
    // Category names are checked only within their own catalogue, so the same name under the
    // second catalogue is Ok.
    QTest::newRow("other catalogue") << QStringLiteral("Tools") << QStringLiteral("Tools") << false << ok;
    QTest::newRow("apostrophe") << QStringLiteral("Men's") << QStringLiteral("MEN'S") << true << dup;
    QTest::newRow("apostrophe breaking criteria") << QStringLiteral("A") << QStringLiteral("x' OR '1'='1") << true << ok;
    QTest::newRow("double quote") << QStringLiteral("12\" Pipes") << QStringLiteral("12\" pipes") << true << dup;
}

void TestCatalogueReads::categoryDuplicates()
{
    QFETCH(QString, existing);
    QFETCH(QString, candidate);
    QFETCH(bool, sameCatalogue);
    QFETCH(int, result);
    const int first = test::addCatalog(*m_db, QStringLiteral("One"));
    const int second = test::addCatalog(*m_db, QStringLiteral("Two"));
    const int code = test::addCategory(*m_db, first, existing);
    QCOMPARE(int(CheckCategoryName(*m_db, sameCatalogue ? first : second, candidate).value()), result);
    // Excluding the category's own code gives Ok on every row, even where the same name would
    // count as a duplicate.
    QCOMPARE(CheckCategoryName(*m_db, first, candidate, code).value(), NameCheck::Ok);
}

void TestCatalogueReads::nameCheckFailureIsAnError()
{
    // A database without the catalogue tables: the search fails, and that is
    // an error, never a free name.
    db::Error error;
    // This database has none of the fixture's tables, so every name search on it fails.
    auto bare = test::take(db::Database::create(m_dir->filePath(QStringLiteral("bare.mdb")), QByteArray()), &error);
    QVERIFY2(bare, qPrintable(error.description));
    const Result<NameCheck> checks[] = {CheckCatalogueName(*bare, QStringLiteral("A")),
                                        CheckCategoryName(*bare, 1, QStringLiteral("A"))};
    for (const auto &check : checks) {
        QVERIFY(!check);
        QVERIFY2(check.error().description.contains(QStringLiteral("CatalogMaster"))
                     || check.error().description.contains(QStringLiteral("CategoryMaster")),
                 qPrintable(check.error().description));
    }
    // The yes/no forms also do not report the name as free when the search fails.
    QVERIFY(!CatalogueNameExists(*bare, QStringLiteral("A")));
    QVERIFY(!CategoryNameExists(*bare, 1, QStringLiteral("A")));
    // A blank name is refused before any search.
    QCOMPARE(CheckCatalogueName(*bare, QStringLiteral(" ")).value(), NameCheck::Empty);
}

void TestCatalogueReads::settingsOfCategoryAndCompanyRows()
{
    const int category = test::addCategory(*m_db, test::addCatalog(*m_db, QStringLiteral("C")), QStringLiteral("K"));
    // Order is quoted because it is an SQL keyword. −1 and 0 are the stored true and false, read
    // back as order set and printborder not set.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CategoryMaster SET thumbsize = 2, sortby = 3, display = 1, \"Order\" = -1, "
                                         "printborder = 0, printcitemsperpage = 7, printptitle = -1 WHERE Code = ?"),
                          {category}));
    const auto read = ReadCategorySettings(*m_db, category).value();
    QVERIFY(read);
    QCOMPARE(read->thumbsize, 2);
    QCOMPARE(read->sortby, 3);
    QCOMPARE(read->display, 1);
    QVERIFY(read->order);
    QVERIFY(!read->printborder);
    QCOMPARE(read->printcitemsperpage, 7);
    QVERIFY(read->printptitle);
    // A code with no row reads successfully as no settings, not as an error.
    QVERIFY(!ReadCategorySettings(*m_db, category + 1).value());

    // The same columns read from the row a recordset stands on.
    auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM CategoryMaster WHERE Code = ?"), {category},
                                  db::RecordsetType::Snapshot);
    QVERIFY(rs && !rs->eof());
    // Reading the row through a recordset must give the same settings as reading by code.
    QVERIFY(CategorySettingsOfRow(*rs).value() == *read);
}

QTEST_GUILESS_MAIN(TestCatalogueReads)
#include "tst_cataloguereads.moc"
