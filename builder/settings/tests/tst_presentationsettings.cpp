/*
 * Checks how colour schemes and category settings are stored, each test function working on its
 * own keyed template database in a temporary directory. The colour tests rely on the Colors
 * table's first row being the scheme in use and its last row the factory one, so a one-row table
 * is both. The category tests pick the target with SettingsTarget: true and 0 mean the
 * CompanyDefault row, false and a code mean that CategoryMaster row. Loading the defaults on an
 * empty CompanyDefault table adds a factory row. Restoring settings returns values without writing
 * any.
 */
#include "builder/settings/CategorySettingsRecords.h"
#include "builder/settings/ColourSettings.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/Results.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::settings;
using catalogue::FactoryCategorySettings;

namespace {

// The table name is spliced into the SQL text because a bound parameter cannot name a table;
// callers pass only literal names.
int rowCount(db::Database &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1StringView(table)))->toInt();
}

// Every setting differs from the factory ones.
CategorySettings unusualSettings()
{
    CategorySettings s;
    s.thumbsize = 2;
    s.sortby = 3;
    s.display = 2;
    s.order = false;
    s.printborder = true;
    // printcitemtext true and printcitemdetails false give one Yes/No field of each value, which
    // categoryModeLoadsAndStoresItsRow reads back as -1 and 0.
    s.printcitemdetails = false;
    s.printcitemtext = true;
    s.printcallowwhole = false;
    s.printctitle = true;
    s.printcitemsperpage = 3;
    s.printpallowwhole = false;
    s.printptitle = true;
    return s;
}

} // namespace

class TestPresentationSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pureRedStoresItsColourValue();
    void storeWritesOnlyTheFirstRow();
    void oneRowTableIsBothSchemes();
    void emptyColourTableWritesNothing();

    void defaultsOnAnEmptyTableAddOneFactoryRow();
    void defaultsStoreLeavesCategoriesAlone();
    void categoryModeLoadsAndStoresItsRow();
    void restoredSettings_data();
    void restoredSettings();
    void missingCategoryWritesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
};

void TestPresentationSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // QtTest calls init before every test slot, so each slot starts from an untouched template and
    // no slot sees another's rows.
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
}

void TestPresentationSettings::cleanup()
{
    // The database is closed before the directory is removed, because its file lives in that
    // directory.
    m_db.reset();
    m_dir.reset();
}

void TestPresentationSettings::pureRedStoresItsColourValue()
{
    auto scheme = colours::ReadColourScheme(*m_db, colours::SchemeRow::InUse).value().value();
    scheme[0] = colours::ValueOfColour(QColor(Qt::red));
    QVERIFY(StoreColourScheme(*m_db, scheme));
    const QVariant stored =
        *m_db->scalar(QStringLiteral("SELECT Header_Back FROM Colors ORDER BY rowid LIMIT 1"));
    // Scheme field 0 is the Header_Back column, and pure red reads back as 255, so the stored
    // value keeps red in its lowest byte.
    QCOMPARE(stored.toLongLong(), qint64(0x000000FF));
    const auto back = colours::ReadColourScheme(*m_db, colours::SchemeRow::InUse).value().value();
    QCOMPARE(back, scheme);
    QCOMPARE(colours::ColourOfValue(back[0]), QColor(Qt::red));
}

void TestPresentationSettings::storeWritesOnlyTheFirstRow()
{
    const auto factory = colours::ReadColourScheme(*m_db, colours::SchemeRow::Factory).value().value();
    ColourScheme picked{};
    for (int i = 0; i < colours::kSchemeSize; ++i)
        picked[size_t(i)] = i * 65793; // a grey per field
    QVERIFY(StoreColourScheme(*m_db, picked));
    QCOMPARE(colours::ReadColourScheme(*m_db, colours::SchemeRow::InUse).value().value(), picked);
    QCOMPARE(colours::ReadColourScheme(*m_db, colours::SchemeRow::Factory).value().value(), factory);
    // Storing rewrites the first row and adds none: the table still has the in-use row and the
    // factory row.
    QCOMPARE(rowCount(*m_db, "Colors"), 2);
    // "Set Defaults" then OK: the first row becomes the last.
    QVERIFY(StoreColourScheme(*m_db, factory));
    QCOMPARE(colours::ReadColourScheme(*m_db, colours::SchemeRow::InUse).value().value(), factory);
}

