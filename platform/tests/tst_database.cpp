#include "platform/FileErrors.h"
#include "platform/db/Database.h"
#include "platform/db/KeyDerivation.h"
#include "platform/testsupport/OtherSqliteClient.h"
#include "platform/testsupport/Results.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv::db;

namespace {

const QByteArray kKey("TestKeyLettersAb");

// A small table with one of each field type, created in a fresh file.
std::unique_ptr<Database> makeFile(const QString &path, const QByteArray &key)
{
    Error error;
    auto db = kv::test::take(Database::create(path, key), &error);
    if (!db)
        return nullptr;
    const bool ok = db->execute(QStringLiteral(
                        "CREATE TABLE Thing (Code INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE, "
                        "Notes CLOB, Qty INTEGER DEFAULT 0, Small SMALLINT DEFAULT 0, Price DOUBLE DEFAULT 0, "
                        "Flag BOOLEAN DEFAULT 0, Pic BLOB)"))
                    && db->execute(QStringLiteral("INSERT INTO Thing (Name, Price) VALUES ('alpha', 1.5), ('beta', 2.5), ('gamma', 3.5)"));
    return ok ? std::move(db) : nullptr;
}

// Every row of Thing as "code:name" in code order: the whole table at a glance.
QString things(Database &db)
{
    const auto rows = db.scalar(QStringLiteral("SELECT group_concat(Code || ':' || Name, ',') FROM (SELECT Code, Name FROM Thing ORDER BY Code)"));
    return rows ? rows->toString() : QStringLiteral("<unreadable>");
}

// What the engine's own shell prints for a query on a keyed file, opened
// with the passphrase alone, as any other program would open it.
QString shellQuery(const QString &path, const QByteArray &key, const QString &sql)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        return QStringLiteral("<no sqlcipher shell>");
    QProcess p;
    p.start(shell, {QStringLiteral("-batch"), path});
    p.write("PRAGMA key = '" + key + "';\nPRAGMA cipher_page_size = 4096;\n" + sql.toUtf8() + ";\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return QStringLiteral("<shell did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// A keyed file's pages as the engine lays them out here: the layer's page
// size, and at the end of every page (the first too, whose salt only takes
// the place of the plain header) 48 reserved bytes, the page's 16-byte IV
// and then its 20-byte HMAC-SHA1 with padding.
constexpr int kPageSize = 4096;
constexpr int kReservedBytes = 48;
constexpr int kIvBytes = 16;

// Every page of the file as it lies on disk; empty when the file is not
// whole pages.
QList<QByteArray> rawPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty() || bytes.size() % kPageSize != 0)
        return {};
    QList<QByteArray> pages;
    for (qsizetype at = 0; at < bytes.size(); at += kPageSize)
        pages << bytes.mid(at, kPageSize);
    return pages;
}

QByteArray pageIv(const QByteArray &page)
{
    return page.mid(kPageSize - kReservedBytes, kIvBytes);
}

// Makes a folder one this user cannot write into: its write bits off, or,
// for a user who writes anyway (root), the immutable attribute. Returns the
// way to undo it, or nothing when neither works here.
std::function<void()> makeFolderUnwritable(const QString &folder)
{
    const auto writable = [&] { return ::access(QFile::encodeName(folder).constData(), W_OK) == 0; };
    const auto mode = QFile::permissions(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!writable())
        return [folder, mode] { QFile::setPermissions(folder, mode); };
    QFile::setPermissions(folder, mode);
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0 && !writable())
        return [folder] { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder}); };
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    return {};
}

// A table whose index order differs from its key order, with a picture in
// every row big enough to take a page of its own, and two tables whose
// "code" is not the row key: a primary key declared INT, and a column that
// takes one of the key's own names.
bool addOrderFixture(Database &db, int pictureRows)
{
    if (!db.execute(QStringLiteral("CREATE INDEX Thing_Small ON Thing(Small)"))
        || !db.execute(QStringLiteral("UPDATE Thing SET Small = 10 - Code"))
        || !db.execute(QStringLiteral("CREATE TABLE Loose (Code INT PRIMARY KEY, Name TEXT)"))
        || !db.execute(QStringLiteral("INSERT INTO Loose VALUES (30, 'c'), (10, 'a'), (20, 'b')"))
        || !db.execute(QStringLiteral("CREATE TABLE Named (oid INTEGER, Name TEXT)"))
        || !db.execute(QStringLiteral("INSERT INTO Named VALUES (3, 'c'), (1, 'a'), (2, 'b')")))
        return false;
    Transaction tx(db);
    const QByteArray picture(3000, 'p');
    for (int i = 0; i < pictureRows; ++i) {
        if (!db.execute(QStringLiteral("INSERT INTO Thing (Name, Small, Pic) VALUES (?, ?, ?)"),
                        {QStringLiteral("row %1").arg(i), (i * 37) % 11, picture}))
            return false;
    }
    return tx.commit();
}

// The keys of a keyed set as a walk from its first row gives them.
QList<qint64> walkedKeys(Recordset &rs)
{
    QList<qint64> keys;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        keys << rs.bookmark();
    return keys;
}

// The row keys the engine itself gives for a query's rows, in its order.
QList<qint64> engineKeys(Database &db, const QString &sql, const QVariantList &params)
{
    QList<qint64> keys;
    auto rs = db.openRecordset(sql, params, RecordsetType::Snapshot);
    if (!rs)
        return {-1};
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        keys << rs->value(0).toLongLong();
    return keys;
}

// Returns once this process has waited for a busy file more often than
// `before` times (or after a minute, so that a fault cannot hang the test).
void waitUntilBusyWaitsPass(int before)
{
    for (int i = 0; i < 60000 && Database::busyWaits() <= before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void opens_data();
    void opens();
    void locking();
    void busyAndReadOnlyAreToldApart_data();
    void busyAndReadOnlyAreToldApart();
    void briefLockIsWaitedOut();
    void busyTableIsWaitedForAndNeverRememberedEmpty();
    void editOfRowDeletedElsewhereFails_data();
    void editOfRowDeletedElsewhereFails();
    void folderWithoutWriteAccessOpensReadOnly_data();
    void folderWithoutWriteAccessOpensReadOnly();
    void keyDerivationMatchesPublishedVectors_data();
    void keyDerivationMatchesPublishedVectors();
    void laterConnectionsUseTheDerivedKey();
    void pagesAreReadAlikeByTheEngineShell_data();
    void pagesAreReadAlikeByTheEngineShell();
    void recordsetNavigationAndEditing();
    void keyedSetsKeepTheirOrder_data();
    void keyedSetsKeepTheirOrder();
    void keysAreReadWithoutTheRows_data();
    void keysAreReadWithoutTheRows();
    void appendedRowsJoinTheSet_data();
    void appendedRowsJoinTheSet();
    void findBindsValues();
    void blobsAreReadOnDemand();
    void walksReadRunsOfRows_data();
    void walksReadRunsOfRows();
    void rowsAreReadForward();
    void changeCountGoesOnAcrossAReopen_data();
    void changeCountGoesOnAcrossAReopen();
    void otherConnectionsCommitsAreToldApart_data();
    void otherConnectionsCommitsAreToldApart();
    void codesAreNeverReused();
    void transactionsRollBack();
    void reusedStatementsStayCorrect();
    void setPasswordProtectsPlaintextFile();
    void compactKeepsKeyAndRefusesExistingTarget();
    void aStopEndsLongWorkAtItsNextCancelPoint_data();
    void aStopEndsLongWorkAtItsNextCancelPoint();
    void fileFailuresComeBackAsErrors_data();
    void fileFailuresComeBackAsErrors();
    void engineLockKeepsEveryClientOut_data();
    void engineLockKeepsEveryClientOut();
    void engineDiskFullIsRecognised_data();
    void engineDiskFullIsRecognised();

private:
    QTemporaryDir m_dir;
};

void TestDatabase::opens_data()
{
    QTest::addColumn<bool>("fileKeyed");
    QTest::addColumn<QByteArray>("openKey");
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("readOnlyOpen");
    QTest::addColumn<int>("expectedError");
    QTest::addColumn<bool>("expectKeyed");

    QTest::newRow("keyed file, right key") << true << kKey << false << false << 0 << true;
    QTest::newRow("keyed file, no key") << true << QByteArray() << false << false << int(ErrBadPassword) << false;
    QTest::newRow("keyed file, wrong key") << true << QByteArray("WrongKeyLettersX") << false << false << int(ErrBadPassword) << false;
    QTest::newRow("plaintext, no key") << false << QByteArray() << false << false << 0 << false;
    QTest::newRow("plaintext, with key") << false << kKey << false << false << 0 << false;
    QTest::newRow("read-only file, writable open") << true << kKey << true << false << int(ErrLocked) << false;
    QTest::newRow("read-only file, read-only open") << true << kKey << true << true << 0 << true;
}

void TestDatabase::opens()
{
    QFETCH(bool, fileKeyed);
    QFETCH(QByteArray, openKey);
    QFETCH(bool, readOnlyFile);
    QFETCH(bool, readOnlyOpen);
    QFETCH(int, expectedError);
    QFETCH(bool, expectKeyed);

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".mdb"));
    QVERIFY(makeFile(path, fileKeyed ? kKey : QByteArray()));
    QCOMPARE(isPlaintextDatabaseFile(path), !fileKeyed);
    if (readOnlyFile)
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    Error error;
    auto db = kv::test::take(Database::open(path, OpenOptions{false, readOnlyOpen, openKey}), &error);
    QCOMPARE(error.number, expectedError);
    QCOMPARE(bool(db), expectedError == 0);
    if (db) {
        QCOMPARE(db->isKeyed(), expectKeyed);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Thing"))->toInt(), 3);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA foreign_keys"))->toInt(), 1);
    }

    Error missing;
    QVERIFY(!kv::test::take(Database::open(path + QStringLiteral(".none"), OpenOptions{}), &missing));
    QCOMPARE(missing.number, int(ErrFileNotFound));
}

void TestDatabase::locking()
{
    const QString path = m_dir.filePath(QStringLiteral("locking.mdb"));
    QVERIFY(makeFile(path, kKey));

    Error error;
    {
        auto exclusive = kv::test::take(Database::open(path, OpenOptions{true, false, kKey}), &error);
        QVERIFY(exclusive);
        QVERIFY(!kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error));
        QCOMPARE(error.number, int(ErrLocked));
        QVERIFY(!kv::test::take(Database::open(path, OpenOptions{true, false, kKey}), &error));
        QCOMPARE(error.number, int(ErrLocked));
    }
    {
        auto shared1 = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
        auto shared2 = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
        QVERIFY(shared1 && shared2);
        QVERIFY(!kv::test::take(Database::open(path, OpenOptions{true, false, kKey}), &error));
        QCOMPARE(error.number, int(ErrLocked));
    }
    // Closing releases the file.
    QVERIFY(kv::test::take(Database::open(path, OpenOptions{true, false, kKey}), &error));
}

void TestDatabase::busyAndReadOnlyAreToldApart_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("held by another connection") << QStringLiteral("held");
    QTest::newRow("write bits off") << QStringLiteral("mode");
    QTest::newRow("engine refuses a write") << QStringLiteral("engine");
    QTest::newRow("engine finds the disk full") << QStringLiteral("full");
}

