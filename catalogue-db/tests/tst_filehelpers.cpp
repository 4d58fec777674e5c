#include "platform/FileErrors.h"
#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/Numbers.h"

#include <QBuffer>
#include <QProcess>
#include <QTest>

using namespace kv;

class TestFileHelpers : public QObject
{
    Q_OBJECT

private slots:
    void addBackslash_data();
    void addBackslash();
    void fitPictureSize_data();
    void fitPictureSize();
    void formatMoney_data();
    void formatMoney();
    void roundHalfEven();
    void deletion();
    void wholeFileWrites();
    void fullDiskIsNamed();
    void fieldPictures();
    void waitForProcess();

private:
    QTemporaryDir m_dir;
};

void TestFileHelpers::addBackslash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no closing separator") << QStringLiteral("/home/a") << QStringLiteral("/home/a/");
    QTest::newRow("closing separator") << QStringLiteral("/home/a/") << QStringLiteral("/home/a/");
    QTest::newRow("empty") << QString() << QStringLiteral("/");
}

void TestFileHelpers::addBackslash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(AddBackslash(path), expected);
}

void TestFileHelpers::fitPictureSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("fit");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("landscape") << QSize(1000, 500) << 256 << QSize(256, 128);
    QTest::newRow("portrait") << QSize(500, 1000) << 256 << QSize(128, 256);
    QTest::newRow("square") << QSize(300, 300) << 64 << QSize(64, 64);
    QTest::newRow("half rounds to even") << QSize(512, 5) << 256 << QSize(256, 2);
    QTest::newRow("thin line keeps one pixel") << QSize(1000, 1) << 256 << QSize(256, 1);
    QTest::newRow("tall line keeps one pixel") << QSize(1, 1000) << 256 << QSize(1, 256);
    QTest::newRow("empty picture") << QSize(0, 0) << 256 << QSize();
}

void TestFileHelpers::fitPictureSize()
{
    QFETCH(QSize, picture);
    QFETCH(int, fit);
    QFETCH(QSize, expected);
    QCOMPARE(FitPictureSize(picture, fit), expected);
}

void TestFileHelpers::formatMoney_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.00");
    QTest::newRow("typed half rounds up") << 1.005 << QStringLiteral("1.01");
    QTest::newRow("another typed half") << 2.675 << QStringLiteral("2.68");
    QTest::newRow("below half") << 2.674 << QStringLiteral("2.67");
    QTest::newRow("negative half away from zero") << -1.005 << QStringLiteral("-1.01");
    QTest::newRow("carry into whole") << 9.995 << QStringLiteral("10.00");
    QTest::newRow("small") << 0.125 << QStringLiteral("0.13");
    QTest::newRow("large") << 1234567.891 << QStringLiteral("1234567.89");
    QTest::newRow("tiny negative") << -0.001 << QStringLiteral("0.00");
}

void TestFileHelpers::formatMoney()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatMoney(value), expected);
}

void TestFileHelpers::roundHalfEven()
{
    QCOMPARE(RoundHalfEven(2.5), qint64(2));
    QCOMPARE(RoundHalfEven(3.5), qint64(4));
    QCOMPARE(RoundHalfEven(-2.5), qint64(-2));
    QCOMPARE(RoundHalfEven(2.6), qint64(3));
}

void TestFileHelpers::deletion()
{
    const QString folder = m_dir.filePath(QStringLiteral("del"));
    QDir().mkpath(folder);
    for (const char *name : {"a.tmp", "b.tmp", "keep.txt"})
        QVERIFY(WriteTextFile(QDir(folder).filePath(QString::fromLatin1(name)), QStringLiteral("x")));

    QVERIFY(DeleteFilesMatching(folder, QStringLiteral("*.tmp")));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    QVERIFY(!DeleteFilesMatching(folder, QStringLiteral("*.tmp")));

    // An exact path is never read as a pattern.
    QVERIFY(!DeleteFileIfExists(QDir(folder).filePath(QStringLiteral("*.txt"))));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("keep.txt"))));
    QVERIFY(DeleteFileIfExists(QDir(folder).filePath(QStringLiteral("keep.txt"))));
    QVERIFY(!DeleteFileIfExists(folder)); // a folder is not a file

    QVERIFY(ClearFolder(folder)); // existing, empty
    QVERIFY(WriteTextFile(QDir(folder).filePath(QStringLiteral("c")), QStringLiteral("x")));
    QVERIFY(ClearFolder(folder));
    QVERIFY(QDir(folder).isEmpty());
    QVERIFY(!ClearFolder(m_dir.filePath(QStringLiteral("missing"))));
    QVERIFY(FolderExists(folder));
    QVERIFY(!FolderExists(QString()));
    QCOMPARE(FileNameFromPath(QStringLiteral("/a/b/pic.jpg")), QStringLiteral("pic.jpg"));
}

