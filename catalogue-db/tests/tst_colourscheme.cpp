/*
 * Checks the Colors table's colour scheme. ColourFieldNames must list the table's columns in
 * order. ReadColourScheme reads a scheme as integers: the in-use scheme from the row with the
 * lowest rowid, the factory scheme from the last row. Each test function gets a fresh template
 * database in a temporary directory.
 */
#include "catalogue-db/ColourScheme.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::colours;

class TestColourScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldNamesAreTheTableColumns();
    void firstAndLastRows();
    void emptyTableAndNullField();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
};

void TestColourScheme::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
}

void TestColourScheme::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestColourScheme::fieldNamesAreTheTableColumns()
{
    auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM Colors"), {}, db::RecordsetType::Snapshot);
    QVERIFY(rs);
    QStringList columns;
    for (int i = 0; i < rs->fieldCount(); ++i)
        columns << rs->fieldName(i);
    // The names must equal the live columns in their order, since a scheme's index i is column i.
    QCOMPARE(ColourFieldNames(), columns);
    QCOMPARE(ColourFieldNames().size(), kSchemeSize);
    QCOMPARE(ColourFieldNames().first(), QStringLiteral("Header_Back"));
    QCOMPARE(ColourFieldNames().last(), QStringLiteral("Category_Button_SelText"));
}

void TestColourScheme::firstAndLastRows()
{
    // Three rows; the first and last differ in Header_Back and View_Font.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO Colors (Header_Back) VALUES (7)")));
    // The update marks the row with the lowest rowid; the inserted row is the last.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE Colors SET Header_Back = 1, View_Font = 255 "
                                         "WHERE rowid = (SELECT MIN(rowid) FROM Colors)")));
    const auto inUse = ReadColourScheme(*m_db, SchemeRow::InUse);
    const auto factory = ReadColourScheme(*m_db, SchemeRow::Factory);
    QVERIFY(inUse && inUse.value());
    QVERIFY(factory && factory.value());
    // The in-use scheme reads the first row, whose Header_Back is 1; the factory scheme reads the
    // inserted row, whose Header_Back is 7.
    QCOMPARE((*inUse.value())[0], qint64(1));
    QCOMPARE((*inUse.value())[13], qint64(255)); // View_Font
    QCOMPARE((*factory.value())[0], qint64(7));
    // The inserted row never set View_Font, and it reads 0.
    QCOMPARE((*factory.value())[13], qint64(0));
}

void TestColourScheme::emptyTableAndNullField()
{
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM Colors")));
    for (SchemeRow row : {SchemeRow::InUse, SchemeRow::Factory}) {
        const auto read = ReadColourScheme(*m_db, row);
        QVERIFY(read);
        // An empty table is a successful read with no scheme, for both rows.
        QVERIFY(!read.value());
    }
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO Colors (Header_Back, SideBar_Back) VALUES (NULL, 5)")));
    const auto read = ReadColourScheme(*m_db, SchemeRow::InUse);
    QVERIFY(read && read.value());
    // A Null Header_Back reads as 0; index 3 is SideBar_Back, which holds 5.
    QCOMPARE((*read.value())[0], qint64(0));
    QCOMPARE((*read.value())[3], qint64(5));
}

QTEST_GUILESS_MAIN(TestColourScheme)
#include "tst_colourscheme.moc"