void TestDatabase::busyAndReadOnlyAreToldApart()
{
    QFETCH(QString, cause);
    const QString path = m_dir.filePath(QStringLiteral("apart-%1.mdb").arg(cause));
    QVERIFY(makeFile(path, kKey));

    Error error;
    QString expected;
    std::unique_ptr<Database> holder;
    if (cause == QLatin1String("held")) {
        holder = kv::test::take(Database::open(path, OpenOptions{true, false, kKey}), &error);
        QVERIFY(holder);
        QVERIFY(!kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error));
        expected = kv::databaseInUseText(path);
    } else if (cause == QLatin1String("mode")) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        QVERIFY(!kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error));
        expected = kv::databaseReadOnlyText(path);
    } else if (cause == QLatin1String("engine")) {
        auto db = kv::test::take(Database::open(path, OpenOptions{false, true, kKey}), &error);
        QVERIFY(db);
        QVERIFY(!db->execute(QStringLiteral("DELETE FROM Thing")));
        error = db->lastError();
        expected = kv::databaseReadOnlyText(path);
    } else {
        // A page limit makes the engine report a full disk without filling one.
        auto db = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
        QVERIFY(db);
        const int pages = db->scalar(QStringLiteral("PRAGMA page_count"))->toInt();
        QVERIFY(db->scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)).has_value());
        QVERIFY(!db->execute(QStringLiteral("INSERT INTO Thing (Pic) VALUES (?)"), {QByteArray(64 * 1024, 'x')}));
        error = db->lastError();
        QCOMPARE(error.description, kv::diskFullText(path));
        return;
    }
    QCOMPARE(error.number, int(ErrLocked));
    QCOMPARE(error.description, expected);
    QVERIFY(error.description.contains(path));
}

void TestDatabase::briefLockIsWaitedOut()
{
    const QString path = m_dir.filePath(QStringLiteral("brief.mdb"));
    QVERIFY(makeFile(path, kKey));
    Error error;
    auto holder = kv::test::take(Database::open(path, OpenOptions{true, false, kKey}), &error);
    QVERIFY(holder);
    // Another program holds the file until the open has found it held and
    // waited, then lets it go: the open tries again and gets it.
    const int waitsBefore = Database::busyWaits();
    std::thread releaser([&holder, waitsBefore] {
        waitUntilBusyWaitsPass(waitsBefore);
        holder.reset();
    });
    auto db = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    releaser.join();
    QVERIFY2(db, qPrintable(error.description));
    QVERIFY(Database::busyWaits() > waitsBefore);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Thing"))->toInt(), 3);
}

void TestDatabase::busyTableIsWaitedForAndNeverRememberedEmpty()
{
    const QString path = m_dir.filePath(QStringLiteral("busy-table.mdb"));
    {
        auto db = makeFile(path, kKey);
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE Other (Code INTEGER PRIMARY KEY AUTOINCREMENT, Label TEXT)")));
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Other (Label) VALUES ('one')")));
    }
    Error error;
    auto a = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    auto b = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY(a && b);

    // B holds the file for a moment while A first reads a table: A waits.
    QVERIFY(b->execute(QStringLiteral("BEGIN EXCLUSIVE")));
    const int waitsBefore = Database::busyWaits();
    std::thread releaser([&b, waitsBefore] {
        waitUntilBusyWaitsPass(waitsBefore);
        static_cast<void>(b->commit());
    });
    auto waited = a->openRecordset(QStringLiteral("SELECT * FROM Thing ORDER BY Code"));
    releaser.join();
    QVERIFY2(waited, qPrintable(a->lastError().description));
    QVERIFY(Database::busyWaits() > waitsBefore);
    QCOMPARE(waited->recordCount(), 3);
    QCOMPARE(waited->fieldCount(), 8);

    // B holds it past the wait: A says the file is in use, and once B lets
    // go the same table opens with its columns.
    QVERIFY(b->execute(QStringLiteral("BEGIN EXCLUSIVE")));
    auto refused = a->openRecordset(QStringLiteral("SELECT * FROM Other"));
    const Error whileHeld = a->lastError();
    QVERIFY(b->commit());
    QVERIFY(!refused);
    QCOMPARE(whileHeld.number, int(ErrLocked));
    QCOMPARE(whileHeld.description, kv::databaseInUseText(path));
    auto later = a->openRecordset(QStringLiteral("SELECT * FROM Other"));
    QVERIFY2(later, qPrintable(a->lastError().description));
    QCOMPARE(later->fieldCount(), 2);
    QCOMPARE(later->fieldType(0), FieldType::AutoNumber);
    QCOMPARE(later->text(QStringLiteral("Label")), QStringLiteral("one"));
    // A table that is not there yet is not remembered as having no columns.
    QVERIFY(!a->openRecordset(QStringLiteral("SELECT * FROM Third")));
    QVERIFY(b->execute(QStringLiteral("CREATE TABLE Third (Code INTEGER PRIMARY KEY AUTOINCREMENT, Note TEXT)")));
    auto third = a->openRecordset(QStringLiteral("SELECT * FROM Third"));
    QVERIFY2(third, qPrintable(a->lastError().description));
    QCOMPARE(third->fieldCount(), 2);
}

void TestDatabase::editOfRowDeletedElsewhereFails_data()
{
    QTest::addColumn<bool>("byOtherConnection");
    QTest::addColumn<bool>("changeField");
    QTest::newRow("another program deletes, a field is changed") << true << true;
    QTest::newRow("another program deletes, nothing is changed") << true << false;
    QTest::newRow("a statement of the same connection deletes") << false << true;
}

void TestDatabase::editOfRowDeletedElsewhereFails()
{
    QFETCH(bool, byOtherConnection);
    QFETCH(bool, changeField);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.mdb"));
    QVERIFY(makeFile(path, kKey));
    Error error;
    auto a = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY(a);
    auto rs = a->openRecordset(QStringLiteral("SELECT * FROM Thing ORDER BY Code"));
    QVERIFY(rs);
    QVERIFY(rs->setBookmark(2));
    QCOMPARE(rs->text(QStringLiteral("Name")), QStringLiteral("beta"));

    if (byOtherConnection) {
        auto b = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
        QVERIFY(b);
        QVERIFY(b->execute(QStringLiteral("DELETE FROM Thing WHERE Code = 2")));
    } else {
        QVERIFY(a->execute(QStringLiteral("DELETE FROM Thing WHERE Code = ?"), {2}));
    }
    QCOMPARE(things(*a), QStringLiteral("1:alpha,3:gamma"));

    QVERIFY(rs->edit());
    if (changeField)
        QVERIFY(rs->setValue(QStringLiteral("Name"), QStringLiteral("edited")));
    QVERIFY(!rs->update());
    QCOMPARE(rs->lastError().number, int(ErrRecordDeleted));
    QCOMPARE(rs->lastError().description, QStringLiteral("Record is deleted."));
    QCOMPARE(a->lastError().number, int(ErrRecordDeleted));
    QCOMPARE(things(*a), QStringLiteral("1:alpha,3:gamma"));
    rs->cancelUpdate();
    // The other rows still take edits.
    rs->moveFirst();
    QVERIFY(rs->edit());
    QVERIFY(rs->setValue(QStringLiteral("Name"), QStringLiteral("first")));
    QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
    QCOMPARE(things(*a), QStringLiteral("1:first,3:gamma"));
}

void TestDatabase::folderWithoutWriteAccessOpensReadOnly_data()
{
    QTest::addColumn<bool>("readOnlyOpen");
    QTest::addColumn<int>("expectedError");
    QTest::newRow("writable open") << false << int(ErrLocked);
    QTest::newRow("read-only open") << true << 0;
}

void TestDatabase::folderWithoutWriteAccessOpensReadOnly()
{
    QFETCH(bool, readOnlyOpen);
    QFETCH(int, expectedError);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/main.mdb");
    QVERIFY(makeFile(path, kKey));
    const auto undo = makeFolderUnwritable(folder);
    if (!undo)
        QSKIP("No way to take write access to a folder away from this user here.");
    const auto restore = qScopeGuard(undo);

    // The file itself may be written; only its folder, where the engine
    // writes "main.mdb-journal", may not.
    QVERIFY(QFileInfo(path).isWritable());
    Error error;
    auto db = kv::test::take(Database::open(path, OpenOptions{false, readOnlyOpen, kKey}), &error);
    QCOMPARE(error.number, expectedError);
    if (expectedError) {
        QVERIFY(!db);
        QCOMPARE(error.description, kv::databaseReadOnlyText(path));
        return;
    }
    QVERIFY(db);
    QCOMPARE(things(*db), QStringLiteral("1:alpha,2:beta,3:gamma"));
}

void TestDatabase::keyDerivationMatchesPublishedVectors_data()
{
    QTest::addColumn<QByteArray>("passphrase");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QByteArray>("hex");
    // RFC 6070's vectors, and a passphrase longer than a hash block (hashed
    // before use) checked against another implementation.
    QTest::newRow("one round") << QByteArray("password") << QByteArray("salt") << 1
                               << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
    QTest::newRow("two rounds") << QByteArray("password") << QByteArray("salt") << 2
                                << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
    QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096
                                 << QByteArray("4b007901b765489abead49d926f721d065a429c1");
    QTest::newRow("two blocks, cut") << QByteArray("passwordPASSWORDpassword")
                                     << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
                                     << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
    QTest::newRow("NUL bytes") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096
                               << QByteArray("56fa6aa75548099dcc37d7f03425e0c3");
    QTest::newRow("long passphrase") << QByteArray(100, 'x') << QByteArray("0123456789abcdef") << 1000
                                     << QByteArray("d2a8db952a91dbbbf5f40c72ba4d3b24ded4ee22ec5e4c2c6ac5a426cc12b4e7");
    // An output of three hash blocks, the last one cut.
    QTest::newRow("three blocks") << QByteArray("kestovar") << QByteArray("0123456789abcdef") << 1000
                                  << QByteArray("70361cdfe0a28b0f163550dc2bea778c48bb6425e3445c21a0aa62421372112ae132b1b9"
                                                "1c78bc0f38d652c9af57a2a870af");
}

void TestDatabase::keyDerivationMatchesPublishedVectors()
{
    QFETCH(QByteArray, passphrase);
    QFETCH(QByteArray, salt);
    QFETCH(int, rounds);
    QFETCH(QByteArray, hex);
    QCOMPARE(kv::db::pbkdf2HmacSha1(passphrase, salt, rounds, int(hex.size() / 2)).toHex(), hex);
}