void TestFileHelpers::wholeFileWrites()
{
    const QString path = m_dir.filePath(QStringLiteral("text.txt"));
    QVERIFY(WriteTextFile(path, QStringLiteral("a much longer first text\r\n")));
    QVERIFY(WriteTextFile(path, QStringLiteral("short\r\n")));
    QCOMPARE(ReadTextFile(path), QStringLiteral("short\r\n")); // no old tail
    QCOMPARE(ReadTextFile(m_dir.filePath(QStringLiteral("missing.txt"))), QString());
    QVERIFY(!WriteTextFile(m_dir.filePath(QStringLiteral("no/such/folder/x.txt")), QStringLiteral("x")));

    QString error;
    const QString nowhere = m_dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    QVERIFY(!WriteTextFile(nowhere, QStringLiteral("x"), &error));
    QCOMPARE(error, fileErrorText(nowhere, ENOENT, FileAccess::Write));
}

void TestFileHelpers::fullDiskIsNamed()
{
    const QString device = QStringLiteral("/dev/full");
    if (!QFileInfo::exists(device))
        QSKIP("this system has no /dev/full");
    QString error;
    QVERIFY(!WriteBinaryFile(device, QByteArray(64 * 1024, 'x'), &error));
    QCOMPARE(error, QStringLiteral("There is not enough space on the disk to write '/dev/full'."));
    // The device is written, never replaced by a file.
    QVERIFY(QFileInfo::exists(device) && !QFileInfo(device).isFile());
}

void TestFileHelpers::fieldPictures()
{
    test::useFolder(m_dir.path());
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
    auto db = test::openKeyed(test::makeTemplate(m_dir.path()));
    const int category = test::addCategory(*db, test::addCatalog(*db, QStringLiteral("C")), QStringLiteral("K"));
    test::addItem(*db, category, QStringLiteral("with"));
    test::addItem(*db, category, QStringLiteral("without"));

    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString jpeg = m_dir.filePath(QStringLiteral("pic.jpg"));
    QVERIFY(picture.save(jpeg, "JPEG"));

    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM ItemMaster ORDER BY Code"));
    QVERIFY(rs->edit());
    QVERIFY(SaveFileToField(*rs, QStringLiteral("Image"), jpeg));
    QVERIFY(rs->update());

    const QImage fitted = LoadFieldPicture(*rs, QStringLiteral("Image"), QString(), 256);
    QCOMPARE(fitted.size(), QSize(256, 128));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("readtmp.jpg"))));
    QCOMPARE(LoadFieldPicture(*rs, QStringLiteral("Image"), QString(), 0).size(), QSize(1000, 500));

    // With a file name the bytes land in that file for the caller.
    QVERIFY(LoadFieldPicture(*rs, QStringLiteral("Image"), QStringLiteral("out.jpg"), 0).isNull());
    QCOMPARE(QFileInfo(m_dir.filePath(QStringLiteral("out.jpg"))).size(), QFileInfo(jpeg).size());

    rs->moveNext();
    QVERIFY(LoadFieldPicture(*rs, QStringLiteral("Image"), QString(), 256).isNull());

    // A missing file leaves the field as it was.
    QVERIFY(rs->edit());
    QVERIFY(!SaveFileToField(*rs, QStringLiteral("Image"), m_dir.filePath(QStringLiteral("none.jpg"))));
    rs->cancelUpdate();
}

void TestFileHelpers::waitForProcess()
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2; exit 3")});
    QCOMPARE(WaitForProcess(process), 3);

    QProcess missing;
    missing.start(QStringLiteral("/no/such/program"), {});
    QCOMPARE(WaitForProcess(missing), -1);
}

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
