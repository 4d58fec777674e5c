/*
 * Tests Compact & Repair, backup and restore of the catalogue database in a temporary folder,
 * driving each through a scripted UI that records every message and supplies answers and file
 * choices. Before each test, init empties the folder and builds a fresh BuilderState and fixture
 * around the live "main.mdb", which holds the categories Tools and Empty. Helpers in the anonymous
 * namespace read and write files, list categories, and summarise a database so that a test can
 * tell the old file from the new one. Tests close the main database before comparing the live
 * file's bytes and reopen it afterwards. Races, faults and crashes are provoked at chosen points
 * through folder-call hooks, the compacted-copy hook, a writer thread, a separate SQLite client or
 * child processes, and each hook is cleared after use.
 */
#include "platform/AppPaths.h"
#include "builder/workspace/transfer/Maintenance.h"
#include "catalogue-db/Schema.h"
#include "builder/workspace/main/BuilderStartUp.h"
#include "builder/workspace/transfer/tests/TransferFixtures.h"
#include "platform/db/DatabaseKey.h"
#include "platform/testsupport/EveryFolderCall.h"
#include "platform/testsupport/FolderFaults.h"
#include "platform/testsupport/FolderModes.h"
#include "platform/testsupport/OtherSqliteClient.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/testsupport/Watchdog.h"
#include "platform/testsupport/Results.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using namespace kv;
using namespace kv::transfer;
namespace foldercalls = kv::platform::foldercalls;

namespace {

// Collects the text of every message the scripted UI recorded, in order, so a test can compare the
// whole dialogue with one QCOMPARE.
QStringList texts(const test::ScriptedUi &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.text;
    return list;
}

// Reads through the builder's own open connection, so gDB must be open; this shows what the
// builder sees, which may differ from what is on disk under another name.
QStringList categoryNames(const BuilderState &s)
{
    QStringList names;
    // Ordering by Code keeps the list in insertion order, so it can be compared with a literal
    // list such as {"Tools", "Empty"}.
    auto rs = s.catalogue.gDB->openRecordset(QStringLiteral("SELECT CategoryName FROM CategoryMaster ORDER BY Code"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        names << rs->value(0).toString();
    return names;
}

// A backup as an older version wrote it: no key and "Part Number" for "Item No".
QString makeOldBackup(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("mainback.mdb"));
    db::Error error;
    auto db = kv::test::take(db::Database::create(path, QByteArray()), &error);
    // Any failure is fatal rather than a test failure, because every caller needs the backup to
    // exist before it can test anything.
    if (!db || !catalogue::createSchema(*db))
        qFatal("old backup");
    // Writes every current label name but stores "Item No" as "Part Number", so a restore has to
    // rename it; restoreOldPlaintextBackup then counts exactly one "Item No".
    for (QString label : catalogue::orderLabelNames()) {
        if (label == QLatin1String("Item No"))
            label = QStringLiteral("Part Number");
        if (!db->execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES (?)"), {label}))
            qFatal("old backup labels");
    }
    // One catalog with the single category "Old category", which is the whole category list a
    // successful restore leaves behind.
    const int catalog = test::addCatalog(*db, QStringLiteral("Old"));
    test::addCategory(*db, catalog, QStringLiteral("Old category"));
    // The file is always named "mainback.mdb" inside `folder`, the name the restore asks the user
    // to pick.
    return path;
}

// Returns an empty array when the file does not open, so a file that does not exist compares equal
// to an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates or truncates the file, and succeeds only when the single write call takes every byte.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns bare names, not paths. Only rescue copies named after "main" match; beside a link's
// target the name follows the target instead (see linkedDatabaseStaysALink).
QStringList rescueCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("main-rescue-*.mdb")}, QDir::Files);
}

// Restores `backup` with both questions answered and checks that it was
// refused with a critical message naming `reason`, leaving the explorer and
// the program alone.
void restoreIsRefused(BuilderState &s, const QString &backup, const QString &reason)
{
    test::ScriptedUi ui;
    test::RecordingExplorer explorer(s);
    ui.choose(backup);
    ui.answer(ui::Answer::Yes, QStringLiteral("Do you want to restore?"));
    // A failed QVERIFY here returns only from this helper, so callers check
    // QTest::currentTestFailed() before going on.
    QVERIFY(!RestoreMainDatabase(s.catalogue, s.explorerLink));
    QVERIFY2(ui.messages.last().text.contains(reason), qPrintable(ui.messages.last().text));
    QCOMPARE(ui.messages.last().icon, ui::Icon::Critical);
    QVERIFY(!texts(ui).contains(QStringLiteral("Restore Complete")));
    QVERIFY(explorer.calls.isEmpty());
    // ended stays false: a refused restore does not end the program.
    QVERIFY(!ui.ended);
}

// SQL that adds a category named `name` beside the category `code`.
QByteArray addCategorySql(const QString &name, int code)
{
    // Copies the CatalogCode of category `code`, so the new category lands in the same catalog;
    // nothing is inserted if no category has that code. Returns UTF-8 bytes for
    // OtherSqliteClient::run, and Database::execute callers convert back with QString::fromUtf8.
    return QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName) "
                          "SELECT CatalogCode, '%1' FROM CategoryMaster WHERE Code = %2")
        .arg(name)
        .arg(code)
        .toUtf8();
}

// How many categories of `name` the database at `path` holds; -1 when it does not open.
int categoriesNamed(const QString &path, const QString &name)
{
    db::Error error;
    // Opens its own connection with the database key, independent of the builder's, so it can look
    // at any file, such as a rescue copy or a link's target.
    auto database = kv::test::take(db::Database::open(path, db::OpenOptions{false, true, db::databaseKey()}), &error);
    if (!database)
        return -1;
    const auto n = database->scalar(QStringLiteral("SELECT count(*) FROM CategoryMaster WHERE CategoryName = ?"), {name});
    // -1 also when the count query fails, so -1 never stands for zero matches.
    return n ? n->toInt() : -1;
}