void TestDatabase::laterConnectionsUseTheDerivedKey()
{
    const QString path = m_dir.filePath(QStringLiteral("derived.mdb"));
    QVERIFY(makeFile(path, kKey));
    forgetDerivedKeys();

    // The first connection derives the key from the passphrase once...
    const int before = keyDerivations();
    Error error;
    auto first = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY2(first, qPrintable(error.description));
    QVERIFY(first->isKeyed());
    QCOMPARE(keyDerivations(), before + 1);

    // ...and every later one, shared, exclusive or read-only, opens with what it gave.
    auto second = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY2(second, qPrintable(error.description));
    QVERIFY(second->isKeyed());
    QVERIFY(second->execute(QStringLiteral("INSERT INTO Thing (Name) VALUES ('delta')")));
    QCOMPARE(things(*first), QStringLiteral("1:alpha,2:beta,3:gamma,4:delta"));
    first.reset();
    second.reset();
    auto reader = kv::test::take(Database::open(path, OpenOptions{false, true, kKey}), &error);
    QVERIFY2(reader, qPrintable(error.description));
    QCOMPARE(things(*reader), QStringLiteral("1:alpha,2:beta,3:gamma,4:delta"));
    reader.reset();
    auto exclusive = kv::test::take(Database::open(path, OpenOptions{true, false, kKey}), &error);
    QVERIFY2(exclusive, qPrintable(error.description));
    QVERIFY(exclusive->execute(QStringLiteral("UPDATE Thing SET Name = 'DELTA' WHERE Code = 4")));
    exclusive.reset();
    QCOMPARE(keyDerivations(), before + 1);

    // A wrong passphrase still fails cleanly, the second time too, and does
    // not disturb the right one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!kv::test::take(Database::open(path, OpenOptions{false, false, QByteArray("WrongKeyLettersX")}), &error));
        QCOMPARE(error.number, int(ErrBadPassword));
        QCOMPARE(error.description, QStringLiteral("Not a valid password."));
    }
    auto again = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY2(again, qPrintable(error.description));
    QCOMPARE(things(*again), QStringLiteral("1:alpha,2:beta,3:gamma,4:DELTA"));
    again.reset();

    // What the derived key wrote opens with the passphrase alone in another program.
    QCOMPARE(shellQuery(path, kKey, QStringLiteral("SELECT Name FROM Thing WHERE Code = 4")), QStringLiteral("DELTA"));

    // A compacted copy is a new file with its own salt: the passphrase opens
    // it. Its key is derived once, for the compaction and every later open.
    const QString compacted = m_dir.filePath(QStringLiteral("derived-compact.mdb"));
    const int beforeCompaction = keyDerivations();
    QVERIFY2(kv::test::succeeded(Database::compact(path, compacted, kKey), &error), qPrintable(error.description));
    QCOMPARE(shellQuery(compacted, kKey, QStringLiteral("SELECT count(*) FROM Thing")), QStringLiteral("4"));
    auto copy = kv::test::take(Database::open(compacted, OpenOptions{false, false, kKey}), &error);
    QVERIFY2(copy, qPrintable(error.description));
    QVERIFY(copy->isKeyed());
    QCOMPARE(things(*copy), QStringLiteral("1:alpha,2:beta,3:gamma,4:DELTA"));
    QCOMPARE(keyDerivations(), beforeCompaction + 1);
    // Not the source's salt: a file of its own.
    QFile source(path), copied(compacted);
    QVERIFY(source.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
    QVERIFY(source.read(16) != copied.read(16));
}

void TestDatabase::pagesAreReadAlikeByTheEngineShell_data()
{
    QTest::addColumn<bool>("shellWritesFirst");
    QTest::addColumn<bool>("rowRewrittenHere"); // after the file is closed once
    QTest::newRow("written here, read by the shell") << false << false;
    QTest::newRow("written by the shell, read and rewritten here") << true << false;
    QTest::newRow("written here, a row rewritten: its page takes a new IV") << false << true;
}

// Every page this program encrypts and signs is read by the engine's own
// shell, and every page the shell writes is read here: a value of many
// pages, its pages written again, a row added. Read raw, every page of the
// file has an IV of its own, never zero, and a page written again takes an
// IV the file has not had before.
void TestDatabase::pagesAreReadAlikeByTheEngineShell()
{
    QFETCH(bool, shellWritesFirst);
    QFETCH(bool, rowRewrittenHere);
    const QString path = m_dir.filePath(
        QStringLiteral("pages-%1-%2.mdb").arg(int(shellWritesFirst)).arg(int(rowRewrittenHere)));
    QByteArray picture(300000, Qt::Uninitialized);
    QRandomGenerator random(20261216u + uint(shellWritesFirst));
    random.fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
    const QString hexOfOurs = QString::fromLatin1(picture.toHex().toUpper());

    Error error;
    std::unique_ptr<Database> db;
    if (shellWritesFirst) {
        QCOMPARE(shellQuery(path, kKey,
                            QStringLiteral("CREATE TABLE Thing (Code INTEGER PRIMARY KEY, Name TEXT, Pic BLOB);\n"
                                           "INSERT INTO Thing (Name, Pic) VALUES ('shell', randomblob(200000));\n"
                                           "INSERT INTO Thing (Name, Pic) VALUES ('ours', randomblob(250000))")),
                 QString());
        db = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
        QVERIFY2(db, qPrintable(error.description));
        const auto ourView = db->scalar(QStringLiteral("SELECT hex(Pic) FROM Thing WHERE Name = 'shell'"));
        QVERIFY(ourView);
        QCOMPARE(ourView->toString().size(), 400000);
        QCOMPARE(ourView->toString(), shellQuery(path, kKey, QStringLiteral("SELECT hex(Pic) FROM Thing WHERE Name = 'shell'")));
        QVERIFY(db->execute(QStringLiteral("UPDATE Thing SET Pic = ? WHERE Name = 'ours'"), {picture}));
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Thing (Name) VALUES ('added')")));
    } else {
        db = makeFile(path, kKey);
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Thing (Name, Pic) VALUES ('ours', ?)"), {picture}));
    }
    db.reset();

    // IVs seen in the file so far: a page written again must not take one.
    QSet<QByteArray> earlierIvs;
    if (rowRewrittenHere) {
        const QList<QByteArray> before = rawPages(path);
        QVERIFY(before.size() > 70);
        for (const QByteArray &page : before)
            earlierIvs.insert(pageIv(page));
        db = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
        QVERIFY2(db, qPrintable(error.description));
        QVERIFY(db->execute(QStringLiteral("UPDATE Thing SET Name = 'BETA' WHERE Name = 'beta'")));
        db.reset();
        const QList<QByteArray> after = rawPages(path);
        QCOMPARE(after.size(), before.size());
        int rewritten = 0;
        for (int i = 0; i < after.size(); ++i) {
            if (after.at(i) == before.at(i))
                continue;
            ++rewritten;
            QVERIFY2(!earlierIvs.contains(pageIv(after.at(i))), qPrintable(QStringLiteral("page %1").arg(i + 1)));
        }
        // The row's page, and the first page with the file's change counter.
        QVERIFY(rewritten >= 1);
        QVERIFY(rewritten <= 3);
        QCOMPARE(shellQuery(path, kKey, QStringLiteral("SELECT Name FROM Thing WHERE Code = 2")), QStringLiteral("BETA"));
    }

    const QList<QByteArray> pages = rawPages(path);
    QVERIFY(pages.size() > 70); // the picture alone takes more than 70 pages
    QSet<QByteArray> ivs;
    for (int i = 0; i < pages.size(); ++i) {
        const QByteArray iv = pageIv(pages.at(i));
        QVERIFY2(iv != QByteArray(kIvBytes, '\0'), qPrintable(QStringLiteral("page %1").arg(i + 1)));
        QVERIFY2(!ivs.contains(iv), qPrintable(QStringLiteral("page %1").arg(i + 1)));
        ivs.insert(iv);
    }

    QCOMPARE(shellQuery(path, kKey, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(shellQuery(path, kKey, QStringLiteral("SELECT hex(Pic) FROM Thing WHERE Name = 'ours'")), hexOfOurs);
    if (shellWritesFirst)
        QCOMPARE(shellQuery(path, kKey, QStringLiteral("SELECT count(*) FROM Thing")), QStringLiteral("3"));
}

void TestDatabase::recordsetNavigationAndEditing()
{
    const QString path = m_dir.filePath(QStringLiteral("nav.mdb"));
    auto db = makeFile(path, kKey);
    QVERIFY(db);

    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Thing ORDER BY Name DESC"));
    QVERIFY(rs);
    QCOMPARE(rs->recordCount(), 3);
    QCOMPARE(rs->fieldCount(), 8);
    QCOMPARE(rs->fieldName(1), QStringLiteral("Name"));
    QCOMPARE(rs->fieldType(0), FieldType::AutoNumber);
    QCOMPARE(rs->fieldType(2), FieldType::Memo);
    QCOMPARE(rs->fieldType(3), FieldType::Long);
    QCOMPARE(rs->fieldType(4), FieldType::Integer);
    QCOMPARE(rs->fieldType(5), FieldType::Double);
    QCOMPARE(rs->fieldType(6), FieldType::Boolean);
    QCOMPARE(rs->fieldType(7), FieldType::Binary);

    QVERIFY(!rs->bof() && !rs->eof());
    QCOMPARE(rs->text(QStringLiteral("name")), QStringLiteral("gamma"));
    rs->moveNext();
    QCOMPARE(rs->absolutePosition(), 1);
    rs->moveLast();
    QCOMPARE(rs->text(QStringLiteral("Name")), QStringLiteral("alpha"));
    rs->moveNext();
    QVERIFY(rs->eof());
    QVERIFY(!rs->value(1).isValid());
    QCOMPARE(rs->lastError().number, int(ErrNoCurrentRecord));
    rs->moveFirst();
    rs->movePrevious();
    QVERIFY(rs->bof());

    // Defaults: a row with only its name set.
    QVERIFY(rs->addNew());
    QVERIFY(rs->setValue(QStringLiteral("Name"), QStringLiteral("delta")));
    QVERIFY(rs->setValue(QStringLiteral("Flag"), 1)); // a check box's 1 is stored as True
    QVERIFY(rs->update());
    QCOMPARE(rs->recordCount(), 4);
    QVERIFY(rs->setBookmark(rs->lastModified()));
    QCOMPARE(rs->value(QStringLiteral("Code")).toInt(), 4);
    QCOMPARE(rs->value(QStringLiteral("Qty")), QVariant(0));
    QCOMPARE(rs->value(QStringLiteral("Price")).toDouble(), 0.0);
    QCOMPARE(rs->value(QStringLiteral("Flag")), QVariant(true));
    QCOMPARE(db->scalar(QStringLiteral("SELECT Flag FROM Thing WHERE Code = 4"))->toInt(), -1);
    QVERIFY(rs->isNull(QStringLiteral("Notes")));
    QCOMPARE(rs->text(QStringLiteral("Notes")), QString());

    QVERIFY(rs->edit());
    QVERIFY(rs->setValue(QStringLiteral("Notes"), QStringLiteral("it's \"quoted\"")));
    QVERIFY(rs->setValue(QStringLiteral("Price"), 9.25));
    QVERIFY(rs->update());
    QCOMPARE(rs->text(QStringLiteral("Notes")), QStringLiteral("it's \"quoted\""));
    QCOMPARE(rs->value(QStringLiteral("Price")).toDouble(), 9.25);

    // Update without edit is refused with the engine-style number.
    QVERIFY(!rs->setValue(QStringLiteral("Name"), QStringLiteral("x")));
    QCOMPARE(rs->lastError().number, int(ErrNotInEdit));

    // Delete leaves the deleted row current but unreadable until the next move.
    QVERIFY(rs->remove());
    QCOMPARE(rs->recordCount(), 3);
    rs->value(1);
    QCOMPARE(rs->lastError().number, int(ErrRecordDeleted));
    rs->moveFirst();
    QCOMPARE(rs->text(QStringLiteral("Name")), QStringLiteral("gamma"));

    // Snapshots of other queries are read whole and cannot be edited.
    auto count = db->openRecordset(QStringLiteral("SELECT count(*) AS n, max(Price) FROM Thing"));
    QVERIFY(count);
    QCOMPARE(count->value(0).toInt(), 3);
    QVERIFY(!count->edit());
    QCOMPARE(count->lastError().number, int(ErrNotUpdatable));

    auto bad = db->openRecordset(QStringLiteral("SELECT * FROM NoSuchTable"));
    QVERIFY(!bad);
    QVERIFY(db->lastError());
}

void TestDatabase::keyedSetsKeepTheirOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("engineOrder"); // the same rows and order, asked of the engine
    const QString thing = QStringLiteral("Thing");
    QTest::newRow("code order") << thing << QStringLiteral("ORDER BY Code") << QVariantList{}
                                << QStringLiteral("ORDER BY Code");
    QTest::newRow("code order, lower case, ascending") << thing << QStringLiteral("order by code asc") << QVariantList{}
                                                       << QStringLiteral("ORDER BY Code");
    QTest::newRow("code order, descending") << thing << QStringLiteral("ORDER BY Code DESC") << QVariantList{}
                                            << QStringLiteral("ORDER BY Code DESC");
    QTest::newRow("code quoted, then another term") << thing << QStringLiteral("ORDER BY \"Code\", Name") << QVariantList{}
                                                    << QStringLiteral("ORDER BY Code");
    QTest::newRow("code in brackets, descending") << thing << QStringLiteral("ORDER BY [Code] DESC") << QVariantList{}
                                                  << QStringLiteral("ORDER BY Code DESC");
    QTest::newRow("no order") << thing << QString() << QVariantList{} << QStringLiteral("ORDER BY rowid");
    QTest::newRow("the key's own name, descending") << thing << QStringLiteral("ORDER BY rowid DESC") << QVariantList{}
                                                    << QStringLiteral("ORDER BY rowid DESC");
    QTest::newRow("condition on the indexed field") << thing << QStringLiteral("WHERE Small >= ? ORDER BY Code")
                                                    << QVariantList{3} << QStringLiteral("WHERE Small >= ? ORDER BY Code");
    QTest::newRow("condition on another field") << thing << QStringLiteral("WHERE Name LIKE ? ORDER BY Code DESC")
                                                << QVariantList{QStringLiteral("row 1%")}
                                                << QStringLiteral("WHERE Name LIKE ? ORDER BY Code DESC");
    QTest::newRow("another field") << thing << QStringLiteral("ORDER BY Small DESC") << QVariantList{}
                                   << QStringLiteral("ORDER BY Small DESC, rowid");
    QTest::newRow("code with a collation") << thing << QStringLiteral("ORDER BY Code COLLATE NOCASE DESC")
                                           << QVariantList{} << QStringLiteral("ORDER BY Code DESC");
    QTest::newRow("a primary key that is not the row key") << QStringLiteral("Loose") << QStringLiteral("ORDER BY Code")
                                                           << QVariantList{} << QStringLiteral("ORDER BY Code");
    QTest::newRow("a column that takes the key's name") << QStringLiteral("Named") << QStringLiteral("ORDER BY oid")
                                                        << QVariantList{} << QStringLiteral("ORDER BY oid");
}

void TestDatabase::keyedSetsKeepTheirOrder()
{
    QFETCH(QString, table);
    QFETCH(QString, clause);
    QFETCH(QVariantList, params);
    QFETCH(QString, engineOrder);
    QTemporaryDir dir;
    auto db = makeFile(dir.filePath(QStringLiteral("order.mdb")), kKey);
    QVERIFY(db);
    QVERIFY(addOrderFixture(*db, 40));
    const QString engineSql = QStringLiteral("SELECT rowid FROM %1 %2").arg(table, engineOrder);

    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM %1 %2").arg(table, clause), params);
    QVERIFY2(rs, qPrintable(db->lastError().description));
    QVERIFY(rs->isUpdatable());
    const QList<qint64> expected = engineKeys(*db, engineSql, params);
    QVERIFY(expected.size() >= 3);
    QCOMPARE(rs->recordCount(), expected.size());
    QCOMPARE(rs->bookmark(), expected.first());
    QCOMPARE(walkedKeys(*rs), expected);
    rs->moveLast();
    QCOMPARE(rs->bookmark(), expected.last());
    QVERIFY(rs->setBookmark(expected.at(1)));
    QCOMPARE(rs->absolutePosition(), 1);
    QVERIFY(rs->findLast(QStringLiteral("Name IS NOT NULL")));
    QCOMPARE(rs->bookmark(), expected.last());

    // Finds step through the matching rows in the set's order, both ways,
    // past a row deleted through the set and a row another connection added
    // after the set was read.
    QVERIFY(rs->setBookmark(expected.at(2)));
    QVERIFY(rs->remove());
    QVERIFY(db->execute(QStringLiteral("INSERT INTO %1 (Name) VALUES ('row 1 unseen')").arg(table)));
    // Every row of the set but its second matches.
    QList<qint64> matching;
    QString skipped;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (rs->absolutePosition() == 1)
            skipped = rs->text(QStringLiteral("Name"));
        else
            matching << rs->bookmark();
    }
    QVERIFY(!skipped.isEmpty() && !matching.isEmpty());
    const QString condition = QStringLiteral("Name <> ?");
    const QVariantList pattern{skipped};
    QList<qint64> forward, backward;
    for (bool found = rs->findFirst(condition, pattern) && !rs->noMatch(); found;
         found = rs->findNext(condition, pattern) && !rs->noMatch())
        forward << rs->bookmark();
    QCOMPARE(forward, matching);
    QCOMPARE(rs->bookmark(), matching.last()); // the last failed find leaves it there
    for (bool found = rs->findLast(condition, pattern) && !rs->noMatch(); found;
         found = rs->findPrevious(condition, pattern) && !rs->noMatch())
        backward.prepend(rs->bookmark());
    QCOMPARE(backward, matching);
    QCOMPARE(rs->bookmark(), matching.first());

    // A requery sees rows changed by others in the same order as the engine.
    QVERIFY(db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {expected.at(1)}));
    QVERIFY(db->execute(QStringLiteral("INSERT INTO %1 (Name) VALUES ('row 1 late')").arg(table)));
    QVERIFY(rs->requery());
    QCOMPARE(walkedKeys(*rs), engineKeys(*db, engineSql, params));
}

