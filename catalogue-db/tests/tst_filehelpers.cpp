/*
 * Qt Test cases that check the catalogue library's file and number helpers through their results:
 * path and picture-size arithmetic, money and number text, file deletion, whole-file reads and
 * writes, and storing pictures in a database field. Each data-driven slot pairs a _data table with
 * a body that fetches that row's columns by name. Helpers that can fail return a Result, so the
 * tests check either the value or the error's number and description. Error descriptions are
 * compared against fileErrorText for the same path, errno and access kind. All slots share one
 * temporary folder, m_dir.
 */
#include "platform/FileErrors.h"
#include "catalogue-db/FieldPictures.h"
#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/Numbers.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QBuffer>
#include <QTest>

#include <limits>
#include <optional>

using namespace kv;

namespace {

// What a deletion answered, or nothing when it failed.
std::optional<bool> answer(const Result<bool> &result)
{
    // A failed call becomes nullopt, so it never equals yes or no. One QCOMPARE can then tell
    // apart "something was deleted", "nothing to delete" and "the call failed".
    return result ? std::optional<bool>(result.value()) : std::nullopt;
}

const std::optional<bool> yes(true);
const std::optional<bool> no(false);

} // namespace

class TestFileHelpers : public QObject
{
    Q_OBJECT

private slots:
    void withTrailingSlash_data();
    void withTrailingSlash();
    void fitPictureSize_data();
    void fitPictureSize();
    void formatMoney_data();
    void formatMoney();
    void formatNumber_data();
    void formatNumber();
    void deletion();
    void wholeFileWrites();
    void fullDiskIsNamed();
    void fieldPictures();
    void failedSaveTellsNobody();

private:
    // One folder is shared by every slot and removed with the test object. Files written by one
    // slot are still there for later slots, which is why the database slots remove main.mdb before
    // building.
    QTemporaryDir m_dir;
};

void TestFileHelpers::withTrailingSlash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no closing separator") << QStringLiteral("/home/a") << QStringLiteral("/home/a/");
    QTest::newRow("closing separator") << QStringLiteral("/home/a/") << QStringLiteral("/home/a/");
    // An empty path gives the separator alone, not an empty string.
    QTest::newRow("empty") << QString() << QStringLiteral("/");
}

void TestFileHelpers::withTrailingSlash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(WithTrailingSlash(path), expected);
}

void TestFileHelpers::fitPictureSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("fit");
    QTest::addColumn<QSize>("expected");
    // The longer side is set to the fit and the other is scaled in proportion. For example, 1000 x
    // 500 into 256 gives 256 x 500 * 256 / 1000 = 256 x 128.
    QTest::newRow("landscape") << QSize(1000, 500) << 256 << QSize(256, 128);
    QTest::newRow("portrait") << QSize(500, 1000) << 256 << QSize(128, 256);
    QTest::newRow("square") << QSize(300, 300) << 64 << QSize(64, 64);
    // The scale is 256 / 512 = 0.5, so the short side is 2.5, which this row expects to become 2.
    QTest::newRow("half rounds to even") << QSize(512, 5) << 256 << QSize(256, 2);
    // The short side scales to 1 * 0.256, which would round to 0; the row expects at least one
    // pixel.
    QTest::newRow("thin line keeps one pixel") << QSize(1000, 1) << 256 << QSize(256, 1);
    QTest::newRow("tall line keeps one pixel") << QSize(1, 1000) << 256 << QSize(1, 256);
    // A picture with no area gives an invalid QSize, not a 0 x 0 size.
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
    // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00; the row expects the typed half to round up.
    QTest::newRow("typed half rounds up") << 1.005 << QStringLiteral("1.01");
    QTest::newRow("another typed half") << 2.675 << QStringLiteral("2.68");
    QTest::newRow("below half") << 2.674 << QStringLiteral("2.67");
    QTest::newRow("negative half away from zero") << -1.005 << QStringLiteral("-1.01");
    QTest::newRow("carry into whole") << 9.995 << QStringLiteral("10.00");
    QTest::newRow("small") << 0.125 << QStringLiteral("0.13");
    QTest::newRow("large") << 1234567.891 << QStringLiteral("1234567.89");
    // -0.001 rounds to zero and prints without a minus sign.
    QTest::newRow("tiny negative") << -0.001 << QStringLiteral("0.00");
}

