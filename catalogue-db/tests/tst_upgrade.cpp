/*
 * Tests the catalogue upgrade on database files opened with a key. A freshly made template needs
 * no upgrade and keeps its rows if upgraded anyway. A template without the item-list index is
 * detected and repaired, and SQLite's query plan then shows the index covering the list query. An
 * old-format file whose upgrade fails midway must report the failing table and keep none of the
 * failed step's changes.
 */
#include "catalogue-db/Schema.h"
#include "catalogue-db/Upgrade.h"
#include "platform/db/DatabaseKey.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/testsupport/Results.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTest>

using namespace kv;

namespace {

// Runs a query expected to return a single number and returns it as an int.
int count(db::Database &db, const QString &sql)
{
    return db.scalar(sql)->toInt();
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void currentTemplateNeedsNothing();
    void failedStepIsReportedAndLeavesNoHalfRows();
    void itemListIndexIsAdded();

private:
    QTemporaryDir m_dir;
};

// Runs before each test slot; the folder is shared, so removing main.mdb keeps one slot's file
// from carrying into the next.
void TestUpgrade::init()
{
    test::useFolder(m_dir.path());
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
}

void TestUpgrade::currentTemplateNeedsNothing()
{
    auto db = test::openKeyed(test::makeTemplate(m_dir.path()));
    QVERIFY(!catalogue::DatabaseNeedsUpgrade(*db).value());
    // Running it anyway changes no row.
    const auto upgraded = catalogue::UpgradeOpenDatabase(*db);
    QVERIFY2(upgraded, qPrintable(upgraded.error().description));
    // The template's 24 label rows are unchanged after the upgrade.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM LabelMaster")), 24);
}


void TestUpgrade::itemListIndexIsAdded()
{
    auto db = test::openKeyed(test::makeTemplate(m_dir.path()));
    QVERIFY(!catalogue::NeedsItemListIndex(*db).value());
    // A file of an earlier version has no such index.
    QVERIFY(db->execute(QStringLiteral("DROP INDEX ItemMaster_CategoryList")));
    QVERIFY(catalogue::NeedsItemListIndex(*db).value());
    QVERIFY(catalogue::DatabaseNeedsUpgrade(*db).value());
    const auto upgraded = catalogue::UpgradeOpenDatabase(*db);
    QVERIFY2(upgraded, qPrintable(upgraded.error().description));
    QVERIFY(!catalogue::NeedsItemListIndex(*db).value());
    QVERIFY(!catalogue::DatabaseNeedsUpgrade(*db).value());
    // The list's names and picture files come from the index alone.
    auto rs = db->openRecordset(QStringLiteral("EXPLAIN QUERY PLAN SELECT Code, ItemName, imagefile FROM ItemMaster "
                                               "WHERE CategoryCode = 1"),
                                {}, db::RecordsetType::Snapshot);
    QVERIFY(rs);
    QString detail;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        detail += rs->value(3).toString();
    QVERIFY2(detail.contains(QLatin1String("COVERING INDEX ItemMaster_CategoryList")), qPrintable(detail));
}

void TestUpgrade::failedStepIsReportedAndLeavesNoHalfRows()
{
    // The label rename succeeds on LabelMaster but OrderLabel is missing, so
    // its second statement fails: nothing of the label step may remain.
    const QString path = test::makeOldFormatFile(m_dir.path(), true, false, 0, true);
    {
        // Opened in its own scope so this connection is closed before the file is reopened for the
        // upgrade.
        auto db = test::openKeyed(path, true);
        QVERIFY(db->execute(QStringLiteral("DROP TABLE OrderLabel")));
    }
    auto db = test::openKeyed(path, true);
    QVERIFY(catalogue::DatabaseNeedsUpgrade(*db).value());
    const auto failed = catalogue::UpgradeOpenDatabase(*db);
    QVERIFY(!failed);
    QVERIFY2(failed.error().description.contains(QLatin1String("OrderLabel")), qPrintable(failed.error().description));
    // The old label name is still present and the new one is absent, so the rename that had
    // succeeded was undone with the rest of the step.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Part Number'")), 1);
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Other Discount'")), 0);

    // A file without LabelMaster needs the upgrade and reports its failure.
    QVERIFY(db->execute(QStringLiteral("DROP TABLE LabelMaster")));
    // Without LabelMaster, both label checks still report that work is needed, so the upgrade is
    // attempted and must fail naming that table.
    QVERIFY(catalogue::NeedsItemNoRename(*db).value());
    QVERIFY(catalogue::NeedsOtherDiscount(*db).value());
    const auto withoutLabels = catalogue::UpgradeOpenDatabase(*db);
    QVERIFY(!withoutLabels);
    QVERIFY2(withoutLabels.error().description.contains(QLatin1String("LabelMaster")), qPrintable(withoutLabels.error().description));
}


QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