void TestDatabase::keysAreReadWithoutTheRows_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QVariantList>("params");
    QTest::newRow("code order") << QStringLiteral("ORDER BY Code") << QVariantList{};
    QTest::newRow("code order, descending") << QStringLiteral("ORDER BY CODE DESC") << QVariantList{};
    QTest::newRow("no order") << QString() << QVariantList{};
    QTest::newRow("condition on the indexed field") << QStringLiteral("WHERE Small >= ? ORDER BY Code") << QVariantList{0};
}

void TestDatabase::keysAreReadWithoutTheRows()
{
    QFETCH(QString, clause);
    QFETCH(QVariantList, params);
    constexpr int kPictureRows = 300; // a page each
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.mdb"));
    {
        auto made = makeFile(path, kKey);
        QVERIFY(made);
        QVERIFY(addOrderFixture(*made, kPictureRows));
    }
    Error error;
    auto db = kv::test::take(Database::open(path, OpenOptions{false, true, kKey}), &error);
    QVERIFY2(db, qPrintable(error.description));
    int pagesRead = 0;
    int highest = 0;
    sqlite3_db_status(db->handle(), SQLITE_DBSTATUS_CACHE_MISS, &pagesRead, &highest, 1);

    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Thing %1").arg(clause), params);
    QVERIFY2(rs, qPrintable(db->lastError().description));
    QCOMPARE(rs->recordCount(), kPictureRows + 3);
    QCOMPARE(sqlite3_db_status(db->handle(), SQLITE_DBSTATUS_CACHE_MISS, &pagesRead, &highest, 0), SQLITE_OK);
    // The schema and the index: a handful of pages, where the table's rows
    // take one page each.
    QVERIFY2(pagesRead < kPictureRows / 10, qPrintable(QString::number(pagesRead)));
}

void TestDatabase::appendedRowsJoinTheSet_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<bool>("pastTheEnd");
    QTest::addColumn<bool>("ownRow");     // the set adds a row of its own first
    QTest::addColumn<QStringList>("joined"); // the added rows the set takes, in its order
    const QString byCode = QStringLiteral("ORDER BY Code");
    const QStringList all{QStringLiteral("delta"), QStringLiteral("epsilon"), QStringLiteral("zeta")};
    QTest::newRow("code order") << byCode << QVariantList{} << false << false << all;
    QTest::newRow("code order, past the end") << byCode << QVariantList{} << true << false << all;
    QTest::newRow("a row the set added itself") << byCode << QVariantList{} << false << true
                                                << (QStringList{QStringLiteral("own")} + all);
    QTest::newRow("no order") << QString() << QVariantList{} << false << false << all;
    QTest::newRow("a condition takes its own rows") << QStringLiteral("WHERE Price > ? ORDER BY Code") << QVariantList{2.0}
                                                   << false << false
                                                   << QStringList{QStringLiteral("delta"), QStringLiteral("zeta")};
    QTest::newRow("an empty set") << QStringLiteral("WHERE Price > ? ORDER BY Code") << QVariantList{50.0} << false << false
                                  << QStringList{QStringLiteral("zeta")};
}

