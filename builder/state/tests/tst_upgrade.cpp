/*
 * Checks catalogue::UpgradeOpenDatabase and the builder's UpgradeDatabase on files written here
 * with Part Number in place of Item No, with or without Other Discount and with or without the
 * key. It also checks that a step which fails part-way leaves none of its rows behind. The builder
 * tests here go through the shared test state given by kv::test::state() after startTest, and they
 * compare upgrade results with kUpgradeDone and kUpgradeFailed.
 */
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/Upgrade.h"
#include "platform/db/DatabaseKey.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QTest>

using namespace kv;

namespace {

// A file as earlier versions wrote it: "Part Number" for "Item No", maybe no
// "Other Discount", maybe no key.
QString makeOldFile(const QString &folder, bool partNumber, bool otherDiscount, int catalogues, bool keyed)
{
    // Each call starts from a fresh main.mdb, keyed with databaseKey or plain with an empty key;
    // any fixture failure aborts the whole run through qFatal.
    const QString path = QDir(folder).filePath(QStringLiteral("main.mdb"));
    QFile::remove(path);
    db::Error error;
    auto db = db::Database::create(path, keyed ? db::databaseKey() : QByteArray(), &error);
    if (!db || !catalogue::createSchema(*db))
        qFatal("fixture");
    // label is taken by value, so the rename changes only the copy inserted, never the list
    // itself.
    for (QString label : catalogue::orderLabelNames()) {
        if (label == QLatin1String("Item No") && partNumber)
            label = QStringLiteral("Part Number");
        if (label == QLatin1String("Other Discount") && !otherDiscount)
            continue;
        if (!db->execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES (?)"), {label}))
            qFatal("fixture");
    }
    // Each catalogue gets one OrderLabel row per LabelMaster row, with caption and default the
    // same. A renamed label therefore reads Part Number in both columns, and the upgrade must turn
    // its default into Item No while keeping the caption.
    for (int i = 0; i < catalogues; ++i) {
        const int code = test::addCatalog(*db, QStringLiteral("Cat %1").arg(i));
        if (!db->execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                        "SELECT ?, LabelName, LabelName FROM LabelMaster"),
                         {code}))
            qFatal("fixture");
    }
    return path;
}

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
    void oldFileIsUpgraded_data();
    void oldFileIsUpgraded();
    void labelsPresentOnlyPasswordIsSet();
    void failedStepIsReportedAndLeavesNoHalfRows();

private:
    QTemporaryDir m_dir;
};

void TestUpgrade::init()
{
    // startTest prepares the shared test state for this folder; removing main.mdb lets each test
    // write the file again.
    kv::test::startTest(m_dir.path());
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
}

void TestUpgrade::currentTemplateNeedsNothing()
{
    // openKeyed opens the template with the key, the way an upgraded file must be opened.
    auto db = test::openKeyed(test::makeTemplate(m_dir.path()));
    QVERIFY(!catalogue::DatabaseNeedsUpgrade(*db));
    // Running it anyway changes no row.
    QCOMPARE(catalogue::UpgradeOpenDatabase(*db), catalogue::kUpgradeDone);
    // 24 is the full label count, the same as after upgrading a file that lacked Other Discount.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM LabelMaster")), 24);
}

void TestUpgrade::oldFileIsUpgraded_data()
{
    QTest::addColumn<int>("catalogues");
    QTest::newRow("two catalogues") << 2;
    QTest::newRow("no catalogue") << 0;
}