// What the catalogue database at `path` holds, for telling one database from
// another: its categories and its count of items; empty when it does not
// open with the key or fails the integrity check.
QString databaseRows(const QString &path)
{
    // The integrity check runs first, so a damaged or foreign file yields an empty string instead
    // of partial rows.
    if (!isCatalogueDatabase(path))
        return {};
    db::Error error;
    auto database = kv::test::take(db::Database::open(path, db::OpenOptions{false, true, db::databaseKey()}), &error);
    if (!database)
        return {};
    QStringList rows;
    auto rs = database->openRecordset(QStringLiteral("SELECT CategoryName FROM CategoryMaster ORDER BY Code"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        rows << rs->value(0).toString();
    const auto items = database->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster"));
    // For example, categories Tools and Empty with 2 items give "Tools,Empty; items 2"; a failed
    // count shows "?" in place of the number.
    return rows.join(u',') + QStringLiteral("; items ") + (items ? items->toString() : QStringLiteral("?"));
}

// The files of `folder`, name and content, but for the names `skip` accepts.
QMap<QString, QByteArray> filesOf(const QString &folder, const std::function<bool(const QString &)> &skip)
{
    // Keyed by name, so comparing two maps checks both the set of names and each file's bytes.
    // Hidden and system entries are listed too. A `skip` returning true leaves the name out, and
    // tests pass !isWorkFileName to keep only work files.
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!skip(name))
            files.insert(name, fileBytes(QDir(folder).filePath(name)));
    return files;
}

bool isWorkFileName(const QString &name)
{
    // Matches any name beginning with the compaction work file's name, which includes its
    // "-journal", and any backup temporary that begins ".mainback.mdb." and contains ".tmp"
    // anywhere after it.
    return name.startsWith(QString::fromLatin1(kCompactFileName))
           || (name.startsWith(QStringLiteral(".mainback.mdb.")) && name.contains(QStringLiteral(".tmp")));
}

// stat follows links, so for a symlink this is the inode of its target; 0 when stat fails. A
// changed inode is how the tests see that a rename put a new file in place.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Each slot is one QTest case, and a slot ending in _data supplies the rows for the slot of the
// same name. QTest calls init before every case.
class TestMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void compactKeepsDataAndKey();
    void compactRemovesStaleWorkFile();
    void backupCopiesAndAsksBeforeReplacing();
    void backupRefusesMissingFolder();
    void backupFailureIsReported();
    void restoreOldPlaintextBackup();
    void restoreRefusesNonDatabase_data();
    void restoreRefusesNonDatabase();
    void restoreWrongNameThenCancel();
    void restoreAnsweredNo();
    void backupDuringLongWriteIsConsistent();
    void restoreRefusesDamagedBackup_data();
    void restoreRefusesDamagedBackup();
    void restoreRefusedWhileDatabaseInUse();
    void restoreWithoutHardLinksKeepsACopy_data();
    void restoreWithoutHardLinksKeepsACopy();
    void nonRegularFilesRefused_data();
    void nonRegularFilesRefused();
    void staleWorkFilesRemovedAtStartUp();
    void compactionKeepsAnotherProgramsWrite();
    void catalogueDatabaseCheckSaysWhy_data();
    void catalogueDatabaseCheckSaysWhy();
    void restoreSeesOtherSqliteClients_data();
    void restoreSeesOtherSqliteClients();
    void compactionRefusedWhenLiveFileTakenMeanwhile_data();
    void compactionRefusedWhenLiveFileTakenMeanwhile();
    void linkedDatabaseStaysALink_data();
    void linkedDatabaseStaysALink();
    void backupRemovesItsStaleWorkFiles_data();
    void backupRemovesItsStaleWorkFiles();
    void backupLeavesNoStaleJournal_data();
    void backupLeavesNoStaleJournal();
    void compactionOnFullDiskSaysNotEnoughSpace();
    void stoppedWorkLeavesTheDatabaseAsItWas_data();
    void stoppedWorkLeavesTheDatabaseAsItWas();
    void faultAtEveryFolderStep_data();
    void faultAtEveryFolderStep();

private:
    // Always the path inside m_dir; tests that point the builder elsewhere change gDBPath, not
    // this.
    QString live() const { return m_dir.filePath(QStringLiteral("main.mdb")); }
    QTemporaryDir m_dir;
    // Held by pointer so that init can replace the whole state per test, leaving no connection or
    // path from the previous one.
    std::unique_ptr<BuilderState> m_state;
    // The fixture's category codes m_f.tools and m_f.empty are used throughout, and Tools starts
    // with 2 items.
    test::TransferFixture m_f;
};

void TestMaintenance::init()
{
    // Removes everything a previous test left, subfolders included, then recreates the folder so
    // the fixture can write main.mdb into it.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    m_state = std::make_unique<BuilderState>();
    // Builds the live database that every test starts from.
    m_f = test::makeTransferFixture(*m_state, m_dir.path());
}

void TestMaintenance::compactKeepsDataAndKey()
{
    // Leaves main.mdb readable and writable by its owner only, so the test can see whether
    // compaction gives the new file the same mode.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(live(), ownerOnly));
    test::ScriptedUi ui;
    QVERIFY(CompactMainDatabase(m_state->catalogue));
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Database Compacted...")});
    QCOMPARE(ui.messages.at(0).title, QStringLiteral("Compact & Repair Database"));
    // A busy depth of 0 means every busy indicator raised during the work was lowered again.
    QCOMPARE(ui.busyDepth, 0);
    // Both the connection and the item recordset are open again after compaction.
    QVERIFY(m_state->catalogue.gDB && m_state->catalogue.rsItem);
    QCOMPARE(test::itemCount(*m_state, m_f.tools), 2);
    // Still keyed: the compacted file was not written as plaintext.
    QVERIFY(!db::isPlaintextDatabaseFile(live()));
    QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kCompactFileName))));
    // Owner bits as before, nothing for group or others.
    QCOMPARE(QFileInfo(live()).permissions() & QFileDevice::Permissions(0x7077), ownerOnly);
}

void TestMaintenance::compactRemovesStaleWorkFile()
{
    // A file under the work file's name, as a failed earlier run could leave; compaction must
    // proceed despite it and leave none behind.
    const QString stale = m_dir.filePath(QString::fromLatin1(kCompactFileName));
    {
        QFile f(stale);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("left over from a failed run");
    }
    test::ScriptedUi ui;
    QVERIFY(CompactMainDatabase(m_state->catalogue));
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Database Compacted...")});
    QVERIFY(!QFile::exists(stale));
    QCOMPARE(categoryNames(*m_state), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
}

void TestMaintenance::backupCopiesAndAsksBeforeReplacing()
{
    const QString folder = m_dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    // The path a backup into `folder` writes; filling it first stands in for an earlier backup.
    const QString target = backupFilePath(folder);
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older backup");
    }
    test::ScriptedUi ui;
    // Answering No leaves the earlier file untouched: it keeps its 12 bytes, the length of "older
    // backup", and the call returns false.
    ui.answer(ui::Answer::No, QStringLiteral("Do You Want to Overwrite"));
    QVERIFY(!BackupMainDatabase(m_state->catalogue, folder));
    QCOMPARE(QFileInfo(target).size(), qint64(12));
    QVERIFY(m_state->catalogue.gDB);

    ui.answer(ui::Answer::Yes, QStringLiteral("Do You Want to Overwrite"));
    // Answered Yes, the backup replaces it with a byte-for-byte copy of the live file, checked
    // while the builder still has the live file open.
    QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
    QCOMPARE(ui.messages.last().text, QStringLiteral("Backup Process Complete..."));
    QCOMPARE(ui.messages.last().title, QStringLiteral("Backup"));
    QVERIFY(isCatalogueDatabase(target));
    QFile a(live()), b(target);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    QVERIFY(m_state->catalogue.gDB);
}

void TestMaintenance::backupRefusesMissingFolder()
{
    test::ScriptedUi ui;
    // A folder that does not exist is refused with a single message before any question is asked.
    QVERIFY(!BackupMainDatabase(m_state->catalogue, m_dir.filePath(QStringLiteral("nowhere"))));
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Please Select Valid Path")});
}

void TestMaintenance::backupFailureIsReported()
{
    const QString folder = m_dir.filePath(QStringLiteral("blocked"));
    // A directory stands where the backup file should go, so writing the backup there fails.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/mainback.mdb")));
    test::ScriptedUi ui;
    ui.answer(ui::Answer::Yes);
    // The call returns true although the copy failed; the failure shows only in the last message,
    // which begins "Error:".
    QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
    QVERIFY(ui.messages.last().text.startsWith(QStringLiteral("Error:")));
    QVERIFY(m_state->catalogue.gDB);
    QCOMPARE(test::itemCount(*m_state, m_f.tools), 2);
}