void TestDatabase::appendedRowsJoinTheSet()
{
    QFETCH(QString, clause);
    QFETCH(QVariantList, params);
    QFETCH(bool, pastTheEnd);
    QFETCH(bool, ownRow);
    QFETCH(QStringList, joined);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("append.mdb"));
    QVERIFY(makeFile(path, kKey));
    Error error;
    auto a = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY2(a, qPrintable(error.description));
    const QString query = QStringLiteral("SELECT * FROM Thing %1").arg(clause);
    auto rs = a->openRecordset(query, params);
    QVERIFY(rs);
    const bool wasEmpty = rs->recordCount() == 0;
    std::vector<qint64> codes;
    if (ownRow) {
        QVERIFY(rs->addNew());
        QVERIFY(rs->setValue(QStringLiteral("Name"), QStringLiteral("own")));
        QVERIFY(rs->setValue(QStringLiteral("Price"), 7.0));
        QVERIFY(rs->update());
        codes.push_back(rs->lastModified());
    }
    if (pastTheEnd) {
        rs->moveLast();
        rs->moveNext();
    } else if (!wasEmpty) {
        rs->moveLast();
    }
    const qint64 current = rs->bookmark();

    // Another program adds rows; the codes are known, as an import knows its own.
    auto b = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY2(b, qPrintable(error.description));
    const QList<std::pair<QString, double>> rows{{QStringLiteral("delta"), 9.0}, {QStringLiteral("epsilon"), 1.0},
                                                 {QStringLiteral("zeta"), 99.0}};
    for (const auto &[name, price] : rows) {
        QVERIFY(b->execute(QStringLiteral("INSERT INTO Thing (Name, Price) VALUES (?, ?)"), {name, price}));
        codes.push_back(b->lastInsertRowId());
    }
    b.reset();
    std::reverse(codes.begin(), codes.end()); // in any order
    codes.push_back(codes.front());            // and given twice

    QVERIFY2(rs->appendRows(codes), qPrintable(rs->lastError().description));
    // Where it stood, or on its first row when it had none.
    if (pastTheEnd) {
        QVERIFY(rs->eof());
    } else if (wasEmpty) {
        QVERIFY(rs->hasCurrent());
        QCOMPARE(rs->text(QStringLiteral("Name")), joined.first());
    } else {
        QCOMPARE(rs->bookmark(), current);
    }
    // As a requery would see it, the new rows readable.
    auto fresh = a->openRecordset(query, params);
    QVERIFY(fresh);
    QCOMPARE(rs->recordCount(), fresh->recordCount());
    QCOMPARE(walkedKeys(*rs), walkedKeys(*fresh));
    QStringList last;
    rs->moveLast();
    for (int i = 0; i < joined.size(); ++i, rs->movePrevious())
        last.prepend(rs->text(QStringLiteral("Name")));
    QCOMPARE(last, joined);
    rs->moveLast();
    QCOMPARE(rs->value(QStringLiteral("Price")).toDouble(), 99.0);

    // Only a keyed set takes rows.
    auto snapshot = a->openRecordset(QStringLiteral("SELECT Name FROM Thing"));
    QVERIFY(snapshot);
    QVERIFY(!snapshot->appendRows(codes));
    QVERIFY(snapshot->lastError());
}

void TestDatabase::findBindsValues()
{
    const QString path = m_dir.filePath(QStringLiteral("find.mdb"));
    auto db = makeFile(path, QByteArray());
    QVERIFY(db);
    QVERIFY(db->execute(QStringLiteral("INSERT INTO Thing (Name) VALUES (?), (?)"),
                        {QStringLiteral("O'Brien \"Ltd\""), QStringLiteral("ALPHA")}));
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Thing WHERE Code > ? ORDER BY Code"), {1});
    QVERIFY(rs);
    QCOMPARE(rs->recordCount(), 4);

    QVERIFY(rs->findFirst(QStringLiteral("Name = ?"), {QStringLiteral("o'brien \"ltd\"")}));
    QVERIFY(!rs->noMatch());
    QCOMPARE(rs->value(0).toInt(), 4);

    // Letter case is ignored, and the recordset's own condition still applies:
    // code 1 ("alpha") lies outside it.
    QVERIFY(rs->findFirst(QStringLiteral("Name = ?"), {QStringLiteral("Alpha")}));
    QCOMPARE(rs->value(0).toInt(), 5);
    QVERIFY(rs->findNext(QStringLiteral("Name = ?"), {QStringLiteral("alpha")}));
    QVERIFY(rs->noMatch());
    QCOMPARE(rs->value(0).toInt(), 5); // stays where it was
    QVERIFY(rs->findPrevious(QStringLiteral("Price > ?"), {2.0}));
    QCOMPARE(rs->value(0).toInt(), 3);
    QVERIFY(rs->findLast(QStringLiteral("Price > ?"), {2.0}));
    QCOMPARE(rs->value(0).toInt(), 3);
}

void TestDatabase::blobsAreReadOnDemand()
{
    const QString path = m_dir.filePath(QStringLiteral("blob.mdb"));
    auto db = makeFile(path, kKey);
    QVERIFY(db);
    const QByteArray bytes(100000, 'x');
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Thing ORDER BY Code"));
    QVERIFY(rs->edit());
    QVERIFY(rs->setValue(QStringLiteral("Pic"), bytes));
    QVERIFY(rs->update());
    QCOMPARE(rs->fieldSize(QStringLiteral("Pic")), qint64(bytes.size()));
    QCOMPARE(rs->value(QStringLiteral("Pic")).toByteArray(), bytes);
    rs->moveNext();
    QCOMPARE(rs->fieldSize(QStringLiteral("Pic")), qint64(0));
    QVERIFY(rs->isNull(QStringLiteral("Pic")));

    // Another statement changes the row; the recordset reads it afresh after a move.
    QVERIFY(db->execute(QStringLiteral("UPDATE Thing SET Name = 'changed' WHERE Code = 1")));
    rs->moveFirst();
    QCOMPARE(rs->text(QStringLiteral("Name")), QStringLiteral("changed"));
}

// A keyed set walked from first to last reads its fields a run of rows a
// statement, not a statement per field of every row, and still reads what
// the file holds when it comes to a row: what this connection changed,
// deleted or rolled back ahead of the walk, what the engine rolled back by
// itself when a write failed (stopped, refused by the disk, the file at its
// largest), and what another connection committed. A picture is never part
// of a run: each is read alone, when asked for.
void TestDatabase::walksReadRunsOfRows_data()
{
    QTest::addColumn<QString>("meanwhile"); // done to a row ahead, once the walk has read a few
    QTest::addColumn<QString>("type");      // "dynaset" or "snapshot"
    QTest::addColumn<QString>("pictures");  // "few": a picture on a few rows, asked there; "every": on every row
    QTest::newRow("nothing, dynaset") << QString() << QStringLiteral("dynaset") << QStringLiteral("few");
    QTest::newRow("nothing, snapshot") << QString() << QStringLiteral("snapshot") << QStringLiteral("few");
    QTest::newRow("a row ahead renamed") << QStringLiteral("rename") << QStringLiteral("snapshot") << QStringLiteral("few");
    QTest::newRow("a row ahead deleted") << QStringLiteral("delete") << QStringLiteral("dynaset") << QStringLiteral("few");
    QTest::newRow("a rename ahead rolled back") << QStringLiteral("rollback") << QStringLiteral("snapshot")
                                                << QStringLiteral("few");
    QTest::newRow("a row ahead renamed through the set") << QStringLiteral("edit") << QStringLiteral("dynaset")
                                                         << QStringLiteral("few");
    // The engine ends the transaction itself; rollback() finds none left.
    QTest::newRow("a rename ahead undone by a stopped write") << QStringLiteral("stopped") << QStringLiteral("dynaset")
                                                              << QStringLiteral("few");
    QTest::newRow("a rename ahead undone as the disk refuses the commit")
        << QStringLiteral("commit refused") << QStringLiteral("dynaset") << QStringLiteral("few");
    QTest::newRow("a rename ahead undone as the disk refuses a write")
        << QStringLiteral("write refused") << QStringLiteral("snapshot") << QStringLiteral("few");
    QTest::newRow("a rename ahead undone as the file is at its largest")
        << QStringLiteral("file full") << QStringLiteral("dynaset") << QStringLiteral("few");
    QTest::newRow("a row ahead renamed by another connection") << QStringLiteral("other commit")
                                                               << QStringLiteral("dynaset") << QStringLiteral("few");
    // Its commits go to the log and leave the file's header as it was.
    QTest::newRow("a row ahead renamed by another connection, in write-ahead-log mode")
        << QStringLiteral("other commit, log") << QStringLiteral("snapshot") << QStringLiteral("few");
    QTest::newRow("a picture on every row, asked on every row") << QString() << QStringLiteral("snapshot")
                                                                << QStringLiteral("every");
}

