/*
 * Drives the select-source and acquire commands against SANE's test backend, through a ScriptedUi
 * that answers the save dialog with the path given to choose() and records every message shown.
 * initTestCase points SANE at a private configuration that loads only the test backend, and skips
 * the whole case when no "test:" device is found. Before each test, init resets the source to
 * test:0 and puts text on the clipboard. Later checks can then tell whether a command emptied the
 * clipboard or left a picture on it. Every acquire passes backend options as a QVariantMap, m_scan
 * or a slowed copy of it.
 */
#include "builder/state/BuilderState.h"
#include "builder/workspace/clipboard/Scanning.h"
#include "platform/scanner/Scanner.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::scanning;

// Registers AcquireOutcome with Qt's meta-type system so that it can be held in a QVariant.
Q_DECLARE_METATYPE(AcquireOutcome)

// The scanner commands against SANE's "test" backend, configured privately.
class TestScanning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void selectSource();
    void selectSourceCancelled();
    void acquireAndSave_data();
    void acquireAndSave();
    void acquireSavedOverAnEarlierFile_data();
    void acquireSavedOverAnEarlierFile();
    void acquireSaveCancelled();
    void acquireCancelledByUser();
    void commandsDuringAScanAreIgnored();
    void acquireFails();

private:
    // Holds dll.conf and the files saved by the tests; it lives for the whole case, so
    // SANE_CONFIG_DIR keeps pointing at an existing folder.
    QTemporaryDir m_dir;
    kv::BuilderState m_state;
    QString m_saveImageFilter;
    // The test backend's option names; the low resolution keeps each scan small and quick.
    const QVariantMap m_scan{{QStringLiteral("resolution"), 25},
                             {QStringLiteral("mode"), QStringLiteral("Color")},
                             {QStringLiteral("test-picture"), QStringLiteral("Color pattern")}};
};

void TestScanning::initTestCase()
{
    QFile dll(m_dir.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    // Set before the first scanner::sources() call below, so that SANE reads the dll.conf just
    // written, which names only the test backend.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_dir.path()));
    bool hasTest = false;
    const auto sources = scanner::sources();
    // An error from sources() is treated as an empty list, which leads to the skip.
    for (const auto &s : sources ? sources.value() : QList<scanner::Source>())
        hasTest = hasTest || s.name.startsWith(QLatin1String("test:"));
    if (!hasTest)
        QSKIP("SANE's test backend is not installed (package libsane1); scanner commands not tested");
    // Description and pattern pairs separated by "|"; the first pattern is *.jpg, and the
    // no-extension row of acquireAndSave expects a .jpg file.
    m_saveImageFilter =
        QStringLiteral("(*.jpg)|*.jpg|(*.tga)|*.tga|(*.pcx)|*.pcx|(*.gif)|*.gif|(*.bmp)|*.bmp|(*.tif)|*.tif|(*.png)|*.png");
}

void TestScanning::init()
{
    // Each test starts on test:0, which selectSourceCancelled and acquireFails rely on.
    scanner::setCurrentSource(QStringLiteral("test:0"));
    // Nonempty text, so that acquireCancelledByUser can prove the clipboard was emptied.
    QGuiApplication::clipboard()->setText(QStringLiteral("left over"));
}

void TestScanning::selectSource()
{
    test::ScriptedUi ui;
    QStringList shown;
    int offered = -1;
    // The chooser receives the source labels and the current index, and returns the chosen index;
    // returning 1 picks the second source.
    QVERIFY(SelectSourceCommand(m_state.remembered, [&](const QStringList &labels, int current) {
        shown = labels;
        offered = current;
        return 1;
    }));
    QVERIFY(shown.size() >= 2);
    QCOMPARE(offered, 0); // the current source is preselected
    QVERIFY(shown[1].contains(QStringLiteral("test:1")));
    QCOMPARE(scanner::currentSource(), QStringLiteral("test:1"));
}

void TestScanning::selectSourceCancelled()
{
    test::ScriptedUi ui;
    // Returning -1 means the chooser was cancelled: the command returns false and the source stays
    // test:0.
    QVERIFY(!SelectSourceCommand(m_state.remembered, [](const QStringList &, int) { return -1; }));
    QCOMPARE(scanner::currentSource(), QStringLiteral("test:0"));
}

void TestScanning::acquireAndSave_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpg") << "scan.jpg" << "scan.jpg" << QByteArray("jpeg");
    QTest::newRow("png") << "scan.png" << "scan.png" << QByteArray("png");
    // A name without an extension is written with ".jpg" appended.
    QTest::newRow("no extension") << "scan" << "scan.jpg" << QByteArray("jpeg");
}