void TestPresentationSettings::oneRowTableIsBothSchemes()
{
    // Removes the factory row, the one with the highest rowid, and leaves a single row.
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM Colors WHERE rowid = (SELECT MAX(rowid) FROM Colors)")));
    ColourScheme picked{};
    picked[15] = 0x00ABCDEF;
    QVERIFY(StoreColourScheme(*m_db, picked));
    // With one row left, the factory read returns the scheme just stored, because that row is both
    // first and last.
    QCOMPARE(colours::ReadColourScheme(*m_db, colours::SchemeRow::Factory).value().value(), picked);
    QCOMPARE(rowCount(*m_db, "Colors"), 1);
}

void TestPresentationSettings::emptyColourTableWritesNothing()
{
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM Colors")));
    Error error;
    // With no row to overwrite, the store fails with emptyColourTableText and does not insert one.
    QVERIFY(!test::succeeded(StoreColourScheme(*m_db, ColourScheme{}), &error));
    QCOMPARE(error.description, emptyColourTableText());
    QCOMPARE(rowCount(*m_db, "Colors"), 0);
}

void TestPresentationSettings::defaultsOnAnEmptyTableAddOneFactoryRow()
{
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM CompanyDefault")));
    // true selects the CompanyDefault row, so the category code is only 0 here.
    const SettingsTarget defaults{true, 0};
    Error error;
    QCOMPARE(test::take(LoadCategorySettings(*m_db, defaults), &error), FactoryCategorySettings());
    QCOMPARE(rowCount(*m_db, "CompanyDefault"), 1);
    // The added row also carries placeholder company text, not just the factory settings.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT Name FROM CompanyDefault"))->toString(),
             QStringLiteral("Your Company Name"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT Title2 FROM CompanyDefault"))->toString(),
             QStringLiteral("Your Company Title2"));
    // A second opening adds none.
    QCOMPARE(test::take(LoadCategorySettings(*m_db, defaults), &error), FactoryCategorySettings());
    QCOMPARE(rowCount(*m_db, "CompanyDefault"), 1);
}

void TestPresentationSettings::defaultsStoreLeavesCategoriesAlone()
{
    const int catalogue = test::addCatalog(*m_db, QStringLiteral("Spring"));
    const int category = test::addCategory(*m_db, catalogue, QStringLiteral("Shoes"));
    const auto before = catalogue::ReadCategorySettings(*m_db, category).value();
    QVERIFY(before);
    const SettingsTarget defaults{true, 0};
    // Loading first makes sure the defaults row exists before a second company row is added after
    // it.
    QVERIFY(LoadCategorySettings(*m_db, defaults));
    // A second company row is not the defaults row.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (Name) VALUES ('later')")));
    QVERIFY(StoreCategorySettings(*m_db, defaults, unusualSettings()));
    QCOMPARE(catalogue::ReadDefaultCategorySettings(*m_db).value(), std::optional(unusualSettings()));
    Error error;
    QCOMPARE(test::take(LoadCategorySettings(*m_db, defaults), &error),
             unusualSettings());
    QCOMPARE(catalogue::ReadCategorySettings(*m_db, category).value(), before);
    // unusualSettings sets printptitle true, but the 'later' row still reads 0, so the store wrote
    // only the first company row.
    QVERIFY(*m_db->scalar(QStringLiteral("SELECT printptitle FROM CompanyDefault WHERE Name = 'later'"))
             == QVariant(0));
}