namespace {

// What a walk of a keyed set over a table of 1000 rows read that differs
// from what the file holds, or from what was done to it, in words; empty
// when it read every row as it stands. `reads` gets the statements the set
// ran to read fields. The rows "commit refused" and "write refused" limit
// the size of the files this process may write, and are for a child
// process alone. Uses no test macros, so that a child can run it.
QString walkReadingRuns(const QString &path, const QString &meanwhile, RecordsetType type, const QString &pictures,
                        int *reads)
{
    constexpr int kRows = 1000;
    constexpr int kAhead = 5; // rows past the current one, within the run being read
    const QString ghost = QStringLiteral("GHOST");
    auto db = makeFile(path, kKey);
    if (!db)
        return QStringLiteral("the file could not be made");
    const auto failed = [&](const QString &what) {
        return what + QStringLiteral(": ") + db->lastError().description;
    };
    const bool everyPicture = pictures == QLatin1String("every");
    if (!db->execute(QStringLiteral("DELETE FROM Thing"))
        || !db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                       "INSERT INTO Thing (Name) SELECT NULL FROM n"),
                        {kRows})
        || !db->execute(QStringLiteral("UPDATE Thing SET Name = 'row ' || Code, Price = Code, Pic = CASE WHEN ? OR "
                                       "Code % 100 = 0 THEN CAST('picture ' || Code AS BLOB) || zeroblob(3000) END"),
                        {everyPicture}))
        return failed(QStringLiteral("the rows could not be written"));
    const auto picture = [](qint64 code) {
        QByteArray bytes("picture ");
        bytes.append(QByteArray::number(code));
        bytes.append(QByteArray(3000, '\0'));
        return bytes;
    };
    // Opened before the walk, so that its first read of the file is no part of it.
    kv::test::OtherSqliteClient other(path, kKey);
    if (!other.ok())
        return QStringLiteral("another connection could not open the file: ") + other.error();
    if (meanwhile.endsWith(QLatin1String(", log")) && !other.run("PRAGMA journal_mode = WAL"))
        return QStringLiteral("the other connection could not switch to a log: ") + other.error();
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Thing ORDER BY Code"), {}, type);
    if (!rs)
        return failed(QStringLiteral("the set could not be opened"));
    // The size this process may write files to, from here on.
    const auto limitFileSize = [](rlim_t bytes) {
        rlimit limit{};
        return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && (limit.rlim_cur = bytes, ::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    };
    const int readsBefore = Recordset::fieldReads();
    int walked = 0;
    int deleted = 0;
    int picturesAsked = 0;
    qint64 changedCode = 0;
    QString changedTo;
    for (; !rs->eof(); rs->moveNext(), ++walked) {
        if (walked == 300 && !meanwhile.isEmpty()) {
            changedCode = rs->bookmark() + kAhead;
            changedTo = QStringLiteral("renamed");
            if (meanwhile == QLatin1String("rename")) {
                if (!db->execute(QStringLiteral("UPDATE Thing SET Name = ? WHERE Code = ?"), {changedTo, changedCode}))
                    return failed(QStringLiteral("the rename failed"));
            } else if (meanwhile == QLatin1String("delete")) {
                if (!db->execute(QStringLiteral("DELETE FROM Thing WHERE Code = ?"), {changedCode}))
                    return failed(QStringLiteral("the delete failed"));
            } else if (meanwhile == QLatin1String("edit")) {
                const qint64 here = rs->bookmark();
                if (!rs->setBookmark(changedCode) || !rs->edit() || !rs->setValue(QStringLiteral("Name"), changedTo)
                    || !rs->update() || !rs->setBookmark(here))
                    return QStringLiteral("the edit through the set failed: ") + rs->lastError().description;
            } else if (meanwhile.startsWith(QLatin1String("other commit"))) {
                if (!other.run(QByteArray("UPDATE Thing SET Name = 'renamed' WHERE Code = ")
                               + QByteArray::number(changedCode)))
                    return QStringLiteral("the other connection's rename failed: ") + other.error();
            } else {
                // A rename in a transaction (with a new row that a commit
                // is to write), then a run read meanwhile, which holds it.
                const QString bigRow = QStringLiteral("INSERT INTO Thing (Name, Pic) VALUES ('big', zeroblob(200000))");
                if (!db->beginTransaction()
                    || !db->execute(QStringLiteral("UPDATE Thing SET Name = ? WHERE Code = ?"), {ghost, changedCode})
                    || (meanwhile == QLatin1String("commit refused") && !db->execute(bigRow)))
                    return failed(QStringLiteral("the rename in a transaction failed"));
                rs->moveNext();
                ++walked;
                if (rs->text(QStringLiteral("Name")) != QStringLiteral("row %1").arg(rs->bookmark()))
                    return QStringLiteral("the set read Code %1 as [%2] in the transaction")
                        .arg(rs->bookmark())
                        .arg(rs->text(QStringLiteral("Name")));
                changedTo = QStringLiteral("row %1").arg(changedCode);
                // Then the transaction ends: asked for, or the engine's own end of a failed write.
                bool wrote = true;
                Error why;
                if (meanwhile == QLatin1String("rollback")) {
                    if (!db->rollback())
                        return failed(QStringLiteral("the rollback failed"));
                } else if (meanwhile == QLatin1String("stopped")) {
                    int asked = 0;
                    db->setStopCheck([&asked] { return ++asked > 2; });
                    wrote = db->execute(QStringLiteral("DELETE FROM Thing WHERE Code % 2 = 0"));
                    why = db->lastError();
                    db->setStopCheck({});
                } else if (meanwhile == QLatin1String("commit refused")) {
                    // The new row fits in the engine's cache; the commit writes it past the limit.
                    wrote = limitFileSize(rlim_t(QFileInfo(path).size())) && db->commit();
                    why = db->lastError();
                    limitFileSize(RLIM_INFINITY);
                } else if (meanwhile == QLatin1String("write refused")) {
                    // A cache too small for the new row: the engine writes its pages while it inserts.
                    wrote = db->execute(QStringLiteral("PRAGMA cache_size = 8"))
                            && limitFileSize(rlim_t(QFileInfo(path).size()))
                            && db->execute(QStringLiteral("INSERT INTO Thing (Name, Pic) VALUES ('big', zeroblob(2000000))"));
                    why = db->lastError();
                    limitFileSize(RLIM_INFINITY);
                } else if (meanwhile == QLatin1String("file full")) {
                    const auto pages = db->scalar(QStringLiteral("PRAGMA page_count"));
                    wrote = pages && db->scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages->toLongLong() + 2))
                            && db->execute(QStringLiteral("INSERT INTO Thing (Name, Pic) VALUES ('big', zeroblob(200000))"));
                    why = db->lastError();
                    if (!db->scalar(QStringLiteral("PRAGMA max_page_count = 1073741823")))
                        return failed(QStringLiteral("the file's largest size could not be set back"));
                }
                if (meanwhile != QLatin1String("rollback")) {
                    if (wrote)
                        return QStringLiteral("the write that was to fail succeeded");
                    if (db->inTransaction())
                        return QStringLiteral("the engine left the transaction open after: ") + why.description;
                    if (!db->rollback())
                        return failed(QStringLiteral("the rollback of an ended transaction failed"));
                }
            }
        }
        const qint64 code = rs->bookmark();
        const QString name = rs->text(QStringLiteral("Name"));
        if (code == changedCode && meanwhile == QLatin1String("delete")) {
            if (rs->lastError().number != ErrRecordDeleted)
                return QStringLiteral("the set reads the deleted Code %1 as [%2]").arg(code).arg(name);
            ++deleted;
            continue;
        }
        if (rs->lastError())
            return QStringLiteral("the set fails to read Code %1: %2").arg(code).arg(rs->lastError().description);
        const QString expected = code == changedCode ? changedTo : QStringLiteral("row %1").arg(code);
        if (name != expected) {
            const auto held = db->scalar(QStringLiteral("SELECT Name FROM Thing WHERE Code = ?"), {code});
            return QStringLiteral("the set reads Code %1 as [%2]; the file holds [%3]")
                .arg(code)
                .arg(name, held ? held->toString() : QStringLiteral("<unreadable>"));
        }
        if (rs->value(QStringLiteral("Price")).toDouble() != double(code)
            || rs->value(QStringLiteral("Code")).toLongLong() != code)
            return QStringLiteral("the set reads the price or code of Code %1 wrong").arg(code);
        // A picture, or the lack of one, where asked: one read of its own.
        if (everyPicture || code % 100 <= 1) {
            const int before = Recordset::fieldReads();
            const QByteArray bytes = rs->value(QStringLiteral("Pic")).toByteArray();
            const int took = Recordset::fieldReads() - before;
            ++picturesAsked;
            const QByteArray expectedPicture = everyPicture || code % 100 == 0 ? picture(code) : QByteArray();
            if (bytes != expectedPicture)
                return QStringLiteral("the set reads the picture of Code %1 as %2 bytes").arg(code).arg(bytes.size());
            if (took != 1)
                return QStringLiteral("the picture of Code %1 took %2 reads, not one of its own").arg(code).arg(took);
        }
    }
    if (walked != kRows)
        return QStringLiteral("the walk came to %1 rows").arg(walked);
    if (deleted != (meanwhile == QLatin1String("delete") ? 1 : 0))
        return QStringLiteral("the walk met %1 deleted rows").arg(deleted);
    if (reads)
        *reads = Recordset::fieldReads() - readsBefore - picturesAsked;
    return {};
}

// What `work` returns, as run by a child process.
QString inChild(const std::function<QString()> &work)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // A write past the size limit then fails as the disk would refuse
        // it, rather than ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        const QByteArray said = work().toUtf8();
        const bool written = ::write(ends[1], said.constData(), size_t(said.size())) == said.size();
        ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    QByteArray said;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(ends[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        said.append(buffer, n);
    }
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child process failed: ") + QString::fromUtf8(said);
    return QString::fromUtf8(said);
}

} // namespace

void TestDatabase::walksReadRunsOfRows()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, type);
    QFETCH(QString, pictures);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("walk.mdb"));
    const RecordsetType setType = type == QLatin1String("dynaset") ? RecordsetType::Dynaset : RecordsetType::Snapshot;
    int reads = -1;
    const bool refused = meanwhile.endsWith(QLatin1String(" refused"));
    const QString wrong = refused ? inChild([&] { return walkReadingRuns(path, meanwhile, setType, pictures, nullptr); })
                                  : walkReadingRuns(path, meanwhile, setType, pictures, &reads);
    QCOMPARE(wrong, QString());
    // Runs of up to kMaxPageRows rows, a few short ones as a walk starts or
    // starts again; the pictures' own reads not counted.
    if (!refused)
        QVERIFY2(reads >= 1 && reads < 40, qPrintable(QString::number(reads)));
}

// The connection's change count moves with its own writes and rollbacks
// only; its data version with another connection's commits only, of this
// process or another program.
void TestDatabase::otherConnectionsCommitsAreToldApart_data()
{
    QTest::addColumn<QString>("done");
    QTest::addColumn<bool>("counted");  // changeCount() moved
    QTest::addColumn<bool>("versioned"); // dataVersion() moved
    QTest::newRow("this connection commits") << QStringLiteral("commit") << true << false;
    QTest::newRow("this connection rolls back") << QStringLiteral("rollback") << true << false;
    QTest::newRow("another connection reads") << QStringLiteral("other read") << false << false;
    QTest::newRow("another connection rolls back") << QStringLiteral("other rollback") << false << false;
    QTest::newRow("another connection commits") << QStringLiteral("other commit") << false << true;
    QTest::newRow("another program commits") << QStringLiteral("shell commit") << false << true;
}

void TestDatabase::otherConnectionsCommitsAreToldApart()
{
    QFETCH(QString, done);
    QFETCH(bool, counted);
    QFETCH(bool, versioned);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("versions.mdb"));
    auto db = makeFile(path, kKey);
    QVERIFY(db);
    kv::test::OtherSqliteClient other(path, kKey);
    QVERIFY2(other.ok(), qPrintable(other.error()));
    QVERIFY(db->scalar(QStringLiteral("SELECT count(*) FROM Thing")));
    const qint64 count = db->changeCount();
    const auto version = db->dataVersion();
    QVERIFY(version);
    if (done == QLatin1String("commit")) {
        QVERIFY(db->beginTransaction());
        QVERIFY(db->execute(QStringLiteral("UPDATE Thing SET Name = 'x' WHERE Code = 1")));
        QVERIFY(db->commit());
    } else if (done == QLatin1String("rollback")) {
        // Nothing written: the rollback alone moves the count.
        QVERIFY(db->beginTransaction());
        QVERIFY(db->rollback());
    } else if (done == QLatin1String("other read")) {
        QVERIFY(other.run("SELECT count(*) FROM Thing"));
    } else if (done == QLatin1String("other rollback")) {
        QVERIFY(other.run("BEGIN IMMEDIATE") && other.run("UPDATE Thing SET Name = 'x' WHERE Code = 1")
                && other.run("ROLLBACK"));
    } else if (done == QLatin1String("other commit")) {
        QVERIFY(other.run("UPDATE Thing SET Name = 'x' WHERE Code = 1"));
    } else {
        QCOMPARE(shellQuery(path, kKey, QStringLiteral("UPDATE Thing SET Name = 'x' WHERE Code = 1; SELECT changes()")),
                 QStringLiteral("1"));
    }
    QCOMPARE(db->changeCount() != count, counted);
    const auto after = db->dataVersion();
    QVERIFY(after);
    QCOMPARE(*after != *version, versioned);
    QCOMPARE(db->scalar(QStringLiteral("SELECT Name FROM Thing WHERE Code = 1"))->toString(),
             done.endsWith(QLatin1String("commit")) ? QStringLiteral("x") : QStringLiteral("alpha"));
}

void TestDatabase::rowsAreReadForward()
{
    const QString path = m_dir.filePath(QStringLiteral("rows.mdb"));
    auto db = makeFile(path, kKey);
    QVERIFY(db);
    // Null, empty and filled values of each kind; a picture spread over
    // several pages.
    const struct {
        QVariant name;
        QVariant pic;
    } rows[] = {
        {QVariant(), QVariant()},
        {QStringLiteral(""), QByteArray("")},
        {QStringLiteral("Grüße"), QByteArray(20000, 'q')},
        {QStringLiteral("x"), QByteArray("\0\1\2", 3)},
    };
    QVERIFY(db->execute(QStringLiteral("DELETE FROM Thing")));
    for (const auto &row : rows)
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Thing (Name, Pic, Qty) VALUES (?, ?, ?)"),
                            {row.name, row.pic, qint64(1) << 40}));
    auto reader = db->readRows(QStringLiteral("SELECT Code, Name, Pic, Qty FROM Thing WHERE Qty > ? ORDER BY Code"),
                               {0});
    QVERIFY(reader);
    qint64 previous = 0;
    for (const auto &row : rows) {
        QVERIFY(reader->next());
        QVERIFY(reader->integer(0) > previous);
        previous = reader->integer(0);
        QCOMPARE(reader->text(1), row.name.toString());
        QCOMPARE(reader->text(1).isNull(), row.name.isNull());
        QCOMPARE(reader->bytes(2), row.pic.toByteArray());
        QCOMPARE(reader->bytes(2).isNull(), row.pic.isNull());
        QCOMPARE(reader->integer(3), qint64(1) << 40);
    }
    QVERIFY(!reader->next());
    QVERIFY(!reader->next());
    QVERIFY(!reader->failed());

    // A query that cannot run gives no reader and says why.
    QVERIFY(!db->readRows(QStringLiteral("SELECT Code FROM Nothing")));
    QVERIFY2(db->lastError().description.contains(QStringLiteral("Nothing")), qPrintable(db->lastError().description));
    // More values than the query takes.
    QVERIFY(!db->readRows(QStringLiteral("SELECT Code FROM Thing WHERE Code = ?"), {1, 2}));
}