void TestMaintenance::restoreOldPlaintextBackup()
{
    // The builder works on a file elsewhere; the restore puts "main.mdb" in its folder.
    const QString elsewhere = m_dir.filePath(QStringLiteral("other/work.mdb"));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("other"))));
    QVERIFY(QFile::copy(live(), elsewhere));
    // The builder is moved to a copy in "other", so that its gDBPath is not main.mdb when the
    // restore starts.
    CloseMainDatabase(m_state->catalogue);
    m_state->catalogue.gDBPath = elsewhere;
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));

    // A journal left beside the old "main.mdb" by a crash must not be played
    // back into the restored file.
    {
        QFile journal(live() + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(4096, '\x11'));
    }
    const QString backup = makeOldBackup(m_dir.filePath(QStringLiteral("saved")));
    // main.mdb is not open by the builder at this point, so these bytes are exactly what the
    // rescue copy should hold.
    const QByteArray replaced = fileBytes(live());
    test::ScriptedUi ui;
    test::RecordingExplorer explorer(*m_state);
    ui.choose(backup);
    ui.answer(ui::Answer::Yes, QStringLiteral("Do you want to restore?"));
    // Both the file choice and the Yes were queued before the call, so the whole restore runs
    // without waiting for input.
    QVERIFY(RestoreMainDatabase(m_state->catalogue, m_state->explorerLink));
    // The replaced database stays beside it, with the journal that belongs to it.
    const QStringList rescues = rescueCopies(m_dir.path());
    QCOMPARE(rescues.size(), 1);
    QCOMPARE(fileBytes(m_dir.filePath(rescues.first())), replaced);
    // The 4096-byte journal went along with the rescue copy instead of being played back into the
    // restored file.
    QCOMPARE(QFileInfo(m_dir.filePath(rescues.first() + QStringLiteral("-journal"))).size(), qint64(4096));
    QCOMPARE(texts(ui), (QStringList{QStringLiteral("Do you want to restore?"), QStringLiteral("Restore Complete")}));
    // The explorer is refreshed and then its tree clicked, in that order.
    QCOMPARE(explorer.calls, (QStringList{QStringLiteral("RefreshExplorer(1,0)"), QStringLiteral("Tree1_Click")}));

    auto &s = *m_state;
    // After the restore the builder works on main.mdb in the test folder, not on the copy it had
    // open before.
    QCOMPARE(s.catalogue.gDBPath, live());
    QVERIFY(s.catalogue.gDB && !s.catalogue.gDB->isExclusive());
    QCOMPARE(categoryNames(*m_state), QStringList{QStringLiteral("Old category")});
    // Upgraded: keyed, and the label renamed.
    QVERIFY(!db::isPlaintextDatabaseFile(live()));
    // Exactly one "Item No" label: the old "Part Number" was renamed, not duplicated.
    QCOMPARE(s.catalogue.gDB->scalar(QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Item No'"))
                 ->toInt(),
             1);
    QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kRestoreWorkFileName))));
    QVERIFY(!QFile::exists(live() + QStringLiteral("-journal")));
    // The file the builder had open before is left in place.
    QVERIFY(QFile::exists(elsewhere));
    // The chosen backup is still plaintext: the upgrade is made on a copy, never on the backup
    // itself.
    QVERIFY(db::isPlaintextDatabaseFile(backup));
}

void TestMaintenance::restoreRefusesNonDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    // Three contents: a line of text, no bytes at all, and 8192 identical bytes.
    QTest::newRow("text") << QByteArray("Category Name = not a database\r\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random") << QByteArray(8192, '\x5a');
}

void TestMaintenance::restoreRefusesNonDatabase()
{
    QFETCH(QByteArray, content);
    const QString folder = m_dir.filePath(QStringLiteral("junk"));
    QVERIFY(QDir().mkpath(folder));
    const QString junk = QDir(folder).filePath(QStringLiteral("mainback.mdb"));
    {
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The live bytes are read while the builder has the file open and compared again after
    // closing, at the end.
    QFile before(live());
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray liveBytes = before.readAll();
    before.close();

    test::ScriptedUi ui;
    test::RecordingExplorer explorer(*m_state);
    ui.choose(junk);
    ui.answer(ui::Answer::Yes);
    QVERIFY(!RestoreMainDatabase(m_state->catalogue, m_state->explorerLink));
    QVERIFY(ui.messages.last().text.contains(QStringLiteral("is not a catalogue database")));
    QCOMPARE(ui.messages.last().icon, ui::Icon::Critical);
    QVERIFY(!texts(ui).contains(QStringLiteral("Restore Complete")));
    QVERIFY(explorer.calls.isEmpty());
    QVERIFY(!ui.ended);
    QVERIFY(m_state->catalogue.gDB);
    QCOMPARE(m_state->catalogue.gDBPath, live());
    QCOMPARE(categoryNames(*m_state), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
    // A refused restore leaves no restore work file behind.
    QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kRestoreWorkFileName))));
    CloseMainDatabase(m_state->catalogue);
    QFile after(live());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), liveBytes);
}

void TestMaintenance::restoreWrongNameThenCancel()
{
    test::ScriptedUi ui;
    // The same name with different case is refused, and the chooser opens again; the empty choice
    // that follows cancels.
    ui.choose(m_dir.filePath(QStringLiteral("MainBack.mdb")));
    ui.choose(QString());
    QVERIFY(!RestoreMainDatabase(m_state->catalogue, m_state->explorerLink));
    // Exactly one message, the refusal; the cancel itself says nothing.
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Plese Select 'mainback.mdb'")});
    QVERIFY(m_state->catalogue.gDB);
}

void TestMaintenance::restoreAnsweredNo()
{
    const QString backup = makeOldBackup(m_dir.filePath(QStringLiteral("saved")));
    test::ScriptedUi ui;
    test::RecordingExplorer explorer(*m_state);
    ui.choose(backup);
    // Answering No to the restore question stops it before anything changes, and the explorer is
    // not called.
    ui.answer(ui::Answer::No);
    QVERIFY(!RestoreMainDatabase(m_state->catalogue, m_state->explorerLink));
    QVERIFY(m_state->catalogue.gDB);
    QVERIFY(explorer.calls.isEmpty());
    QCOMPARE(categoryNames(*m_state), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
}

void TestMaintenance::backupDuringLongWriteIsConsistent()
{
    // Enough rows that a writer's transaction spills changed pages into the
    // file long before it commits.
    constexpr int kRows = 600;
    // Only used to seed the rows before the writer starts; the backup later keeps gDB open, as
    // round 1 checks.
    auto &database = *m_state->catalogue.gDB;
    {
        db::Transaction t(database);
        // 600 new rows beside the fixture's 2 Tools items, hence kRows + 2 in every backup.
        for (int i = 0; i < kRows; ++i)
            QVERIFY(database.execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName) VALUES (?, ?)"),
                                     {m_f.tools, QStringLiteral("Row %1").arg(i)}));
        // Every Tools row gets PartNo "v0" and a 4000-character ItemDetails, so version 0 is the
        // committed starting point.
        QVERIFY(database.execute(QStringLiteral("UPDATE ItemMaster SET PartNo = 'v0', ItemDetails = ? WHERE CategoryCode = ?"),
                                 {QString(4000, QLatin1Char('0')), m_f.tools}));
        QVERIFY(t.commit());
    }

    // A second connection rewrites every row in a long transaction, giving
    // all rows one new version; each backup starts while the changed pages
    // already stand in the file but are not yet committed.
    std::atomic<bool> stop{false};
    // requested is the version the main thread wants written next, writing the version updated but
    // not yet committed, and committed the last version committed.
    std::atomic<int> requested{0}, writing{0}, committed{0};
    std::thread writer([&] {
        db::Error error;
        auto other = kv::test::take(db::Database::open(live(), db::OpenOptions{false, false, db::databaseKey()}), &error);
        // A 20-page cache cannot hold 600 rows of 4000 characters, so the update has to write
        // changed pages into the file before it commits.
        if (!other || !other->execute(QStringLiteral("PRAGMA cache_size = 20")))
            return;
        while (!stop) {
            // The next version is one past the last committed; the writer waits in 5 ms steps
            // until the main thread requests it or BEGIN succeeds.
            const int version = committed + 1;
            if (requested < version || !other->beginTransaction()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const bool ok = other->execute(QStringLiteral("UPDATE ItemMaster SET PartNo = ?, ItemDetails = ? "
                                                          "WHERE CategoryCode = ?"),
                                           {QStringLiteral("v%1").arg(version),
                                            QString(4000, QLatin1Char(char('0' + version % 10))), m_f.tools});
            // Announces the uncommitted version, then keeps the transaction open for 300 ms so the
            // backup starts inside it.
            writing = version;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // On a failed update or commit the transaction is rolled back and, since committed is
            // unchanged, the same version is tried again.
            if (ok && other->commit())
                committed = version;
            else
                other->rollback();
        }
    });
    // Stops and joins the writer even when a QVERIFY returns early, so the thread never outlives
    // the locals it captures by reference.
    const auto stopWriter = qScopeGuard([&] {
        stop = true;
        writer.join();
    });

    const QString folder = m_dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    test::ScriptedUi ui;
    for (int round = 1; round <= 3; ++round) {
        requested = round;
        // Waits up to 10 s until the writer has this round's version in the file but not
        // committed.
        QTRY_COMPARE_WITH_TIMEOUT(writing.load(), round, 10000);
        if (round > 1)
            ui.answer(ui::Answer::Yes, QStringLiteral("Do You Want to Overwrite"));
        QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
        QCOMPARE(ui.messages.last().text, QStringLiteral("Backup Process Complete..."));
        QVERIFY(m_state->catalogue.gDB);
        // Waits for this round's commit, so the next round starts from a known committed version.
        QTRY_COMPARE_WITH_TIMEOUT(committed.load(), round, 10000);

        db::Error error;
        auto copy = kv::test::take(db::Database::open(backupFilePath(folder), db::OpenOptions{false, true, db::databaseKey()}), &error);
        QVERIFY2(copy, qPrintable(error.description));
        QVERIFY(copy->isKeyed());
        const auto sound = copy->checkIntegrity();
        QVERIFY2(sound, qPrintable(sound.error().description));
        // One version throughout: the one before this round's write, or its own.
        QCOMPARE(copy->scalar(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT PartNo, ItemDetails FROM ItemMaster "
                                             "WHERE CategoryCode = ?)"),
                              {m_f.tools})->toInt(),
                 1);
        const QString version = copy->scalar(QStringLiteral("SELECT PartNo FROM ItemMaster WHERE CategoryCode = ?"),
                                             {m_f.tools})->toString();
        // In round 1 either "v0" or "v1" is accepted: the state before this round's write, or
        // after its commit.
        QVERIFY2(version == QStringLiteral("v%1").arg(round - 1) || version == QStringLiteral("v%1").arg(round),
                 qPrintable(version));
        QCOMPARE(copy->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ?"), {m_f.tools})->toInt(),
                 kRows + 2);
    }
}