void TestFileHelpers::formatMoney()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatMoney(value), expected);
    // The amount as a number is the one its text shows.
    QCOMPARE(RoundMoney(value), expected.toDouble());
}

void TestFileHelpers::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // From these rows, the text has at most 15 significant digits and no trailing zeros. The
    // exponent form is used when the decimal exponent is below -4 or at least 15.
    QTest::newRow("whole") << 12.0 << QStringLiteral("12");
    QTest::newRow("price") << 12.25 << QStringLiteral("12.25");
    QTest::newRow("inexact decimal") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("negative") << -3.5 << QStringLiteral("-3.5");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // Negative zero prints with no sign.
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    // In doubles the sum is 0.30000000000000004; cut to 15 significant digits it prints as 0.3.
    QTest::newRow("sum of 17 digits, rounded") << 0.1 + 0.2 << QStringLiteral("0.3");
    // Exact halves at the sixteenth digit round away from zero.
    QTest::newRow("exact half rounds up") << 34.19537353515625 << QStringLiteral("34.1953735351563");
    QTest::newRow("negative exact half") << -6.108917236328125 << QStringLiteral("-6.10891723632813");
    QTest::newRow("16 digits") << 1234567890123456.0 << QStringLiteral("1.23456789012346e+15");
    QTest::newRow("largest without exponent") << 999999999999999.0 << QStringLiteral("999999999999999");
    QTest::newRow("1e15") << 1e15 << QStringLiteral("1e+15");
    QTest::newRow("digits before the exponent") << 1.5e16 << QStringLiteral("1.5e+16");
    QTest::newRow("large") << 1e300 << QStringLiteral("1e+300");
    QTest::newRow("0.0001") << 0.0001 << QStringLiteral("0.0001");
    QTest::newRow("below 0.0001") << 0.00001 << QStringLiteral("1e-05");
    QTest::newRow("small with digits") << 1.25e-5 << QStringLiteral("1.25e-05");
    // The smallest positive double is still printed to 15 significant digits.
    QTest::newRow("subnormal") << 4.9406564584124654e-324 << QStringLiteral("4.94065645841247e-324");
    QTest::newRow("subnormal of 14 digits") << -7.4183984695832777e-310 << QStringLiteral("-7.41839846958328e-310");
    // Infinity and NaN print as the lower-case words.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QStringLiteral("inf");
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("nan");
}

void TestFileHelpers::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumber(value), expected);
    // The buffer has to hold the longest text, such as the 22 characters of the second subnormal
    // row. FormatNumberTo returns the count of bytes written, and fromLatin1 reads exactly that
    // many, so no terminator is needed.
    char text[kFormattedNumberBytes];
    QCOMPARE(QString::fromLatin1(text, FormatNumberTo(value, text)), expected);
}

void TestFileHelpers::deletion()
{
    const QString folder = m_dir.filePath(QStringLiteral("del"));
    QDir().mkpath(folder);
    for (const char *name : {"a.tmp", "b.tmp", "keep.txt"})
        QVERIFY(WriteTextFile(QDir(folder).filePath(QString::fromLatin1(name)), QStringLiteral("x")));

    // The first call removes both .tmp files and answers true. The repeat below finds nothing and
    // answers false rather than failing.
    QCOMPARE(answer(DeleteFilesMatching(folder, QStringLiteral("*.tmp"))), yes);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    QCOMPARE(answer(DeleteFilesMatching(folder, QStringLiteral("*.tmp"))), no);

    // An exact path is never read as a pattern.
    QCOMPARE(answer(DeleteFileIfExists(QDir(folder).filePath(QStringLiteral("*.txt")))), no);
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("keep.txt"))));
    QCOMPARE(answer(DeleteFileIfExists(QDir(folder).filePath(QStringLiteral("keep.txt")))), yes);
    QCOMPARE(answer(DeleteFileIfExists(folder)), no); // a folder is not a file

    QCOMPARE(answer(ClearFolder(folder)), yes); // existing, empty
    QVERIFY(WriteTextFile(QDir(folder).filePath(QStringLiteral("c")), QStringLiteral("x")));
    QCOMPARE(answer(ClearFolder(folder)), yes);
    QVERIFY(QDir(folder).isEmpty());
    // A folder that does not exist answers false, not an error.
    QCOMPARE(answer(ClearFolder(m_dir.filePath(QStringLiteral("missing")))), no);
    // Clearing empties the folder but leaves the folder itself.
    QVERIFY(FolderExists(folder));
    QVERIFY(!FolderExists(QString()));
    QCOMPARE(FileNameFromPath(QStringLiteral("/a/b/pic.jpg")), QStringLiteral("pic.jpg"));
}