// A keyed walk takes the run of rows it read last as fresh while the
// connection's change count stands where it stood then (the commit stamp
// tells nothing of a file in write-ahead-log mode): a count that went down
// as the connection's handle is closed and the file opened again could come
// back to a run's after as many writes, and a run read before be taken for
// fresh. Giving a plaintext file a password does that close and reopen.
void TestDatabase::changeCountGoesOnAcrossAReopen_data()
{
    QTest::addColumn<QString>("before"); // what the connection did before
    QTest::newRow("nothing") << QString();
    QTest::newRow("rows written") << QStringLiteral("writes");
    QTest::newRow("a transaction rolled back") << QStringLiteral("rollback");
}

void TestDatabase::changeCountGoesOnAcrossAReopen()
{
    QFETCH(QString, before);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reopened.mdb"));
    QVERIFY(makeFile(path, QByteArray()));
    Error error;
    auto db = kv::test::take(Database::open(path, OpenOptions{true, false, {}}), &error);
    QVERIFY2(db, qPrintable(error.description));
    if (before == QLatin1String("writes")) {
        for (int i = 1; i <= 3; ++i)
            QVERIFY(db->execute(QStringLiteral("UPDATE Thing SET Qty = ? WHERE Code = 1"), {i}));
    } else if (before == QLatin1String("rollback")) {
        QVERIFY(db->beginTransaction());
        QVERIFY(db->execute(QStringLiteral("UPDATE Thing SET Qty = 9 WHERE Code = 1")));
        QVERIFY(db->rollback());
    }
    const qint64 count = db->changeCount();
    QVERIFY2(db->setPassword(kKey), qPrintable(db->lastError().description));
    QVERIFY2(db->changeCount() > count, qPrintable(QStringLiteral("%1, then %2").arg(count).arg(db->changeCount())));
    // As many writes again never bring it back.
    const qint64 reopened = db->changeCount();
    QVERIFY(db->execute(QStringLiteral("UPDATE Thing SET Qty = 1 WHERE Code = 2")));
    QVERIFY(db->changeCount() > reopened);
}

void TestDatabase::codesAreNeverReused()
{
    const QString path = m_dir.filePath(QStringLiteral("codes.mdb"));
    auto db = makeFile(path, kKey);
    QVERIFY(db);
    QVERIFY(db->execute(QStringLiteral("DELETE FROM Thing WHERE Code = 3")));
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Thing ORDER BY Code"));
    QVERIFY(rs->addNew());
    QVERIFY(rs->update());
    QCOMPARE(rs->lastModified(), qint64(4));

    // Also after a compaction.
    db.reset();
    const QString compacted = m_dir.filePath(QStringLiteral("codes-compact.mdb"));
    Error error;
    QVERIFY2(kv::test::succeeded(Database::compact(path, compacted, kKey), &error), qPrintable(error.description));
    auto again = kv::test::take(Database::open(compacted, OpenOptions{false, false, kKey}), &error);
    QVERIFY(again);
    QVERIFY(again->execute(QStringLiteral("DELETE FROM Thing WHERE Code = 4")));
    QVERIFY(again->execute(QStringLiteral("INSERT INTO Thing (Name) VALUES ('new')")));
    QCOMPARE(again->lastInsertRowId(), qint64(5));
}

void TestDatabase::transactionsRollBack()
{
    const QString path = m_dir.filePath(QStringLiteral("tx.mdb"));
    auto db = makeFile(path, QByteArray());
    QVERIFY(db);
    {
        Transaction tx(*db);
        QVERIFY(tx.isActive());
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Thing (Name) VALUES ('kept?')")));
        QVERIFY(!db->execute(QStringLiteral("INSERT INTO NoTable VALUES (1)")));
    }
    QVERIFY(!db->inTransaction());
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Thing"))->toInt(), 3);
}

void TestDatabase::reusedStatementsStayCorrect()
{
    QTemporaryDir dir;
    auto db = makeFile(dir.filePath(QStringLiteral("reuse.db")), kKey);
    QVERIFY(db);
    QVERIFY(db->execute(QStringLiteral("CREATE UNIQUE INDEX ThingName ON Thing(Name)")));
    const QString insert = QStringLiteral("INSERT INTO Thing (Name, Qty) VALUES (?, ?)");
    QVERIFY(db->execute(insert, {QStringLiteral("delta"), 4}));
    // A failure leaves nothing bound for the next use.
    QVERIFY(!db->execute(insert, {QStringLiteral("delta"), 5}));
    QVERIFY(db->lastError().description.contains(QStringLiteral("UNIQUE")));
    QVERIFY(db->execute(insert, {QStringLiteral("epsilon"), QVariant()}));
    QVERIFY(db->scalar(QStringLiteral("SELECT Qty FROM Thing WHERE Name = 'epsilon'"))->isNull());
    // A changed table is seen by the next use of the same text.
    QVERIFY(db->execute(QStringLiteral("DROP INDEX ThingName")));
    QVERIFY(db->execute(insert, {QStringLiteral("delta"), 6}));
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Thing WHERE Name = 'delta'"))->toInt(), 2);
    // Reused statements hold no lock: a second connection can write after a rollback.
    const QString path = db->path();
    db.reset();
    Error error;
    db = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY(db);
    QVERIFY(db->execute(insert, {QStringLiteral("zeta"), 7}));
    {
        Transaction tx(*db);
        QVERIFY(db->execute(insert, {QStringLiteral("theta"), 8}));
    }
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Thing WHERE Name = 'theta'"))->toInt(), 0);
    auto other = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY(other);
    QVERIFY(other->execute(QStringLiteral("INSERT INTO Thing (Name) VALUES ('eta')")));
}

void TestDatabase::setPasswordProtectsPlaintextFile()
{
    const QString path = m_dir.filePath(QStringLiteral("plain.mdb"));
    {
        auto db = makeFile(path, QByteArray());
        QVERIFY(db);
    }
    QVERIFY(isPlaintextDatabaseFile(path));
    Error error;
    auto db = kv::test::take(Database::open(path, OpenOptions{true, false, {}}), &error);
    QVERIFY(db);
    QVERIFY(!db->isKeyed());
    QVERIFY2(db->setPassword(kKey), qPrintable(db->lastError().description));
    QVERIFY(db->isKeyed());
    // Still usable, and still exclusive, after the swap.
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Thing"))->toInt(), 3);
    QVERIFY(!kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error));
    QCOMPARE(error.number, int(ErrLocked));
    db.reset();

    QVERIFY(!isPlaintextDatabaseFile(path));
    QVERIFY(!kv::test::take(Database::open(path, OpenOptions{}), &error));
    QCOMPARE(error.number, int(ErrBadPassword));
    auto keyed = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
    QVERIFY(keyed);
    QVERIFY(keyed->isKeyed());
    QCOMPARE(keyed->scalar(QStringLiteral("SELECT Name FROM Thing WHERE Code = 2"))->toString(), QStringLiteral("beta"));
    // No work file is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".plain.mdb*")}, QDir::Files | QDir::Hidden).size(), 0);
    // A second call refuses: the file already has a key.
    QVERIFY(!keyed->setPassword(kKey));
}

void TestDatabase::compactKeepsKeyAndRefusesExistingTarget()
{
    const QString keyedPath = m_dir.filePath(QStringLiteral("ck.mdb"));
    const QString plainPath = m_dir.filePath(QStringLiteral("cp.mdb"));
    QVERIFY(makeFile(keyedPath, kKey));
    QVERIFY(makeFile(plainPath, QByteArray()));

    Error error;
    const QString keyedOut = m_dir.filePath(QStringLiteral("ck-out.mdb"));
    QVERIFY(kv::test::succeeded(Database::compact(keyedPath, keyedOut, kKey), &error));
    QVERIFY(!isPlaintextDatabaseFile(keyedOut));
    auto k = kv::test::take(Database::open(keyedOut, OpenOptions{false, true, kKey}), &error);
    QVERIFY(k && k->isKeyed());
    QCOMPARE(k->scalar(QStringLiteral("SELECT count(*) FROM Thing"))->toInt(), 3);

    const QString plainOut = m_dir.filePath(QStringLiteral("cp-out.mdb"));
    QVERIFY(kv::test::succeeded(Database::compact(plainPath, plainOut, kKey), &error));
    QVERIFY(isPlaintextDatabaseFile(plainOut));

    QVERIFY(!kv::test::succeeded(Database::compact(keyedPath, keyedOut, kKey), &error));
    QCOMPARE(error.number, int(ErrTargetExists));

    // A source held open elsewhere is refused, and no target is left.
    auto holder = kv::test::take(Database::open(keyedPath, OpenOptions{false, false, kKey}), &error);
    const QString busyOut = m_dir.filePath(QStringLiteral("busy-out.mdb"));
    QVERIFY(!kv::test::succeeded(Database::compact(keyedPath, busyOut, kKey), &error));
    QCOMPARE(error.number, int(ErrLocked));
    QVERIFY(!QFile::exists(busyOut));
}

// Long work given a stop check asks it as it goes; a stop asked halfway
// (at the check half as many as the whole work makes) is heard at that very
// check, so the work ends there, well before its end, with ErrStopped,
// leaving its source as it was and nothing it made: no target, no work
// file, no transaction. Counted, never timed.
void TestDatabase::aStopEndsLongWorkAtItsNextCancelPoint_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("a compaction's export") << QStringLiteral("compact");
    QTest::newRow("a backup's copy") << QStringLiteral("backup");
    QTest::newRow("an integrity check") << QStringLiteral("check");
    QTest::newRow("giving a plaintext file the key") << QStringLiteral("key");
    QTest::newRow("a long DELETE in a transaction") << QStringLiteral("delete");
}