void TestMaintenance::restoreRefusesDamagedBackup_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<qint64>("damageAt"); // a page past the first, which the opening alone reads
    // The keyed row damages at offset 16384 and the plaintext row at offset 8192.
    QTest::newRow("keyed") << true << qint64(4096 * 4);
    QTest::newRow("plaintext") << false << qint64(4096 * 2);
}

void TestMaintenance::restoreRefusesDamagedBackup()
{
    QFETCH(bool, keyed);
    QFETCH(qint64, damageAt);
    const QString folder = m_dir.filePath(QStringLiteral("saved"));
    QString backup;
    // The keyed backup is a copy of the live file taken with the builder closed, so the copy is
    // complete before the damage.
    if (keyed) {
        QVERIFY(QDir().mkpath(folder));
        backup = QDir(folder).filePath(QStringLiteral("mainback.mdb"));
        CloseMainDatabase(m_state->catalogue);
        QVERIFY(QFile::copy(live(), backup));
        QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    } else {
        backup = makeOldBackup(folder);
    }
    // Sound before the damage: only the damage can make the restore refuse.
    QVERIFY(isCatalogueDatabase(backup));
    {
        QFile f(backup);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The file must reach a full 4096 bytes past the offset, so the overwrite damages existing
        // content instead of extending the file.
        QVERIFY(f.size() > damageAt + 4096);
        QVERIFY(f.seek(damageAt));
        QCOMPARE(f.write(QByteArray(4096, '\x5a')), qint64(4096));
    }
    // The live bytes are taken with the database closed, then it is reopened for the restore.
    CloseMainDatabase(m_state->catalogue);
    const QByteArray liveBytes = fileBytes(live());
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));

    restoreIsRefused(*m_state, backup, QStringLiteral("is not a catalogue database"));
    // restoreIsRefused stops only itself on failure; this stops the test as well.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(categoryNames(*m_state), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
    QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kRestoreWorkFileName))));
    QVERIFY(rescueCopies(m_dir.path()).isEmpty());
    CloseMainDatabase(m_state->catalogue);
    QCOMPARE(fileBytes(live()), liveBytes);
}

void TestMaintenance::restoreRefusedWhileDatabaseInUse()
{
    db::Error error;
    // A second connection through the builder's own layer, kept open for the whole test as another
    // builder would.
    auto other = kv::test::take(db::Database::open(live(), db::OpenOptions{false, false, db::databaseKey()}), &error);
    QVERIFY2(other, qPrintable(error.description));
    const QString backup = makeOldBackup(m_dir.filePath(QStringLiteral("saved")));
    const QByteArray liveBytes = fileBytes(live());

    restoreIsRefused(*m_state, backup, QStringLiteral("is open in another program"));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fileBytes(live()), liveBytes);
    QVERIFY(rescueCopies(m_dir.path()).isEmpty());

    // The other program still works on the very file the builder has open.
    QVERIFY(other->execute(QStringLiteral("UPDATE CategoryMaster SET CategoryName = 'Renamed' WHERE Code = ?"), {m_f.empty}));
    QCOMPARE(categoryNames(*m_state), (QStringList{QStringLiteral("Tools"), QStringLiteral("Renamed")}));
}

void TestMaintenance::restoreWithoutHardLinksKeepsACopy_data()
{
    // Each row is the errno the hook returns for the hard-link call.
    QTest::addColumn<int>("noLinks"); // what the file system answers a hard link with
    QTest::newRow("EPERM") << EPERM;
    QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP;
}

// The database a restore replaces is kept under a second name; where the
// file system has no hard links, as a copy of its own.
void TestMaintenance::restoreWithoutHardLinksKeepsACopy()
{
    QFETCH(int, noLinks);
    const QString backup = makeOldBackup(m_dir.filePath(QStringLiteral("saved")));
    CloseMainDatabase(m_state->catalogue);
    const QByteArray replaced = fileBytes(live());
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    test::ScriptedUi ui;
    test::RecordingExplorer explorer(*m_state);
    ui.choose(backup);
    ui.answer(ui::Answer::Yes, QStringLiteral("Do you want to restore?"));
    bool linkAsked = false;
    // Lets every folder call through except Link, which gets this row's errno; linkAsked records
    // that the restore tried a hard link at all.
    foldercalls::setHook([&](const foldercalls::Attempt &step) {
        if (step.call != foldercalls::Call::Link)
            return 0;
        linkAsked = true;
        return noLinks;
    });
    const bool restored = RestoreMainDatabase(m_state->catalogue, m_state->explorerLink);
    // The hook is cleared before any check, so a failing QVERIFY cannot leave it installed for
    // later tests.
    foldercalls::setHook({});
    QVERIFY(restored);
    QVERIFY(linkAsked);
    QCOMPARE(texts(ui).last(), QStringLiteral("Restore Complete"));
    const QStringList rescues = rescueCopies(m_dir.path());
    QCOMPARE(rescues.size(), 1);
    // With no hard link available, the rescue copy is a full copy holding the bytes main.mdb had
    // before.
    QCOMPARE(fileBytes(m_dir.filePath(rescues.first())), replaced);
    QCOMPARE(categoryNames(*m_state), QStringList{QStringLiteral("Old category")});
}

void TestMaintenance::nonRegularFilesRefused_data()
{
    QTest::addColumn<bool>("fifo"); // else a link to a device that never ends
    QTest::addColumn<bool>("backup"); // else a restore
    QTest::newRow("backup onto a FIFO") << true << true;
    QTest::newRow("backup onto a device") << false << true;
    QTest::newRow("restore from a FIFO") << true << false;
    QTest::newRow("restore from a device") << false << false;
}

