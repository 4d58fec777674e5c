#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

class TestOpenDatabase : public QObject
{
    Q_OBJECT

private slots:
    void keyAsTheFileNeeds_data();
    void keyAsTheFileNeeds();
    void missingFile_data();
    void missingFile();
    void exclusiveKeepsOthersOut();
    void readOnlyNeverWrites();
};

void TestOpenDatabase::keyAsTheFileNeeds_data()
{
    QTest::addColumn<bool>("keyedFile");
    QTest::addColumn<bool>("startWithKey");
    QTest::addColumn<bool>("keyUsed");
    // A keyed file refuses the first try without the key; the second, with it, opens.
    QTest::newRow("keyed file, without the key first") << true << false << true;
    QTest::newRow("keyed file, key from the start") << true << true << true;
    QTest::newRow("plaintext file, without the key") << false << false << false;
    // The key stays in use for the run, and a plaintext file takes it.
    QTest::newRow("plaintext file, key from the start") << false << true << true;
}

void TestOpenDatabase::keyAsTheFileNeeds()
{
    QFETCH(bool, keyedFile);
    QFETCH(bool, startWithKey);
    QFETCH(bool, keyUsed);
    QTemporaryDir dir;
    const QString path = keyedFile ? test::makeTemplate(dir.path()) : test::makeOldFormatFile(dir.path(), false, true, 1, false);
    auto opening = OpenCatalogueDatabase(path, Sharing::Shared, startWithKey);
    QVERIFY2(opening.database, qPrintable(opening.database.error().description));
    QCOMPARE(opening.keyUsed, keyUsed);
    const auto &db = opening.database.value();
    QCOMPARE(db->isKeyed(), keyedFile);
    QVERIFY(!db->isExclusive());
    QVERIFY(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")));

    // The short form opens the same file shared, whatever its key.
    opening.database = Error{};
    auto shared = OpenDatabaseWithPassword(path);
    QVERIFY(shared);
    QCOMPARE(shared.value()->isKeyed(), keyedFile);
}

void TestOpenDatabase::missingFile_data()
{
    QTest::addColumn<bool>("startWithKey");
    QTest::newRow("without the key") << false;
    QTest::newRow("with the key") << true;
}

void TestOpenDatabase::missingFile()
{
    QFETCH(bool, startWithKey);
    QTemporaryDir dir;
    const auto opening = OpenCatalogueDatabase(dir.filePath(QStringLiteral("none.mdb")), Sharing::Shared, startWithKey);
    QVERIFY(!opening.database);
    QCOMPARE(opening.database.error().number, int(db::ErrFileNotFound));
    // Only a file that refused the missing key makes the key necessary.
    QCOMPARE(opening.keyUsed, startWithKey);
}

void TestOpenDatabase::exclusiveKeepsOthersOut()
{
    QTemporaryDir dir;
    const QString path = test::makeTemplate(dir.path());
    auto held = OpenCatalogueDatabase(path, Sharing::Exclusive, false);
    QVERIFY2(held.database, qPrintable(held.database.error().description));
    QVERIFY(held.database.value()->isExclusive());
    const auto other = OpenCatalogueDatabase(path, Sharing::Shared, true);
    QVERIFY(!other.database);
    QCOMPARE(other.database.error().number, int(db::ErrLocked));
}

// The viewer's open of a file it may not write: with the key as the file
// needs, and no write reaches the file.
void TestOpenDatabase::readOnlyNeverWrites()
{
    QTemporaryDir dir;
    const QString path = test::makeTemplate(dir.path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        auto opening = OpenCatalogueDatabase(path, Sharing::Exclusive, false, Access::ReadOnly);
        QVERIFY2(opening.database, qPrintable(opening.database.error().description));
        QVERIFY(opening.keyUsed);
        auto &db = *opening.database.value();
        QVERIFY(db.isReadOnly());
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")));
        QVERIFY(!db.execute(QStringLiteral("INSERT INTO CatalogMaster (catalogname) VALUES ('x')")));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

QTEST_GUILESS_MAIN(TestOpenDatabase)
#include "tst_opendatabase.moc"
