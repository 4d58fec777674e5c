/*
 * Qt Test cases for the image browser: what it returns and leaves in the shared selection after
 * each way of leaving it, and how scanned pictures are saved. initTestCase points SANE at a
 * private configuration that names only the test backend and records whether a "test:" source
 * appears; the scanning tests skip when none does. init gives every test a fresh scripted user
 * interface, the file filters and a stale selection; cleanup checks that every scripted answer was
 * used. browse runs the browser modally through ShowImageBrowser and acts inside its loop, while
 * the scanning tests build the browser directly and call its click handlers.
 */
#include "builder/items/frmImageBrowser.h"
#include "builder/state/BuilderState.h"
#include "platform/scanner/Scanner.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PictureBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace kv;

// The image browser: what it returns after each way of leaving it, and a
// picture taken from SANE's "test" backend (configured privately, as the
// main window's scanner tests do).
class TestImageBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void leavingTheBrowser_data();
    void leavingTheBrowser();
    void unreadableFileIsNotTaken();
    void scannedPictureSavedToANamedFile_data();
    void scannedPictureSavedToANamedFile();
    void scanSaveCancelledDropsThePicture();

private:
    QString writePicture(const QString &name);
    // Shows the browser through ShowImageBrowser, answering its first file
    // dialog with `firstPick`, then runs `act` on it.
    bool browse(const QString &firstPick, const std::function<void(frmImageBrowser *)> &act);
    bool hasSaneTestBackend();

    // Lives for the whole test case and holds the dll.conf that SANE reads.
    QTemporaryDir m_saneConfig;
    QTemporaryDir m_dir;
    BuilderState m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    bool m_sane = false;
    // A resolution of 25 keeps the scanned picture small; the colour pattern gives the picture
    // visible content.
    const QVariantMap m_scan{{QStringLiteral("resolution"), 25},
                             {QStringLiteral("mode"), QStringLiteral("Color")},
                             {QStringLiteral("test-picture"), QStringLiteral("Color pattern")}};
};