void TestFileHelpers::wholeFileWrites()
{
    const QString path = m_dir.filePath(QStringLiteral("text.txt"));
    QVERIFY(WriteTextFile(path, QStringLiteral("a much longer first text\r\n")));
    // The second, shorter text must replace the whole file, so the read cannot end with the rest
    // of the first text.
    QVERIFY(WriteTextFile(path, QStringLiteral("short\r\n")));
    const auto read = ReadTextFile(path);
    QVERIFY2(read, qPrintable(read.error().description));
    QCOMPARE(read.value(), QStringLiteral("short\r\n")); // no old tail
    const QString missingPath = m_dir.filePath(QStringLiteral("missing.txt"));
    const auto missing = ReadTextFile(missingPath);
    QVERIFY(!missing);
    // A missing file on read gives ErrFileMissing, with the text built from the path, ENOENT and
    // read access.
    QCOMPARE(missing.error().number, int(ErrFileMissing));
    QCOMPARE(missing.error().description, fileErrorText(missingPath, ENOENT, FileAccess::Read));
    QVERIFY(!WriteTextFile(m_dir.filePath(QStringLiteral("no/such/folder/x.txt")), QStringLiteral("x")));

    const QString nowhere = m_dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    const auto written = WriteTextFile(nowhere, QStringLiteral("x"));
    QVERIFY(!written);
    // The same ENOENT on a write gives ErrFilePathNotFound instead, so the access kind decides the
    // error number.
    QCOMPARE(written.error().number, int(ErrFilePathNotFound));
    QCOMPARE(written.error().description, fileErrorText(nowhere, ENOENT, FileAccess::Write));
}

void TestFileHelpers::fullDiskIsNamed()
{
    // Every write to /dev/full fails for lack of space, so the disk-full path can be checked
    // without filling a disk.
    const QString device = QStringLiteral("/dev/full");
    if (!QFileInfo::exists(device))
        QSKIP("this system has no /dev/full");
    const auto written = WriteBinaryFile(device, QByteArray(64 * 1024, 'x'));
    QVERIFY(!written);
    QCOMPARE(written.error().number, int(ErrFileDiskFull));
    // The description quotes the path that was written.
    QCOMPARE(written.error().description, QStringLiteral("There is not enough space on the disk to write '/dev/full'."));
    // The device is written, never replaced by a file.
    QVERIFY(QFileInfo::exists(device) && !QFileInfo(device).isFile());
}