void TestMaintenance::nonRegularFilesRefused()
{
    QFETCH(bool, fifo);
    QFETCH(bool, backup);
    const QString folder = m_dir.filePath(QStringLiteral("odd"));
    QVERIFY(QDir().mkpath(folder));
    const QString odd = QDir(folder).filePath(QStringLiteral("mainback.mdb"));
    // A FIFO named like the backup: opening it to read or write can block.
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), odd));
    const QByteArray liveBytes = fileBytes(live());

    test::ScriptedUi ui;
    test::RecordingExplorer explorer(*m_state);
    if (backup) {
        ui.answer(ui::Answer::Yes, QStringLiteral("Do You Want to Overwrite"));
        // The call runs under a watchdog, since a FIFO or endless device could otherwise keep it
        // from returning.
        test::Watchdog watchdog("The backup");
        // As with other backup failures, the call returns true and the error shows only in the
        // message.
        QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
        QVERIFY(ui.messages.last().text.startsWith(QStringLiteral("Error:")));
        QVERIFY(!texts(ui).contains(QStringLiteral("Backup Process Complete...")));
    } else {
        ui.choose(odd);
        ui.answer(ui::Answer::Yes, QStringLiteral("Do you want to restore?"));
        test::Watchdog watchdog("The restore");
        QVERIFY(!RestoreMainDatabase(m_state->catalogue, m_state->explorerLink));
        QVERIFY(ui.messages.last().text.contains(QStringLiteral("is not a catalogue database")));
        QVERIFY(explorer.calls.isEmpty());
    }
    QVERIFY(!ui.ended);
    QVERIFY(m_state->catalogue.gDB);
    QCOMPARE(m_state->catalogue.gDBPath, live());
    // Nothing was put in the odd file's place.
    struct stat info {};
    // lstat looks at the entry itself, not at /dev/zero behind the link, so a replaced link would
    // show here.
    QCOMPARE(::lstat(QFile::encodeName(odd).constData(), &info), 0);
    QVERIFY(fifo ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode));
    // The folder still holds only the odd entry: no temporary file was left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("mainback.mdb")});
    CloseMainDatabase(m_state->catalogue);
    QCOMPARE(fileBytes(live()), liveBytes);
}

void TestMaintenance::staleWorkFilesRemovedAtStartUp()
{
    // Closed so that the start-up preparation and reopening below run as they would at program
    // start.
    CloseMainDatabase(m_state->catalogue);
    const QDir dir(m_dir.path());
    const QStringList stale{QStringLiteral("maincompact.mdb"), QStringLiteral("maincompact.mdb-journal"),
                            QStringLiteral("mainrestore.mdb"), QStringLiteral("mainrestore.mdb-journal"),
                            QStringLiteral(".mainback.mdb.0123456789abcdef0123456789abcdef.tmp")};
    // Files that only look alike, and the database with its backup, stay.
    const QStringList kept{QStringLiteral("main.mdb"), QStringLiteral("mainback.mdb"), QStringLiteral(".mainback.mdb.old"),
                           QStringLiteral("maincompact.mdb.txt")};
    // kept.mid(1) skips main.mdb, which already exists and must keep its data.
    for (const QString &name : stale + kept.mid(1))
        QVERIFY(writeFile(dir.filePath(name), "left over"));
    const auto present = [&](const QStringList &names) {
        for (const QString &name : names)
            if (!QFile::exists(dir.filePath(name)))
                return false;
        return true;
    };

    // A builder at work in the folder keeps its work files.
    {
        // While a builder holds the folder, start-up preparation leaves every work file in place.
        WorkFolderHold busy(m_dir.path());
        mainwindow::PrepareBuilderState(m_state->catalogue, m_state->images);
        QVERIFY(present(stale));
    }
    // Once the hold is released, the same preparation removes the stale files and keeps the
    // look-alikes.
    mainwindow::PrepareBuilderState(m_state->catalogue, m_state->images);
    for (const QString &name : stale)
        QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
    QVERIFY(present(kept));
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    QCOMPARE(m_state->catalogue.gDBPath, live());
    QCOMPARE(categoryNames(*m_state), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
}

void TestMaintenance::compactionKeepsAnotherProgramsWrite()
{
    // Another program opens the file the moment compaction lets go of it and
    // writes a row. Whichever way the race goes, that row must be in the
    // working database afterwards: never in a file the rename threw away.
    for (int round = 0; round < 4; ++round) {
        const QString name = QStringLiteral("Late %1").arg(round);
        std::atomic<bool> wrote{false};
        std::thread other([&] {
            const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Waits until compaction holds the file exclusively, then comes in
            // as soon as it can.
            const int probe = ::open(QFile::encodeName(live()).constData(), O_RDONLY | O_CLOEXEC);
            while (std::chrono::steady_clock::now() < giveUpAt) {
                // The non-blocking shared lock fails once compaction holds the file exclusively;
                // until then it is taken and released at once, and the loop polls again.
                if (::flock(probe, LOCK_SH | LOCK_NB) != 0)
                    break;
                ::flock(probe, LOCK_UN);
            }
            ::close(probe);
            // Then keeps opening and inserting until one insert succeeds or the 10 seconds run
            // out.
            while (!wrote && std::chrono::steady_clock::now() < giveUpAt) {
                auto opened = db::Database::open(live(), db::OpenOptions{false, false, db::databaseKey()});
                if (!opened)
                    continue;
                if (opened.value()->execute(QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName) "
                                                           "SELECT CatalogCode, ? FROM CategoryMaster WHERE Code = ?"),
                                            {name, m_f.empty}))
                    wrote = true;
            }
        });
        test::ScriptedUi ui;
        // Compaction may succeed or be refused because the other program came in; either is fine.
        static_cast<void>(CompactMainDatabase(m_state->catalogue));
        other.join(); // it gets in at the latest once compaction is over
        QVERIFY(wrote);
        QVERIFY(m_state->catalogue.gDB);
        // The row is visible through the builder's reopened connection, so it went into the file
        // now named main.mdb.
        QVERIFY2(categoryNames(*m_state).contains(name), qPrintable(name));
    }
}

void TestMaintenance::catalogueDatabaseCheckSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sound");
    // A text the error contains; empty: any description will do.
    QTest::addColumn<QString>("why");
    QTest::newRow("sound old backup") << QStringLiteral("backup") << true << QString();
    // A database with a table dropped must be refused with a message naming that table.
    QTest::newRow("a table missing") << QStringLiteral("no labels") << false
                                     << QStringLiteral("The table LabelMaster is missing.");
    QTest::newRow("text file") << QStringLiteral("text") << false << QString();
    // For a file that does not exist, the error names the file.
    QTest::newRow("missing file") << QStringLiteral("missing") << false << QStringLiteral("mainback.mdb");
}

void TestMaintenance::catalogueDatabaseCheckSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(bool, sound);
    QFETCH(QString, why);
    const QString folder = m_dir.filePath(QStringLiteral("check"));
    QString path = QDir(folder).filePath(QStringLiteral("mainback.mdb"));
    if (kind == QLatin1String("backup") || kind == QLatin1String("no labels")) {
        path = makeOldBackup(folder);
        if (kind == QLatin1String("no labels")) {
            db::Error error;
            // Opened without the key, as makeOldBackup created it, to drop the table.
            auto db = kv::test::take(db::Database::open(path, db::OpenOptions{false, false, QByteArray()}), &error);
            QVERIFY2(db, qPrintable(error.description));
            QVERIFY(db->execute(QStringLiteral("DROP TABLE LabelMaster")));
        }
    } else {
        QVERIFY(QDir().mkpath(folder));
        if (kind == QLatin1String("text"))
            QVERIFY(writeFile(path, "Category Name = not a database\r\n"));
    }
    const auto checked = isCatalogueDatabase(path);
    if (sound) {
        QVERIFY2(checked, qPrintable(checked.error().description));
        return;
    }
    QVERIFY(!checked);
    // Every refusal carries a non-zero number and a description. An empty `why` matches any
    // description, since every string contains the empty string.
    QVERIFY(checked.error().number != 0);
    QVERIFY(!checked.error().description.isEmpty());
    QVERIFY2(checked.error().description.contains(why), qPrintable(checked.error().description));
}

void TestMaintenance::restoreSeesOtherSqliteClients_data()
{
    // Whether the other client is still in its write transaction when the
    // restore starts; else it committed before.
    QTest::addColumn<bool>("writing");
    QTest::newRow("a write transaction open") << true;
    QTest::newRow("committed before") << false;
}

