/*
 * Checks the builder's UpgradeDatabase on files that carry Part Number in place of Item No or lack
 * Other Discount, and have no key. The upgrade must fix the master label list and each catalogue's
 * labels, key the file and leave the catalogue open shared with its recordsets. Each test opens
 * through OpenMainDatabase first, because UpgradeDatabase works on the OpenCatalogue that is
 * already open.
 */
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/Upgrade.h"
#include "platform/db/DatabaseKey.h"
#include "platform/testsupport/ScriptedUi.h"

#include "platform/testsupport/Results.h"

#include <QTest>

using namespace kv;

namespace {

// The query must return one row, as count(*) does; its first value is read as an int.
int count(db::Database &db, const QString &sql)
{
    return db.scalar(sql)->toInt();
}

} // namespace

class TestBuilderUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void oldFileIsUpgraded_data();
    void oldFileIsUpgraded();
    void labelsPresentOnlyPasswordIsSet();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kv::BuilderState> m_state;
};

void TestBuilderUpgrade::init()
{
    m_state = std::make_unique<kv::BuilderState>();
    kv::test::useFolder(m_dir.path());
    // Only main.mdb is removed, since each row writes that file again.
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
}

void TestBuilderUpgrade::oldFileIsUpgraded_data()
{
    QTest::addColumn<int>("catalogues");
    QTest::newRow("two catalogues") << 2;
    QTest::newRow("no catalogue") << 0;
}


void TestBuilderUpgrade::oldFileIsUpgraded()
{
    QFETCH(int, catalogues);
    // The checks that follow confirm what this file is: Part Number where Item No belongs, no
    // Other Discount, the row's number of catalogues, and no key.
    const QString path = test::makeOldFormatFile(m_dir.path(), true, false, catalogues, false);
    test::ScriptedUi ui;

    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    auto &s = *m_state;
    QVERIFY(!s.catalogue.gDBHasPassword);
    QVERIFY(catalogue::NeedsItemNoRename(*s.catalogue.gDB).value());
    QVERIFY(catalogue::NeedsOtherDiscount(*s.catalogue.gDB).value());
    QVERIFY(catalogue::DatabaseNeedsUpgrade(*s.catalogue.gDB).value());

    // If the upgrade fails, QVERIFY2 prints the error's description.
    const auto upgraded = UpgradeDatabase(m_state->catalogue);
    QVERIFY2(upgraded, qPrintable(upgraded.error().description));
    // A successful upgrade shows no message, and the catalogue comes back open with its
    // recordsets, rsSpare null and the key in use.
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(s.catalogue.gDB && s.catalogue.rsCatalog && s.catalogue.rsCompany && !s.catalogue.rsSpare);
    QVERIFY(s.catalogue.gDBUsePassword && s.catalogue.gDBHasPassword);
    QVERIFY(!catalogue::DatabaseNeedsUpgrade(*s.catalogue.gDB).value());

    db::Database &db = *s.catalogue.gDB;
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Item No'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Part Number'")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Other Discount'")), 1);
    // There are 24 labels, the full list, counting the renamed Item No and the added Other
    // Discount.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM LabelMaster")), 24);
    // Each catalogue keeps its own caption, now in the place of "Item No", and gets "Other Discount" once.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM OrderLabel WHERE DefaultName = 'Item No' AND LabelName = 'Part Number'")),
             catalogues);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM OrderLabel WHERE DefaultName = 'Part Number'")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM OrderLabel WHERE DefaultName = 'Other Discount' AND LabelName = 'Other Discount'")),
             catalogues);
    // The upgrade adds no WebOrderLabel rows, even with catalogues present.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM WebOrderLabel")), 0);
    CloseMainDatabase(m_state->catalogue);

    // The file is no longer plain, and only the key opens it.
    QVERIFY(!db::isPlaintextDatabaseFile(path));
    db::Error error;
    // Neither default options nor a wrong key opens the upgraded file; both fail with
    // ErrBadPassword.
    QVERIFY(!kv::test::take(db::Database::open(path, db::OpenOptions{}), &error));
    QCOMPARE(error.number, int(db::ErrBadPassword));
    QVERIFY(!kv::test::take(db::Database::open(path, db::OpenOptions{false, false, "SomeOtherLetters"}), &error));
    QCOMPARE(error.number, int(db::ErrBadPassword));
    QVERIFY(test::openKeyed(path));
}


void TestBuilderUpgrade::labelsPresentOnlyPasswordIsSet()
{
    // This file already has Item No and Other Discount, so only the key is missing.
    const QString path = test::makeOldFormatFile(m_dir.path(), false, true, 1, false);
    test::ScriptedUi ui;
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    const auto upgraded = UpgradeDatabase(m_state->catalogue);
    QVERIFY2(upgraded, qPrintable(upgraded.error().description));
    auto &db = *m_state->catalogue.gDB;
    // The one catalogue keeps its 24 order labels untouched, and the file ends up keyed and no
    // longer plain.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM OrderLabel")), 24);
    QVERIFY(db.isKeyed());
    CloseMainDatabase(m_state->catalogue);
    QVERIFY(!db::isPlaintextDatabaseFile(path));
}


QTEST_GUILESS_MAIN(TestBuilderUpgrade)
#include "tst_builderupgrade.moc"