void TestScanning::acquireAndSave()
{
    QFETCH(QString, fileName);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    const QString target = m_dir.filePath(written);
    // Removes a file left by an earlier row or run, so the checks below can only pass on what this
    // scan wrote.
    QFile::remove(target);
    // An existing file of that name is replaced.
    if (written == fileName) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }

    test::ScriptedUi ui;
    ui.choose(m_dir.filePath(fileName));
    QCOMPARE(AcquireCommand(m_state.remembered, m_saveImageFilter, m_scan), AcquireOutcome::Saved);
    QVERIFY(ui.messages.isEmpty());

    // The format is read from the file's content, so a file saved as JPEG under a .png name would
    // fail the png row.
    const QImage onClipboard = QGuiApplication::clipboard()->image();
    QVERIFY(!onClipboard.isNull());
    QImageReader reader(target);
    QCOMPARE(reader.format(), format);
    QCOMPARE(reader.size(), onClipboard.size());
}

void TestScanning::acquireSavedOverAnEarlierFile_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("refused");
    // 8192 bytes is below the size of the BMP scan (checked at the end), and 64 MiB leaves ample
    // room.
    QTest::newRow("the disk refusing") << qint64(8192) << true;
    QTest::newRow("with room") << qint64(64) * 1024 * 1024 << false;
}

// Save As over an earlier 3,000-byte picture, in a child whose files may not
// grow past `limit`: the scan (some 23 KB as a BMP) does not fit, so the save
// is refused in words naming the file and the cause, and the earlier file
// and its folder stay as they were; with room the file is the scan.
void TestScanning::acquireSavedOverAnEarlierFile()
{
    QFETCH(qint64, limit);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("scan.bmp"));
    const QByteArray earlier(3000, 'e');
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    // Lists hidden and system entries too, so any temporary file a save leaves behind makes the
    // comparison with `before` fail.
    const auto entries = [&dir] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const QStringList before = entries();

    // The closure's return value is the child's exit status: 0 for saved with no message, 3 for
    // saved with a message, 1 for failed with exactly one message, and 2 for anything else. The
    // text of every message goes into the report.
    const test::LimitedRun run = test::runWithFileSizeLimit(limit, [&](QString &report) {
        test::ScriptedUi ui;
        ui.choose(target);
        const AcquireOutcome outcome = AcquireCommand(m_state.remembered, m_saveImageFilter, m_scan);
        for (const auto &shown : ui.messages)
            report += shown.text + QLatin1Char('\n');
        if (outcome == AcquireOutcome::Saved)
            return ui.messages.isEmpty() ? 0 : 3;
        return outcome == AcquireOutcome::Failed && ui.messages.size() == 1 ? 1 : 2;
    });

    // Read in this process after the run has ended, so what is compared is what the run left on
    // disk.
    QFile left(target);
    QVERIFY(left.open(QIODevice::ReadOnly));
    const QByteArray bytes = left.readAll();
    // Status, report and file size are put into every failure message, so a failing row shows what
    // the command did.
    const QString outcome = QStringLiteral("status %1, \"%2\"; the file %3 bytes")
                                .arg(run.status)
                                .arg(run.report)
                                .arg(bytes.size());
    // The status is checked only after the run is known to have exited.
    QVERIFY2(run.exited, qPrintable(outcome));
    QCOMPARE(entries(), before);
    if (refused) {
        QVERIFY2(run.status == 1, qPrintable(outcome));
        QVERIFY2(run.report.startsWith(QLatin1String("Error:")), qPrintable(outcome));
        // The message names the path in the platform's native form.
        QVERIFY2(run.report.contains(QDir::toNativeSeparators(target)), qPrintable(outcome));
        QVERIFY2(run.report.contains(QLatin1String("too large"), Qt::CaseInsensitive), qPrintable(outcome));
        QVERIFY2(bytes == earlier, qPrintable(outcome));
        return;
    }
    QVERIFY2(run.status == 0, qPrintable(outcome));
    QImageReader reader(target);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    // Larger than the limit of the refused row, so that row's limit cuts it.
    QVERIFY(bytes.size() > 8192);
    QVERIFY(!reader.read().isNull());
}