void TestMaintenance::restoreSeesOtherSqliteClients()
{
    QFETCH(bool, writing);
    const QString row = QStringLiteral("Written elsewhere");
    // A separate SQLite client on the live file, outside the builder's database layer.
    test::OtherSqliteClient other(live(), db::databaseKey());
    QVERIFY2(other.ok(), qPrintable(other.error()));
    // BEGIN IMMEDIATE takes the write lock at once, so the client is already a writer before its
    // insert.
    QVERIFY(other.run("BEGIN IMMEDIATE"));
    QVERIFY2(other.run(addCategorySql(row, m_f.empty)), qPrintable(other.error()));
    if (!writing)
        QVERIFY2(other.run("COMMIT"), qPrintable(other.error()));
    const QString backup = makeOldBackup(m_dir.filePath(QStringLiteral("saved")));
    const QByteArray liveBytes = fileBytes(live());

    if (writing) {
        // With the client's write transaction still open, the restore is refused.
        restoreIsRefused(*m_state, backup, QStringLiteral("is open in another program"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fileBytes(live()), liveBytes);
        QVERIFY(rescueCopies(m_dir.path()).isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kRestoreWorkFileName))));
        // The client's work goes on in the working database.
        QVERIFY2(other.run("COMMIT"), qPrintable(other.error()));
        QVERIFY(categoryNames(*m_state).contains(row));
        return;
    }
    test::ScriptedUi ui;
    ui.choose(backup);
    ui.answer(ui::Answer::Yes, QStringLiteral("Do you want to restore?"));
    QVERIFY(RestoreMainDatabase(m_state->catalogue, m_state->explorerLink));
    QCOMPARE(ui.messages.last().text, QStringLiteral("Restore Complete"));
    const QStringList rescues = rescueCopies(m_dir.path());
    QCOMPARE(rescues.size(), 1);
    // When the client committed first, the restore goes ahead, and the client's row is found once
    // in the rescue copy, not in the restored database.
    QCOMPARE(categoriesNamed(m_dir.filePath(rescues.first()), row), 1);
    QCOMPARE(categoryNames(*m_state), QStringList{QStringLiteral("Old category")});
}

void TestMaintenance::compactionRefusedWhenLiveFileTakenMeanwhile_data()
{
    // Who opens the live file once the compacted copy is made: a builder
    // (the layer's own open), or another SQLite client reading it.
    QTest::addColumn<bool>("builder");
    QTest::addColumn<QString>("said");
    QTest::newRow("a builder") << true << QStringLiteral("is open in another program");
    QTest::newRow("an SQLite client") << false << QStringLiteral("is in use by another program");
}

void TestMaintenance::compactionRefusedWhenLiveFileTakenMeanwhile()
{
    QFETCH(bool, builder);
    QFETCH(QString, said);
    const QByteArray liveBytes = fileBytes(live());
    // The stamp, together with the bytes, shows at the end whether the live file was replaced or
    // written.
    const platform::FileStamp liveStamp = platform::fileStamp(live());
    std::unique_ptr<db::Database> otherBuilder;
    std::unique_ptr<test::OtherSqliteClient> otherClient;
    QString hookedPath;
    // Called once the compacted copy exists; it opens the live file with another builder
    // connection or starts a reading transaction with the client, and keeps it until after
    // compaction.
    setCompactedCopyMadeHook([&](const QString &path) {
        hookedPath = path;
        // The compacted copy stands beside the live file, checked.
        if (!QFile::exists(m_dir.filePath(QString::fromLatin1(kCompactFileName))))
            return;
        if (builder) {
            db::Error error;
            otherBuilder = kv::test::take(db::Database::open(path, db::OpenOptions{false, false, db::databaseKey()}), &error);
        } else {
            otherClient = std::make_unique<test::OtherSqliteClient>(path, db::databaseKey());
            // A client that cannot read is dropped, so the check that something opened the file
            // fails.
            if (!otherClient->ok() || !otherClient->run("BEGIN")
                || !otherClient->run("SELECT count(*) FROM CategoryMaster"))
                otherClient.reset();
        }
    });
    const auto unhook = qScopeGuard([] { setCompactedCopyMadeHook({}); });

    test::ScriptedUi ui;
    QVERIFY(!CompactMainDatabase(m_state->catalogue));
    // The hook was given the canonical path of the live file.
    QCOMPARE(hookedPath, QFileInfo(live()).canonicalFilePath());
    QVERIFY(otherBuilder || otherClient);
    QVERIFY(!texts(ui).contains(QStringLiteral("Database Compacted...")));
    QVERIFY2(ui.messages.last().text.startsWith(QStringLiteral("Error:")), qPrintable(ui.messages.last().text));
    QVERIFY2(ui.messages.last().text.contains(said), qPrintable(ui.messages.last().text));
    // The refused compaction removes its work file.
    QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kCompactFileName))));
    QVERIFY(m_state->catalogue.gDB);
    // The other connection or client is released before closing and comparing the live file.
    otherBuilder.reset();
    otherClient.reset();
    CloseMainDatabase(m_state->catalogue);
    // Neither stamp nor bytes changed: the live file was neither replaced nor modified.
    QVERIFY(platform::fileStamp(live()) == liveStamp);
    QCOMPARE(fileBytes(live()), liveBytes);
}

void TestMaintenance::linkedDatabaseStaysALink_data()
{
    QTest::addColumn<bool>("compaction"); // else a restore
    QTest::newRow("compaction") << true;
    QTest::newRow("restore") << false;
}

void TestMaintenance::linkedDatabaseStaysALink()
{
    QFETCH(bool, compaction);
    // "main.mdb" is a relative link to a file of another name in another folder.
    const QString store = m_dir.filePath(QStringLiteral("store"));
    const QString target = QDir(store).filePath(QStringLiteral("catalogue.mdb"));
    QVERIFY(QDir().mkpath(store));
    CloseMainDatabase(m_state->catalogue);
    // The database moves to store/catalogue.mdb, and main.mdb becomes a relative symlink to it.
    QVERIFY(QFile::rename(live(), target));
    QVERIFY(QFile::link(QStringLiteral("store/catalogue.mdb"), live()));
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    // The target's stamp before the work, to show afterwards that a new file stands at the target
    // path.
    const platform::FileStamp before = platform::fileStamp(target);
    const QString backup = compaction ? QString() : makeOldBackup(m_dir.filePath(QStringLiteral("saved")));

    test::ScriptedUi ui;
    if (compaction) {
        QVERIFY(CompactMainDatabase(m_state->catalogue));
        QCOMPARE(texts(ui), QStringList{QStringLiteral("Database Compacted...")});
    } else {
        ui.choose(backup);
        ui.answer(ui::Answer::Yes, QStringLiteral("Do you want to restore?"));
        QVERIFY(RestoreMainDatabase(m_state->catalogue, m_state->explorerLink));
        QCOMPARE(ui.messages.last().text, QStringLiteral("Restore Complete"));
    }
    QVERIFY(QFileInfo(live()).isSymLink());
    // The link still points to the same path: the work replaced the target file, not the link.
    QCOMPARE(QFileInfo(live()).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    // The target is a new file, and the builder works on it through the link.
    QVERIFY(platform::isRegularFile(target));
    // A new inode at the target path means a new file was put there behind the unchanged link.
    QVERIFY(platform::fileStamp(target).inode != before.inode);
    QVERIFY(isCatalogueDatabase(target));
    QCOMPARE(m_state->catalogue.gDBPath, live());
    const QStringList expected = compaction ? QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}
                                            : QStringList{QStringLiteral("Old category")};
    QCOMPARE(categoryNames(*m_state), expected);
    // An edit through the builder lands in the target file, so the builder works on the new file
    // through the link.
    QVERIFY(m_state->catalogue.gDB->execute(
        QStringLiteral("UPDATE CategoryMaster SET CategoryName = 'Edited' WHERE CategoryName = ?"),
        {expected.first()}));
    QCOMPARE(categoriesNamed(target, QStringLiteral("Edited")), 1);
    // No work file left in either folder; a restore's rescue copy is beside the target.
    for (const QString &folder : {m_dir.path(), store}) {
        QVERIFY(!QFile::exists(QDir(folder).filePath(QString::fromLatin1(kCompactFileName))));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QString::fromLatin1(kRestoreWorkFileName))));
    }
    QVERIFY(rescueCopies(m_dir.path()).isEmpty());
    // A restore's rescue copy is named after the target and lies in its folder; compaction leaves
    // none.
    QCOMPARE(QDir(store).entryList({QStringLiteral("catalogue-rescue-*.mdb")}, QDir::Files).size(), compaction ? 0 : 1);
}