void TestDatabase::aStopEndsLongWorkAtItsNextCancelPoint()
{
    QFETCH(QString, work);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    // A rollback writes the pages of a keyed file again with new IVs, so the
    // DELETE's file is plaintext, whose bytes a rollback restores as they were.
    const QByteArray key = work == QLatin1String("key") || work == QLatin1String("delete") ? QByteArray() : kKey;
    {
        // Some thousands of rows and a few megabytes: many cancel points.
        auto db = makeFile(source, key);
        QVERIFY(db);
        QVERIFY(db->beginTransaction());
        for (int i = 0; i < 4000; ++i)
            QVERIFY(db->execute(QStringLiteral("INSERT INTO Thing (Name, Pic) VALUES (?, randomblob(1500))"),
                                {QStringLiteral("row %1").arg(i)}));
        QVERIFY(db->commit());
    }
    const QByteArray before = [&] {
        QFile f(source);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(before.size() > 4 * (1 << 20));

    // The work once with a check that never stops it (how many checks it
    // makes in all), once stopped at half of them.
    const auto runWith = [&](const kv::StopCheck &stop) -> kv::Result<void> {
        if (work == QLatin1String("compact"))
            return Database::compact(source, target, key, stop);
        Error error;
        auto db = kv::test::take(Database::open(source, OpenOptions{false, false, key}), &error);
        if (!db)
            return error;
        db->setStopCheck(stop);
        if (work == QLatin1String("backup"))
            return db->backupTo(target);
        if (work == QLatin1String("check"))
            return db->checkIntegrity();
        if (work == QLatin1String("key")) {
            if (!db->setPassword(kKey))
                return db->lastError();
            return {};
        }
        Transaction transaction(*db);
        if (!db->execute(QStringLiteral("DELETE FROM Thing WHERE Code % 2 = 0")))
            return db->lastError();
        // Not committed: the whole run leaves the file as it was.
        return {};
    };
    int checks = 0;
    {
        Error error;
        QVERIFY2(kv::test::succeeded(runWith([&checks] { return ++checks, false; }), &error),
                 qPrintable(error.description));
        QVERIFY2(checks >= 4, qPrintable(QString::number(checks)));
        QFile::remove(target);
        if (work == QLatin1String("key")) {
            // Put the plaintext file back for the stopped run.
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
        }
    }
    const int stopAt = checks / 2;
    int asked = 0;
    Error error;
    QVERIFY(!kv::test::succeeded(runWith([&asked, stopAt] { return ++asked >= stopAt; }), &error));
    QCOMPARE(error.number, kv::ErrStopped);
    QCOMPARE(asked, stopAt);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("source.mdb")});
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == before);
}

void TestDatabase::fileFailuresComeBackAsErrors_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text"); // %1: the path the call names
    const QString notFound = QStringLiteral("Could not find file '%1'.");
    const QString exists = QStringLiteral("Database '%1' already exists.");
    QTest::newRow("open a missing file") << "open missing" << int(ErrFileNotFound) << notFound;
    QTest::newRow("open a folder") << "open folder" << int(ErrFileNotFound) << notFound;
    QTest::newRow("create over a file") << "create existing" << int(ErrTargetExists) << exists;
    QTest::newRow("compact a missing file") << "compact missing" << int(ErrFileNotFound) << notFound;
    QTest::newRow("compact onto a file") << "compact existing" << int(ErrTargetExists) << exists;
    QTest::newRow("back up onto a file") << "backup existing" << int(ErrTargetExists) << exists;
    QTest::newRow("hold a missing file") << "hold missing" << int(ErrFileNotFound) << notFound;
    QTest::newRow("hold a folder") << "hold folder" << int(ErrEngine) << QStringLiteral("'%1' is not a regular file.");
    // Files of another kind are never called keyed files opened with a wrong key.
    const QString notADatabase = QStringLiteral("The file '%1' is not a database, or it is damaged.");
    QTest::newRow("open a text file with the key") << "open text key" << int(ErrNotADatabase) << notADatabase;
    QTest::newRow("open a text file without the key") << "open text" << int(ErrNotADatabase) << notADatabase;
    QTest::newRow("open random bytes with the key") << "open random key" << int(ErrNotADatabase) << notADatabase;
    QTest::newRow("open random bytes without the key") << "open random" << int(ErrNotADatabase) << notADatabase;
    QTest::newRow("open a plain database's damaged header") << "open damaged" << int(ErrNotADatabase) << notADatabase;
    // A keyed page altered on the disk fails its check: an error, never its
    // altered rows.
    QTest::newRow("read a keyed file's altered pages") << "read altered pages" << int(ErrNotADatabase)
                                                       << notADatabase;
    QTest::newRow("read a table the file lacks") << "read missing table" << int(ErrEngine)
                                                 << QStringLiteral("The database '%1' has no table Gone: the file is "
                                                                   "damaged or belongs to another program.");
}

void TestDatabase::fileFailuresComeBackAsErrors()
{
    QFETCH(QString, call);
    QFETCH(int, number);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    QVERIFY(makeFile(source, kKey));
    QVERIFY(makeFile(other, kKey));
    const QByteArray otherBytes = [&] {
        QFile f(other);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    Error error;
    QString named;
    if (call == QLatin1String("open missing")) {
        const auto opened = Database::open(missing, OpenOptions{false, false, kKey});
        QVERIFY(!opened);
        error = opened.error();
        named = missing;
    } else if (call == QLatin1String("open folder")) {
        const auto opened = Database::open(dir.path(), OpenOptions{false, false, kKey});
        QVERIFY(!opened);
        error = opened.error();
        named = dir.path();
    } else if (call == QLatin1String("create existing")) {
        const auto created = Database::create(other, kKey);
        QVERIFY(!created);
        error = created.error();
        named = other;
    } else if (call == QLatin1String("compact missing")) {
        error = Database::compact(missing, dir.filePath(QStringLiteral("out.mdb")), kKey).error();
        named = missing;
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.mdb"))));
    } else if (call == QLatin1String("compact existing")) {
        error = Database::compact(source, other, kKey).error();
        named = other;
    } else if (call == QLatin1String("backup existing")) {
        const auto opened = Database::open(source, OpenOptions{false, false, kKey});
        QVERIFY2(opened, qPrintable(opened.error().description));
        error = opened.value()->backupTo(other).error();
        named = other;
    } else if (call.startsWith(QLatin1String("open text")) || call.startsWith(QLatin1String("open random"))
               || call == QLatin1String("open damaged")) {
        named = dir.filePath(QStringLiteral("foreign.mdb"));
        QByteArray bytes;
        if (call.startsWith(QLatin1String("open text"))) {
            bytes = "root:x:0:0:root:/root:/bin/bash\nbin:x:2:2:bin:/bin:/usr/sbin/nologin\n";
        } else if (call.startsWith(QLatin1String("open random"))) {
            bytes.resize(5000);
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) % 251);
        } else {
            // A plain database's header, then no page the engine can read.
            bytes = QByteArray("SQLite format 3\0", 16) + QByteArray(4096 - 16, '\x5a');
        }
        QFile foreign(named);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write(bytes);
        foreign.close();
        const QByteArray key = call.endsWith(QLatin1String(" key")) ? kKey : QByteArray();
        const auto opened = Database::open(named, OpenOptions{false, false, key});
        QVERIFY(!opened);
        error = opened.error();
    } else if (call == QLatin1String("read altered pages")) {
        // One byte of every page but the first (which the open reads) turned.
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() >= 2 * kPageSize);
        for (qsizetype page = kPageSize; page < bytes.size(); page += kPageSize)
            bytes[page + 100] = char(bytes.at(page + 100) ^ 0x01);
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        file.close();
        const auto opened = Database::open(source, OpenOptions{false, false, kKey});
        QVERIFY2(opened, qPrintable(opened.error().description));
        QVERIFY(!opened.value()->scalar(QStringLiteral("SELECT group_concat(Name) FROM Thing")));
        error = opened.value()->lastError();
        named = source;
    } else if (call == QLatin1String("read missing table")) {
        const auto opened = Database::open(source, OpenOptions{false, false, kKey});
        QVERIFY2(opened, qPrintable(opened.error().description));
        QVERIFY(!opened.value()->scalar(QStringLiteral("SELECT count(*) FROM Gone")));
        error = opened.value()->lastError();
        named = source;
    } else if (call == QLatin1String("hold missing")) {
        const auto held = ExclusiveFileHold::take(missing);
        QVERIFY(!held);
        error = held.error();
        named = missing;
    } else {
        const auto held = ExclusiveFileHold::take(dir.path());
        QVERIFY(!held);
        error = held.error();
        named = dir.path();
    }
    QCOMPARE(error.number, number);
    QCOMPARE(error.description, text.arg(QDir::toNativeSeparators(named)));
    // A refused target is left as it was.
    QFile after(other);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), otherBytes);
}

void TestDatabase::engineLockKeepsEveryClientOut_data()
{
    // What another client does with the file when the lock is asked for.
    QTest::addColumn<QString>("client");
    QTest::addColumn<bool>("taken");
    QTest::newRow("connected, idle") << QStringLiteral("idle") << true;
    QTest::newRow("reading") << QStringLiteral("reading") << false;
    QTest::newRow("in a write transaction") << QStringLiteral("writing") << false;
    QTest::newRow("a damaged file, nobody on it") << QStringLiteral("damaged") << true;
}

void TestDatabase::engineLockKeepsEveryClientOut()
{
    QFETCH(QString, client);
    QFETCH(bool, taken);
    const QString path = m_dir.filePath(QStringLiteral("engine-lock-%1.mdb").arg(client));
    QVERIFY(makeFile(path, kKey));
    if (client == QLatin1String("damaged")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(QByteArray(4096, '\x5a')), qint64(4096));
    }
    kv::test::OtherSqliteClient other(path, kKey);
    QCOMPARE(other.ok(), client != QLatin1String("damaged"));
    if (client == QLatin1String("reading"))
        QVERIFY(other.run("BEGIN") && other.run("SELECT count(*) FROM Thing"));
    if (client == QLatin1String("writing"))
        QVERIFY(other.run("BEGIN IMMEDIATE") && other.run("INSERT INTO Thing (Name) VALUES ('delta')"));

    auto lock = EngineExclusiveLock::take(path);
    QCOMPARE(lock.ok(), taken);
    if (!taken) {
        QCOMPARE(lock.error().number, int(ErrLocked));
        QCOMPARE(lock.error().description, kv::databaseInUseText(path));
        // The client was left alone and goes on; then the lock can be had.
        QVERIFY(other.run(client == QLatin1String("writing") ? "COMMIT" : "END"));
        QVERIFY(EngineExclusiveLock::take(path));
        return;
    }
    if (client == QLatin1String("damaged"))
        return;
    // While held, the client can neither read nor write; once released, it can.
    QVERIFY(!other.run("SELECT count(*) FROM Thing"));
    QVERIFY(!other.run("INSERT INTO Thing (Name) VALUES ('delta')"));
    std::move(lock).value().reset();
    QVERIFY2(other.run("INSERT INTO Thing (Name) VALUES ('delta')"), qPrintable(other.error()));
}

void TestDatabase::engineDiskFullIsRecognised_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("the engine's words") << QStringLiteral("database or disk is full") << true;
    QTest::newRow("already in the shared words") << kv::diskFullText(QStringLiteral("/x/main.mdb")) << false;
    QTest::newRow("another engine error") << QStringLiteral("database disk image is malformed") << false;
    QTest::newRow("longer text around the words") << QStringLiteral("Error: database or disk is full!") << false;
}

void TestDatabase::engineDiskFullIsRecognised()
{
    QFETCH(QString, description);
    QFETCH(bool, diskFull);
    QCOMPARE(isEngineDiskFullError(Error{ErrEngine, description}), diskFull);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