void TestFileHelpers::fieldPictures()
{
    test::useFolder(m_dir.path());
    // Any main.mdb left in the shared folder by another slot is removed before the database is
    // built.
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
    auto db = test::openKeyed(test::makeTemplate(m_dir.path()));
    const int category = test::addCategory(*db, test::addCatalog(*db, QStringLiteral("C")), QStringLiteral("K"));
    // The test relies on ORDER BY Code putting "with" first; only that row gets the picture.
    test::addItem(*db, category, QStringLiteral("with"));
    test::addItem(*db, category, QStringLiteral("without"));

    // 1000 x 500 is chosen so that a fit of 256 gives 256 x 128, as in FitPictureSize.
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString jpeg = m_dir.filePath(QStringLiteral("pic.jpg"));
    QVERIFY(picture.save(jpeg, "JPEG"));

    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM ItemMaster ORDER BY Code"));
    QVERIFY(rs->edit());
    QVERIFY(SaveFileToField(*rs, QStringLiteral("Image"), jpeg));
    // The saved bytes reach the stored row only once update succeeds.
    QVERIFY(rs->update());

    // The picture a read gives, or an invalid size when the read failed.
    const auto pictureSize = [&](const QString &fileName, int fit) {
        const auto loaded = LoadFieldPicture(*rs, QStringLiteral("Image"), fileName, fit);
        // There are three outcomes: a failed read gives an invalid size, a null picture gives 0 x
        // 0, and otherwise the picture's own size.
        return loaded ? (loaded->isNull() ? QSize(0, 0) : loaded->size()) : QSize();
    };
    QCOMPARE(pictureSize(QString(), 256), QSize(256, 128));
    // A read without a file name leaves no readtmp.jpg behind in the folder.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("readtmp.jpg"))));
    // A fit of 0 returns the picture unscaled.
    QCOMPARE(pictureSize(QString(), 0), QSize(1000, 500));

    // With a file name the bytes land in that file for the caller.
    QCOMPARE(pictureSize(QStringLiteral("out.jpg"), 0), QSize(0, 0)); // a null picture
    // The written file is exactly as long as the source, so the stored bytes come back unchanged.
    QCOMPARE(QFileInfo(m_dir.filePath(QStringLiteral("out.jpg"))).size(), QFileInfo(jpeg).size());

    rs->moveNext();
    // The second row's empty field loads as a null picture, not as an error.
    QCOMPARE(pictureSize(QString(), 256), QSize(0, 0));

    // A missing file leaves the field as it was.
    QVERIFY(rs->edit());
    QVERIFY(!SaveFileToField(*rs, QStringLiteral("Image"), m_dir.filePath(QStringLiteral("none.jpg"))));
    // cancelUpdate drops the pending edit, so the field keeps the value it had.
    rs->cancelUpdate();

    // Bytes that are no picture are an error, not an empty picture.
    QVERIFY(rs->edit());
    QVERIFY(rs->setValue(QStringLiteral("Image"), QByteArray("not a picture")));
    QVERIFY(rs->update());
    const auto garbage = LoadFieldPicture(*rs, QStringLiteral("Image"), QString(), 256);
    QVERIFY(!garbage);
    // The error names the field that held the bad bytes.
    QVERIFY(garbage.error().description.contains(QLatin1String("Image")));
}

void TestFileHelpers::failedSaveTellsNobody()
{
    // ui collects any message shown to the user; the check at the end needs it to stay empty.
    test::ScriptedUi ui;
    test::useFolder(m_dir.path());
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
    auto db = test::openKeyed(test::makeTemplate(m_dir.path()));
    test::addItem(*db, test::addCategory(*db, test::addCatalog(*db, QStringLiteral("C")), QStringLiteral("K")),
                  QStringLiteral("item"));
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM ItemMaster ORDER BY Code"));
    QVERIFY(rs->edit());

    const QString none = m_dir.filePath(QStringLiteral("none.jpg"));
    const auto missing = SaveFileToField(*rs, QStringLiteral("Image"), none);
    QVERIFY(!missing);
    QCOMPARE(missing.error().number, int(ErrFileMissing));
    // A missing file gives the same number and text as a failed ReadTextFile.
    QCOMPARE(missing.error().description, fileErrorText(none, ENOENT, FileAccess::Read));

    const QString picture = m_dir.filePath(QStringLiteral("small.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(picture));
    // The file reads fine here, so the failure comes only from the unknown field name.
    const auto unknown = SaveFileToField(*rs, QStringLiteral("NoSuchField"), picture);
    QVERIFY(!unknown);
    QCOMPARE(unknown.error().number, int(db::ErrUnknownField));
    rs->cancelUpdate();

    // The library said nothing to the user; that is the caller's choice.
    QVERIFY(ui.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