void TestImageBrowser::initTestCase()
{
    QFile dll(m_saneConfig.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    // Lists only the "test" backend, so SANE loads just that one.
    dll.write("test\n");
    dll.close();
    // Set before scanner::sources runs, so SANE reads this directory.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_saneConfig.path()));
    const auto sources = scanner::sources();
    // A failed source query loops over an empty list, leaving m_sane false.
    for (const auto &s : sources ? sources.value() : QList<scanner::Source>())
        m_sane = m_sane || s.name.startsWith(QLatin1String("test:"));
}

void TestImageBrowser::init()
{
    // A fresh ScriptedUi per test, so no answers or messages carry over from an earlier test.
    m_ui = std::make_unique<test::ScriptedUi>();
    m_state.images.gOpenImageFilter = QStringLiteral("Image Files|*.jpg;*.png");
    m_state.images.gSaveImageFilter = QStringLiteral("(*.jpg)|*.jpg|(*.png)|*.png|(*.pcx)|*.pcx");
    m_state.images.gBrowseCancelled = false;
    // A result left over from an earlier use, which the browser must drop.
    m_state.selection.gImageFile = QStringLiteral("/left/over.png");
}

void TestImageBrowser::cleanup()
{
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    m_ui.reset();
}

QString TestImageBrowser::writePicture(const QString &name)
{
    // A small valid PNG. A failed save only warns, so the later comparisons report the failure
    // instead.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = m_dir.filePath(name);
    if (!image.save(path))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

bool TestImageBrowser::browse(const QString &firstPick, const std::function<void(frmImageBrowser *)> &act)
{
    // Queues the answer for the open-file dialog the browser shows on its own; an empty string
    // answers it as cancelled.
    m_ui->choose(firstPick);
    test::ScriptedUi *ui = m_ui.get();
    // The callback runs once the browser's modal window appears, so the test acts inside its event
    // loop.
    test::whenModal(QStringLiteral("frmImageBrowser"), [act, ui](QWidget *w) {
        auto *browser = static_cast<frmImageBrowser *>(w);
        // The open-file dialog comes first, by itself.
        QTRY_VERIFY(!ui->unanswered());
        QCOMPARE(browser->windowTitle(), QStringLiteral("Image Browser"));
        act(browser);
    });
    return ShowImageBrowser(m_state.selection, m_state.images, m_state.remembered, nullptr);
}

namespace {
enum class Leave { Ok, Cancel, CloseBox };
}

void TestImageBrowser::leavingTheBrowser_data()
{
    QTest::addColumn<bool>("pick");
    QTest::addColumn<int>("leave");
    QTest::addColumn<bool>("returned");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("picked, OK") << true << int(Leave::Ok) << true << false;
    // Example: cancelling the first dialog and then pressing OK returns false but does not set
    // gBrowseCancelled; only Cancel and the close box set it.
    QTest::newRow("first dialog cancelled, OK") << false << int(Leave::Ok) << false << false;
    QTest::newRow("picked, Cancel") << true << int(Leave::Cancel) << false << true;
    QTest::newRow("picked, close box") << true << int(Leave::CloseBox) << false << true;
}

void TestImageBrowser::leavingTheBrowser()
{
    QFETCH(bool, pick);
    QFETCH(int, leave);
    QFETCH(bool, returned);
    QFETCH(bool, cancelled);
    const QString picture = writePicture(QStringLiteral("shown.png"));
    // Not picking means the empty answer cancels the first dialog, so the box is expected to stay
    // empty.
    const QString expected = pick ? picture : QString();
    const bool result = browse(expected, [&](frmImageBrowser *b) {
        // QTRY waits, because the picture may still be loading when the callback starts.
        QTRY_COMPARE(test::child<QLineEdit>(b, "Text1")->text(), expected);
        QTRY_COMPARE(test::child<PictureBox>(b, "ImagX")->hasPicture(), pick);
        if (pick)
            QCOMPARE(m_state.selection.gImageFile, picture);
        switch (Leave(leave)) {
        case Leave::Ok:
            test::child<QPushButton>(b, "cmdOK")->click();
            break;
        case Leave::Cancel:
            test::child<QPushButton>(b, "cmdCancel")->click();
            break;
        case Leave::CloseBox:
            b->close();
            break;
        }
    });
    QCOMPARE(result, returned);
    // In every false row gImageFile must be empty, which proves the stale "/left/over.png" from
    // init was dropped.
    QCOMPARE(m_state.selection.gImageFile, returned ? picture : QString());
    QCOMPARE(m_state.images.gBrowseCancelled, cancelled);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestImageBrowser::unreadableFileIsNotTaken()
{
    const QString good = writePicture(QStringLiteral("good.png"));
    const QString bad = m_dir.filePath(QStringLiteral("bad.png"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Text bytes under a .png name, so reading it as a picture fails.
    file.write("no picture in here");
    file.close();

    const bool result = browse(good, [&](frmImageBrowser *b) {
        QTRY_COMPARE(test::child<QLineEdit>(b, "Text1")->text(), good);
        m_ui->choose(bad);
        test::child<QPushButton>(b, "cmdOpen")->click();
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")));
        // "Error:" has six characters, so this checks that a description follows the prefix.
        QVERIFY(m_ui->messages[0].text.size() > 6);
        // The earlier choice stays: result, text and preview.
        QCOMPARE(m_state.selection.gImageFile, good);
        QCOMPARE(test::child<QLineEdit>(b, "Text1")->text(), good);
        QVERIFY(test::child<PictureBox>(b, "ImagX")->hasPicture());
        QVERIFY(b->isVisible());
        test::child<QPushButton>(b, "cmdOK")->click();
    });
    QVERIFY(result);
    QCOMPARE(m_state.selection.gImageFile, good);

    // Alone, the unreadable file leaves no result.
    m_ui->messages.clear();
    // The unreadable file as first pick gives one message and an empty box, and OK then returns
    // false.
    QVERIFY(!browse(bad, [&](frmImageBrowser *b) {
        QTRY_COMPARE(m_ui->messages.size(), 1);
        QCOMPARE(test::child<QLineEdit>(b, "Text1")->text(), QString());
        test::child<QPushButton>(b, "cmdOK")->click();
    }));
    QCOMPARE(m_state.selection.gImageFile, QString());
    // The browser was left with OK, not Cancel, so the flag stays false.
    QVERIFY(!m_state.images.gBrowseCancelled);
}

bool TestImageBrowser::hasSaneTestBackend()
{
    // Selects the test backend's first device, and only when it was found.
    if (m_sane)
        scanner::setCurrentSource(QStringLiteral("test:0"));
    return m_sane;
}

void TestImageBrowser::scannedPictureSavedToANamedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpg") << "scan.jpg" << "scan.jpg" << QByteArray("jpeg");
    QTest::newRow("png") << "scan.png" << "scan.png" << QByteArray("png");
    QTest::newRow("pcx, our own codec") << "scan.pcx" << "scan.pcx" << QByteArray();
    // A name without an extension is written with .jpg added and saved as JPEG.
    QTest::newRow("no extension") << "scan" << "scan.jpg" << QByteArray("jpeg");
}

void TestImageBrowser::scannedPictureSavedToANamedFile()
{
    if (!hasSaneTestBackend())
        QSKIP("SANE's test backend is not installed (package libsane1); scanning not tested");
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    const QString target = m_dir.filePath(written);
    // Removing any earlier file makes the exists check prove that this run wrote it.
    QFile::remove(target);

    // Built directly rather than modally, so the handlers can be called in sequence.
    frmImageBrowser browser(m_state.selection, m_state.images, m_state.remembered);
    browser.setScanOptions(m_scan);
    QCOMPARE(m_state.selection.gImageFile, QString()); // emptied when the browser loads
    // A first scan saved elsewhere; the second one is the result.
    const QString first = m_dir.filePath(QStringLiteral("first.png"));
    m_ui->choose(first);
    // The first scan is answered with the first path and becomes the result before the second scan
    // replaces it.
    browser.cmdAcquire_Click();
    QCOMPARE(m_state.selection.gImageFile, first);
    m_ui->choose(m_dir.filePath(name));
    browser.cmdAcquire_Click();
    // On failure, the first message's text is shown.
    QVERIFY2(m_ui->messages.isEmpty(), m_ui->messages.isEmpty() ? "" : qPrintable(m_ui->messages[0].text));

    QCOMPARE(m_state.selection.gImageFile, target);
    QCOMPARE(test::child<QLineEdit>(&browser, "Text1")->text(), target);
    QVERIFY(test::child<PictureBox>(&browser, "ImagX")->hasPicture());
    QVERIFY(!QApplication::clipboard()->image().isNull()); // left there, as the main window's Acquire does
    QVERIFY(QFile::exists(target));
    if (!format.isEmpty()) {
        QImageReader reader(target);
        QCOMPARE(reader.format(), format);
        QVERIFY(reader.size().width() > 0);
    } else {
        QFile pcx(target);
        QVERIFY(pcx.open(QIODevice::ReadOnly));
        QCOMPARE(pcx.read(1), QByteArray("\x0a")); // the PCX signature
    }
    test::child<QPushButton>(&browser, "cmdOK")->click();
    QCOMPARE(m_state.selection.gImageFile, target);
    QVERIFY(!m_state.images.gBrowseCancelled);
}

void TestImageBrowser::scanSaveCancelledDropsThePicture()
{
    if (!hasSaneTestBackend())
        QSKIP("SANE's test backend is not installed (package libsane1); scanning not tested");
    const QString picked = writePicture(QStringLiteral("picked.png"));
    // File names before the scan, for the comparison after the save is cancelled.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);

    frmImageBrowser browser(m_state.selection, m_state.images, m_state.remembered);
    browser.setScanOptions(m_scan);
    m_ui->choose(picked);
    browser.cmdOpen_Click();
    QCOMPARE(m_state.selection.gImageFile, picked);
    m_ui->choose(QString()); // the save dialog cancelled
    browser.cmdAcquire_Click();
    QVERIFY(m_ui->messages.isEmpty());
    // The cancelled save clears the earlier pick too: the result, the text and the preview are all
    // emptied.
    QCOMPARE(m_state.selection.gImageFile, QString());
    QCOMPARE(test::child<QLineEdit>(&browser, "Text1")->text(), QString());
    QVERIFY(!test::child<PictureBox>(&browser, "ImagX")->hasPicture());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before); // no file left behind
    test::child<QPushButton>(&browser, "cmdOK")->click();
    QCOMPARE(m_state.selection.gImageFile, QString());
}

QTEST_MAIN(TestImageBrowser)
#include "tst_imagebrowser.moc"