void TestScanning::acquireSaveCancelled()
{
    test::ScriptedUi ui;
    // An empty choice cancels the save dialog; this is not an error, so no message is shown.
    ui.choose(QString());
    QCOMPARE(AcquireCommand(m_state.remembered, m_saveImageFilter, m_scan), AcquireOutcome::NotSaved);
    QVERIFY(ui.messages.isEmpty());
    // The picture stays on the clipboard for pasting elsewhere.
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());
}

void TestScanning::acquireCancelledByUser()
{
    test::ScriptedUi ui;
    ui.cancelProgressAt = true; // Cancel pressed in the progress window
    // A small picture handed over slowly: the backend's reader is done long
    // before the cancel reaches it.
    QVariantMap slow = m_scan;
    // A low resolution, at most 512 bytes per read and a delay per read spread the scan over many
    // progress steps. That gives the scripted Cancel time to arrive while reading is still going
    // on.
    slow.insert(QStringLiteral("resolution"), 10);
    slow.insert(QStringLiteral("read-limit"), true);
    slow.insert(QStringLiteral("read-limit-size"), 512);
    slow.insert(QStringLiteral("read-delay"), true);
    slow.insert(QStringLiteral("read-delay-duration"), 200000);
    QCOMPARE(AcquireCommand(m_state.remembered, m_saveImageFilter, slow), AcquireOutcome::Cancelled);
    // At least one progress step shows the progress window was running when Cancel took effect.
    QVERIFY(ui.progressSteps > 0);
    QVERIFY(ui.messages.isEmpty());
    // The clipboard was emptied first and nothing was put on it.
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    QVERIFY(QGuiApplication::clipboard()->image().isNull());
}

void TestScanning::commandsDuringAScanAreIgnored()
{
    test::ScriptedUi ui;
    ui.choose(QString()); // the outer scan's save dialog
    QVariantMap slow = m_scan;
    slow.insert(QStringLiteral("resolution"), 10);
    slow.insert(QStringLiteral("read-limit"), true);
    slow.insert(QStringLiteral("read-limit-size"), 512);
    slow.insert(QStringLiteral("read-delay"), true);
    slow.insert(QStringLiteral("read-delay-duration"), 50000);
    // Each starts at the opposite of the expected result, so the checks prove the inner calls ran
    // and returned.
    AcquireOutcome inner = AcquireOutcome::Saved;
    bool chooserShown = false;
    bool sourceChosen = true;
    // Runs inside the outer scan's wait, as a menu command chosen meanwhile would.
    QTimer::singleShot(0, [&] {
        inner = AcquireCommand(m_state.remembered, m_saveImageFilter, m_scan);
        sourceChosen = SelectSourceCommand(m_state.remembered, [&](const QStringList &, int) {
            chooserShown = true;
            return 0;
        });
    });
    // The outer acquire ends NotSaved only because its save dialog was cancelled. The inner
    // acquire was refused as Cancelled, and source selection returned false without showing the
    // chooser.
    QCOMPARE(AcquireCommand(m_state.remembered, m_saveImageFilter, slow), AcquireOutcome::NotSaved);
    QCOMPARE(inner, AcquireOutcome::Cancelled);
    QVERIFY(!sourceChosen);
    QVERIFY(!chooserShown);
    // The outer scan's picture is on the clipboard, so the refused inner acquire did not clear it.
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());
}

void TestScanning::acquireFails()
{
    test::ScriptedUi ui;
    // A device number the test backend does not have makes the acquire fail with one message.
    scanner::setCurrentSource(QStringLiteral("test:42"));
    QCOMPARE(AcquireCommand(m_state.remembered, m_saveImageFilter, m_scan), AcquireOutcome::Failed);
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(!ui.messages[0].text.isEmpty());

    // A file that cannot be written: "Error:" and the reason.
    scanner::setCurrentSource(QStringLiteral("test:0"));
    // The folder does not exist, so the save fails; messages accumulate on the same ui, so this
    // one is at index 1.
    ui.choose(m_dir.filePath(QStringLiteral("no-such-folder/scan.png")));
    QCOMPARE(AcquireCommand(m_state.remembered, m_saveImageFilter, m_scan), AcquireOutcome::Failed);
    QCOMPARE(ui.messages.size(), 2);
    QVERIFY(ui.messages[1].text.startsWith(QStringLiteral("Error:")));
    QCOMPARE(ui.messages[1].icon, ui::Icon::None);
}

QTEST_MAIN(TestScanning)
#include "tst_scanning.moc"