void TestMaintenance::backupRemovesItsStaleWorkFiles_data()
{
    // Whether a backup at work holds the folder meanwhile.
    QTest::addColumn<bool>("held");
    QTest::newRow("left by a killed backup") << false;
    QTest::newRow("of a backup at work") << true;
}

void TestMaintenance::backupRemovesItsStaleWorkFiles()
{
    QFETCH(bool, held);
    const QString folder = m_dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    const QDir dir(folder);
    const QStringList stale{QStringLiteral(".mainback.mdb.0123456789abcdef0123456789abcdef.tmp"),
                            QStringLiteral(".mainback.mdb.0123456789abcdef0123456789abcdef.tmp-journal")};
    // Names that only look alike stay whatever happens.
    const QStringList alike{QStringLiteral(".mainback.mdb.old"), QStringLiteral(".mainback.mdb.0123.tmp"),
                            QStringLiteral("maincompact.mdb")};
    // Writes both the stale work files and the look-alike names into the backup folder.
    for (const QString &name : stale + alike)
        QVERIFY(writeFile(dir.filePath(name), "left over"));

    test::ScriptedUi ui;
    {
        // Only the "held" row holds the folder, standing in for another backup at work, whose
        // temporary files must stay.
        std::optional<WorkFolderHold> hold;
        if (held)
            hold.emplace(folder);
        QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
    }
    QCOMPARE(ui.messages.last().text, QStringLiteral("Backup Process Complete..."));
    QVERIFY(isCatalogueDatabase(backupFilePath(folder)));
    for (const QString &name : stale)
        QVERIFY2(QFile::exists(dir.filePath(name)) == held, qPrintable(name));
    for (const QString &name : alike)
        QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
}

void TestMaintenance::backupLeavesNoStaleJournal_data()
{
    QTest::addColumn<QString>("suffix"); // of the engine's file beside the earlier backup
    QTest::newRow("-journal") << QStringLiteral("-journal");
    QTest::newRow("-wal") << QStringLiteral("-wal");
    QTest::newRow("-shm") << QStringLiteral("-shm");
}

// What a crash left beside the earlier backup belonged to that file: the
// engine would play a journal or a write-ahead log back into the new backup
// at its first opening. The new backup goes in with none beside it.
void TestMaintenance::backupLeavesNoStaleJournal()
{
    QFETCH(QString, suffix);
    const QString folder = m_dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = backupFilePath(folder);
    test::ScriptedUi ui;
    ui.answer(ui::Answer::Yes, QStringLiteral("Do You Want to Overwrite"));
    // No earlier backup exists yet, so the queued Yes is left for the overwrite question of the
    // second backup.
    QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
    const QString stale = target + suffix;
    // 4096 bytes under the engine file's name beside the earlier backup.
    QVERIFY(writeFile(stale, QByteArray(4096, '\x11')));

    // A new category, so that the second backup differs from the first.
    QVERIFY(m_state->catalogue.gDB->execute(QString::fromUtf8(addCategorySql(QStringLiteral("Later"), m_f.tools))));
    QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
    QCOMPARE(ui.messages.last().text, QStringLiteral("Backup Process Complete..."));
    // Looked at before anything opens the backup (an opening may remove it).
    QVERIFY2(!QFile::exists(stale), qPrintable(stale));
    CloseMainDatabase(m_state->catalogue);
    // The new backup holds the new category and the same categories and item count as the live
    // file.
    QCOMPARE(categoriesNamed(target, QStringLiteral("Later")), 1);
    QCOMPARE(databaseRows(target), databaseRows(live()));
}

void TestMaintenance::compactionOnFullDiskSaysNotEnoughSpace()
{
    // The database on a small file system of its own, filled up after the
    // database was opened: the compacted copy cannot be written.
    const QString disk = m_dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(disk));
    const qint64 size = QFileInfo(live()).size();
    // Twice the database size plus 1 MiB; a 100000-byte database, for example, gives
    // "size=1248576".
    const QByteArray options = QByteArray("size=") + QByteArray::number(size * 2 + (1 << 20));
    // Mounting needs privileges, so without them the test is skipped instead of failing.
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
        QSKIP("A small tmpfs cannot be mounted here (it needs privileges this run lacks).");
    // Closes the database before detaching the mount, so no open connection keeps it busy.
    const auto unmount = qScopeGuard([&] {
        CloseMainDatabase(m_state->catalogue);
        ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    });
    const QString onDisk = QDir(disk).filePath(QStringLiteral("main.mdb"));
    CloseMainDatabase(m_state->catalogue);
    QVERIFY(QFile::copy(live(), onDisk));
    // The builder works on the copy on the small file system.
    m_state->catalogue.gDBPath = onDisk;
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    {
        QFile filler(QDir(disk).filePath(QStringLiteral("filler")));
        // Unbuffered, so each 4096-byte block reaches the file system and the loop stops at the
        // first short write, once the disk is full.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    const QByteArray liveBytes = fileBytes(onDisk);

    test::ScriptedUi ui;
    QVERIFY(!CompactMainDatabase(m_state->catalogue));
    const QString text = ui.messages.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("Error:")), qPrintable(text));
    // The message uses the program's disk-full text for the work file, not the engine's own
    // "database or disk is full".
    QVERIFY2(text.contains(diskFullText(QDir(disk).filePath(QString::fromLatin1(kCompactFileName)))), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("database or disk is full")), qPrintable(text));
    // The partly written compacted copy is removed.
    QVERIFY(!QFile::exists(QDir(disk).filePath(QString::fromLatin1(kCompactFileName))));
    QVERIFY(m_state->catalogue.gDB);
    QCOMPARE(categoryNames(*m_state), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
    CloseMainDatabase(m_state->catalogue);
    QCOMPARE(fileBytes(onDisk), liveBytes);
}

// Compact & Repair and the backup asked to stop (the program ending, or a
// Cancel, pressed here before the work starts) end at their first cancel
// point, within the work: the database as it was, no work file, no backup,
// and nothing said, the database open again.
void TestMaintenance::stoppedWorkLeavesTheDatabaseAsItWas_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("Compact & Repair") << QStringLiteral("compact");
    QTest::newRow("a backup") << QStringLiteral("backup");
}

void TestMaintenance::stoppedWorkLeavesTheDatabaseAsItWas()
{
    QFETCH(QString, work);
    // Enough items that the work has many cancel points on its way.
    QVERIFY(m_state->catalogue.gDB->execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO ItemMaster (CategoryCode, ItemName, Price) SELECT ?, 'Filler ' || i, i FROM n"),
        {m_f.tools}));
    CloseMainDatabase(m_state->catalogue);
    const QByteArray before = fileBytes(live());
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    const QString folder = m_dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    // The data folder's files, hidden ones included, before the work, to show afterwards that none
    // were added or removed.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    test::ScriptedUi ui;
    // The cancel is pressed at the work's first cancel point.
    ui.cancelProgressAt = true;
    if (work == QLatin1String("compact"))
        QVERIFY(!CompactMainDatabase(m_state->catalogue));
    else
        QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
    QCOMPARE(texts(ui), QStringList());
    QCOMPARE(ui.busyDepth, 0);
    QVERIFY(m_state->catalogue.gDB);
    QCOMPARE(test::itemCount(*m_state, m_f.tools), 3002);
    CloseMainDatabase(m_state->catalogue);
    QVERIFY(fileBytes(live()) == before);
    // No file was added to or removed from the data folder, and the backup folder stays empty.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestMaintenance::faultAtEveryFolderStep_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("fault"); // the errno injected at the step; 0: the program is killed there
    // Two kinds of work times four faults give eight rows, such as "compact, EXDEV at every folder
    // step".
    for (const char *work : {"compact", "backup"})
        for (const auto &[fault, name] : {std::pair{EXDEV, "EXDEV"}, std::pair{EACCES, "EACCES"},
                                          std::pair{ENOSPC, "ENOSPC"}, std::pair{0, "killed"}})
            QTest::addRow("%s, %s at every folder step", work, name) << QString::fromLatin1(work) << fault;
}