void TestPresentationSettings::categoryModeLoadsAndStoresItsRow()
{
    const int catalogue = test::addCatalog(*m_db, QStringLiteral("Spring"));
    const int shoes = test::addCategory(*m_db, catalogue, QStringLiteral("Shoes"));
    const int hats = test::addCategory(*m_db, catalogue, QStringLiteral("Hats"));
    const auto hatsBefore = catalogue::ReadCategorySettings(*m_db, hats).value();
    const auto defaultsBefore = catalogue::ReadDefaultCategorySettings(*m_db).value();
    const SettingsTarget target{false, shoes};
    Error error;
    // In category mode the load returns exactly what the catalogue layer reads for that category's
    // row.
    QCOMPARE(test::take(LoadCategorySettings(*m_db, target), &error), *catalogue::ReadCategorySettings(*m_db, shoes).value());
    QVERIFY(test::succeeded(StoreCategorySettings(*m_db, target, unusualSettings()), &error));
    QCOMPARE(test::take(LoadCategorySettings(*m_db, target), &error), unusualSettings());
    // Yes/No fields are stored as -1 and 0.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT printcitemtext FROM CategoryMaster WHERE Code = ?"), {shoes})->toInt(),
             -1);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT printcitemdetails FROM CategoryMaster WHERE Code = ?"), {shoes})->toInt(),
             0);
    // Only the Shoes row was written; the Hats row and the defaults row stay as they were.
    QCOMPARE(catalogue::ReadCategorySettings(*m_db, hats).value(), hatsBefore);
    QCOMPARE(catalogue::ReadDefaultCategorySettings(*m_db).value(), defaultsBefore);
}

// Defaults mode restores the factory settings whatever is stored and adds no row, so an empty
// table stays at 0 rows. Category mode restores the stored defaults, or the factory ones after
// adding the factory row when the table is empty.
void TestPresentationSettings::restoredSettings_data()
{
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("emptyDefaults");
    QTest::addColumn<bool>("expectStored"); // the stored defaults, else the factory ones
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("defaults mode ignores the stored row") << true << false << false << 1;
    QTest::newRow("defaults mode on an empty table adds nothing") << true << true << false << 0;
    QTest::newRow("category mode reads the stored defaults") << false << false << true << 1;
    QTest::newRow("category mode adds the factory row") << false << true << false << 1;
}

void TestPresentationSettings::restoredSettings()
{
    QFETCH(bool, isDefault);
    QFETCH(bool, emptyDefaults);
    QFETCH(bool, expectStored);
    QFETCH(int, rowsAfter);
    const int catalogue = test::addCatalog(*m_db, QStringLiteral("Spring"));
    const int category = test::addCategory(*m_db, catalogue, QStringLiteral("Shoes"));
    // Clears CompanyDefault first, so the non-empty cases hold exactly the one row that the load
    // below creates.
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM CompanyDefault")));
    if (!emptyDefaults) {
        QVERIFY(LoadCategorySettings(*m_db, {true, 0}));
        QVERIFY(StoreCategorySettings(*m_db, {true, 0}, unusualSettings()));
    }
    const auto categoryBefore = catalogue::ReadCategorySettings(*m_db, category).value();
    Error error;
    // The category code is passed in defaults mode too; the data rows show that this mode ignores
    // it.
    const CategorySettings restored = test::take(RestoredCategorySettings(*m_db, {isDefault, category}), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(restored, expectStored ? unusualSettings() : FactoryCategorySettings());
    QCOMPARE(rowCount(*m_db, "CompanyDefault"), rowsAfter);
    // Restoring writes no settings.
    QCOMPARE(catalogue::ReadCategorySettings(*m_db, category).value(), categoryBefore);
    if (!emptyDefaults)
        QCOMPARE(catalogue::ReadDefaultCategorySettings(*m_db).value(), std::optional(unusualSettings()));
}

void TestPresentationSettings::missingCategoryWritesNothing()
{
    const int catalogue = test::addCatalog(*m_db, QStringLiteral("Spring"));
    const int category = test::addCategory(*m_db, catalogue, QStringLiteral("Shoes"));
    const auto before = catalogue::ReadCategorySettings(*m_db, category).value();
    // Only one category was added, so its code plus one names no row.
    const SettingsTarget missing{false, category + 1};
    Error error;
    test::take(LoadCategorySettings(*m_db, missing), &error);
    QCOMPARE(error.description, missingCategoryText());
    QVERIFY(error.description.startsWith(QStringLiteral("Internal Error")));
    QVERIFY(!test::succeeded(StoreCategorySettings(*m_db, missing, unusualSettings()), &error));
    QCOMPARE(error.description, missingCategoryText());
    // The failed store adds no CategoryMaster row for the missing code: the count stays at the one
    // added category.
    QCOMPARE(rowCount(*m_db, "CategoryMaster"), 1);
    QCOMPARE(catalogue::ReadCategorySettings(*m_db, category).value(), before);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPresentationSettings)
#include "tst_presentationsettings.moc"