void TestUpgrade::oldFileIsUpgraded()
{
    QFETCH(int, catalogues);
    const QString path = makeOldFile(m_dir.path(), true, false, catalogues, false);
    test::ScriptedUi ui;

    QVERIFY(OpenMainDatabase(kv::test::state(), false));
    auto &s = kv::test::state();
    QVERIFY(!s.gDBHasPassword);
    QVERIFY(catalogue::NeedsItemNoRename(*s.gDB));
    QVERIFY(catalogue::NeedsOtherDiscount(*s.gDB));
    QVERIFY(catalogue::DatabaseNeedsUpgrade(*s.gDB));

    // The builder's upgrade reopens the database, so the recordsets and flags are checked again
    // once it returns.
    QCOMPARE(UpgradeDatabase(kv::test::state()), catalogue::kUpgradeDone);
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(s.gDB && s.rsCatalog && s.rsCompany && !s.rsSpare);
    QVERIFY(s.gDBUsePassword && s.gDBHasPassword);
    QVERIFY(!catalogue::DatabaseNeedsUpgrade(*s.gDB));

    db::Database &db = *s.gDB;
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Item No'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Part Number'")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Other Discount'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM LabelMaster")), 24);
    // Each catalogue keeps its own caption, now in the place of "Item No", and gets "Other Discount" once.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM OrderLabel WHERE DefaultName = 'Item No' AND LabelName = 'Part Number'")),
             catalogues);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM OrderLabel WHERE DefaultName = 'Part Number'")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM OrderLabel WHERE DefaultName = 'Other Discount' AND LabelName = 'Other Discount'")),
             catalogues);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM WebOrderLabel")), 0);
    CloseMainDatabase(kv::test::state());

    // The file is no longer plain, and only the key opens it.
    QVERIFY(!db::isPlaintextDatabaseFile(path));
    db::Error error;
    QVERIFY(!db::Database::open(path, db::OpenOptions{}, &error));
    QCOMPARE(error.number, int(db::ErrBadPassword));
    QVERIFY(!db::Database::open(path, db::OpenOptions{false, false, "SomeOtherLetters"}, &error));
    QCOMPARE(error.number, int(db::ErrBadPassword));
    QVERIFY(test::openKeyed(path));
}

void TestUpgrade::labelsPresentOnlyPasswordIsSet()
{
    // Only the key is missing here, so the upgrade must leave the catalogue's 24 order labels as
    // they are.
    const QString path = makeOldFile(m_dir.path(), false, true, 1, false);
    test::ScriptedUi ui;
    QVERIFY(OpenMainDatabase(kv::test::state(), false));
    QCOMPARE(UpgradeDatabase(kv::test::state()), catalogue::kUpgradeDone);
    auto &db = *kv::test::state().gDB;
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM OrderLabel")), 24);
    QVERIFY(db.isKeyed());
    CloseMainDatabase(kv::test::state());
    QVERIFY(!db::isPlaintextDatabaseFile(path));
}

void TestUpgrade::failedStepIsReportedAndLeavesNoHalfRows()
{
    // The label rename succeeds on LabelMaster but OrderLabel is missing, so
    // its second statement fails: nothing of the label step may remain.
    const QString path = makeOldFile(m_dir.path(), true, false, 0, true);
    {
        // The table is dropped through a separate exclusive opening, which is closed at the end of
        // the scope before the test reopens the file.
        auto db = test::openKeyed(path, true);
        QVERIFY(db->execute(QStringLiteral("DROP TABLE OrderLabel")));
    }
    auto db = test::openKeyed(path, true);
    QVERIFY(catalogue::DatabaseNeedsUpgrade(*db));
    QCOMPARE(catalogue::UpgradeOpenDatabase(*db), catalogue::kUpgradeFailed);
    // Part Number is still in LabelMaster and no Other Discount row remains: the rename on
    // LabelMaster did not outlast its failed step.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Part Number'")), 1);
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Other Discount'")), 0);

    // A file without LabelMaster needs the upgrade and reports its failure.
    QVERIFY(db->execute(QStringLiteral("DROP TABLE LabelMaster")));
    // With LabelMaster gone, both checks report that an upgrade is needed.
    QVERIFY(catalogue::NeedsItemNoRename(*db));
    QVERIFY(catalogue::NeedsOtherDiscount(*db));
    QCOMPARE(catalogue::UpgradeOpenDatabase(*db), catalogue::kUpgradeFailed);
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