// Compact & Repair and the backup with a fault (or the program killed) at
// each folder call in turn: the file they replace (main.mdb, or the earlier
// backup) is at every step the whole old or the whole new database, nothing
// else beside it is touched, a run that did not put its file in place says
// it failed, and the next run succeeds and leaves no work file.
void TestMaintenance::faultAtEveryFolderStep()
{
    QFETCH(QString, work);
    QFETCH(int, fault);
    const bool compact = work == QLatin1String("compact");
    const QString folder = m_dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    const QString backup = backupFilePath(folder);
    {
        test::ScriptedUi ui;
        // A first backup, so that the later backup runs replace an existing file.
        QVERIFY(BackupMainDatabase(m_state->catalogue, folder));
        QCOMPARE(texts(ui).last(), QStringLiteral("Backup Process Complete..."));
    }
    // The backup to come holds one category more than the earlier one.
    QVERIFY(m_state->catalogue.gDB->execute(QString::fromUtf8(addCategorySql(QStringLiteral("Later"), m_f.tools))));
    CloseMainDatabase(m_state->catalogue);
    // User files in both folders, plus a copy of the database under another name, which no run may
    // touch.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "the user's notes"));
    QVERIFY(QFile::copy(live(), m_dir.filePath(QStringLiteral("main-copy.mdb"))));
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("notes.txt")), "the user's notes"));
    const QString target = compact ? live() : backup;
    const QString liveRows = databaseRows(live());
    const QString oldRows = databaseRows(target);
    QVERIFY(!liveRows.isEmpty() && !oldRows.isEmpty());
    // Compaction keeps the live contents and a backup copies them, so both works end with the live
    // file's rows in the target.
    const QString newRows = liveRows;
    // Names left out of the snapshots of what else is in the folders: the two databases, work
    // files and the backups subfolder.
    const auto others = [&](const QString &name) {
        return name == QLatin1String("main.mdb") || name == QLatin1String("mainback.mdb") || isWorkFileName(name)
               || name == QLatin1String("backups");
    };
    const QMap<QString, QByteArray> dataFiles = filesOf(m_dir.path(), others);
    const QMap<QString, QByteArray> backupFiles = filesOf(folder, others);
    const QByteArray pristineLive = fileBytes(live());
    const QByteArray pristineBackup = fileBytes(backup);

    // One run (in a child process that obeys folder modes): whether it said
    // it succeeded, then what it said.
    const auto run = [&] {
        test::ScriptedUi ui;
        ui.answer(ui::Answer::Yes);
        // A backup counts as succeeded only with its completion message, since BackupMainDatabase
        // returns true on some failures as well.
        const bool said = compact ? CompactMainDatabase(m_state->catalogue)
                                  : BackupMainDatabase(m_state->catalogue, folder)
                                        && texts(ui).contains(QStringLiteral("Backup Process Complete..."));
        // Closed after each run, so the next run opens the database afresh.
        CloseMainDatabase(m_state->catalogue);
        // Two strings: the verdict, then every message joined on one line with newlines flattened.
        return QStringList{said ? QStringLiteral("succeeded") : QStringLiteral("failed"),
                           texts(ui).join(u' ').replace(u'\n', u' ')};
    };
    test::EveryFolderCall everyCall(run, test::EveryFolderCall::Where::InChildObeyingModes);

    {
        // An undisturbed run comes first and records the folder calls the work makes.
        QVERIFY(everyCall.count());
        QVERIFY2(everyCall.said().value(1).contains(compact ? QStringLiteral("Database Compacted...")
                                                             : QStringLiteral("Backup Process Complete...")),
                 qPrintable(everyCall.said().join(u'\n')));
        QCOMPARE(everyCall.said().value(0), QStringLiteral("succeeded"));
        QCOMPARE(databaseRows(target), newRows);
        // Put back as it was for the runs to come.
        QVERIFY(writeFile(live(), pristineLive) && writeFile(backup, pristineBackup));
    }
    // The new file goes in by a rename through the folder calls, so a
    // fault there is one of the calls; and the rename is put on the disk
    // (the folder's entries flushed) before anything else is done there, so
    // that a power cut after a run said it succeeded cannot bring back the
    // old file under the name.
    const auto &calls = everyCall.calls();
    // All recorded calls, one per line, printed when a check on the call sequence fails.
    const QString described = [&] {
        QStringList lines;
        for (const foldercalls::Attempt &step : calls)
            lines << test::describeFolderCall(step);
        return lines.join(u'\n');
    }();
    // The rename that puts the new file onto the target.
    const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const foldercalls::Attempt &step) {
        return step.call == foldercalls::Call::Rename && step.to == target;
    });
    QVERIFY2(renamed != calls.end(), qPrintable(described));
    const QString targetFolder = QFileInfo(target).absolutePath();
    // The first later call on the target folder or on an entry in it must be a flush of that
    // folder.
    const auto next = std::find_if(renamed + 1, calls.end(), [&](const foldercalls::Attempt &step) {
        return step.path == targetFolder || QFileInfo(step.path).absolutePath() == targetFolder;
    });
    QVERIFY2(next != calls.end() && next->call == foldercalls::Call::Flush && next->path == targetFolder,
             qPrintable(described));

    // The inode before each run; a different inode afterwards means the run put its new file in
    // place.
    ino_t before = inodeOf(target);
    // Runs the work once per folder call, with this row's errno injected at that call, or the
    // child killed there, and checks each outcome.
    everyCall.run(fault, [&](const test::FolderCallOutcome &outcome) {
        const QString &where = outcome.where;
        const bool killed = outcome.killed();
        const QStringList &told = outcome.said;
        if (!killed)
            QCOMPARE(told.size(), 2);
        const QString rows = databaseRows(target);
        // Whatever happened, the target holds either the complete old database or the complete new
        // one.
        QVERIFY2(rows == oldRows || rows == newRows, qPrintable(where + QStringLiteral(": ") + rows));
        // A backup never changes the live file.
        if (!compact)
            QCOMPARE(fileBytes(live()), pristineLive);
        if (!killed) {
            const bool replaced = inodeOf(target) != before;
            // Success is said only of a file put in place; one not put in
            // place is a failure said as one.
            if (told.at(0) == QLatin1String("succeeded"))
                QVERIFY2(replaced && rows == newRows, qPrintable(where));
            else
                QVERIFY2(!replaced && told.at(1).contains(QStringLiteral("Error:")),
                         qPrintable(where + QStringLiteral(": ") + told.at(1)));
            // After a run that was not killed, no work file is left in either folder: keeping only
            // work-file names gives an empty map.
            QVERIFY2(filesOf(m_dir.path(), [&](const QString &n) { return !isWorkFileName(n); }).isEmpty(), qPrintable(where));
            QVERIFY2(filesOf(folder, [&](const QString &n) { return !isWorkFileName(n); }).isEmpty(), qPrintable(where));
        }
        // The other files in both folders are unchanged, even after a kill.
        QCOMPARE(filesOf(m_dir.path(), others), dataFiles);
        QCOMPARE(filesOf(folder, others), backupFiles);

        // The next run, undisturbed, succeeds and clears what the last left.
        const QStringList next = test::inChildThatObeysFolderModes(run);
        QVERIFY2(next.value(0) == QLatin1String("succeeded"), qPrintable(where + QStringLiteral(", the next run: ") + next.join(u' ')));
        QCOMPARE(databaseRows(target), newRows);
        QVERIFY2(filesOf(m_dir.path(), [&](const QString &n) { return !isWorkFileName(n); }).isEmpty(), qPrintable(where));
        QVERIFY2(filesOf(folder, [&](const QString &n) { return !isWorkFileName(n); }).isEmpty(), qPrintable(where));
        QCOMPARE(filesOf(m_dir.path(), others), dataFiles);
        QCOMPARE(filesOf(folder, others), backupFiles);
        // Puts both files back for the next step; the next run replaced the target, so the
        // baseline inode is read again.
        QVERIFY(writeFile(live(), pristineLive) && writeFile(backup, pristineBackup));
        before = inodeOf(target);
    });
}

// Builds the test program's main without a GUI application object.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
