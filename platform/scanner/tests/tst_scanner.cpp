/*
 * Runs the scanner layer against SANE's test backend and checks what comes back: listed sources,
 * grey and colour pictures, pictures of unknown height, failures, cancellation and the current
 * source. initTestCase must run first: it writes a private dll.conf, points SANE at it and skips
 * every test when no "test:" source appears. Each test then calls acquire() with options by their
 * SANE names and compares the image's format and pixels, or the error or cancelled flag. The last
 * test checks, through the dynamic linker, that the program's own pthread_setcanceltype is the one
 * other libraries resolve.
 */
#include "platform/scanner/Scanner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

using namespace kv::scanner;

// Runs against SANE's "test" backend, configured privately so that no real
// device is probed. Its injected read errors are not used: cancelling a scan
// whose reader thread is still at work can deadlock inside that backend.
class TestScanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsTheTestSources();
    void grayPicture_data();
    void grayPicture();
    void colourInOneOrThreePasses();
    void unknownHeightFromHandScanner();
    void unknownDevice();
    void cancelledByCaller();
    void currentSourceIsUsed();
    void backendsSeeTheProgramsCancelType();

private:
    // Holds dll.conf for the whole run, so SANE_CONFIG_DIR stays valid for every test, not just
    // initTestCase.
    QTemporaryDir m_config;
};

void TestScanner::initTestCase()
{
    QVERIFY(m_config.isValid());
    QFile dll(m_config.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    // Set before the first call into SANE, so every Session's sane_init reads this directory and
    // loads only the test backend.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_config.path()));

    const auto listed = sources();
    // A failed listing counts as an empty one, so a missing backend skips the tests instead of
    // failing them.
    const QList<Source> found = listed ? listed.value() : QList<Source>();
    bool hasTest = false;
    for (const Source &s : found)
        hasTest = hasTest || s.name.startsWith(QLatin1String("test:"));
    if (!hasTest)
        QSKIP("SANE's test backend is not installed (package libsane1); scanner tests skipped");
}

void TestScanner::listsTheTestSources()
{
    const auto listed = sources();
    QVERIFY2(listed, qPrintable(listed.error().description));
    const QList<Source> &found = listed.value();
    QStringList names;
    for (const Source &s : found)
        names << s.name;
    QVERIFY(names.contains(QStringLiteral("test:0")));
    QVERIFY(names.contains(QStringLiteral("test:1")));
    // label() is "vendor model (name)" or just the name when both are empty; either way it
    // contains the name.
    QVERIFY(found.first().label().contains(found.first().name));
}

void TestScanner::grayPicture_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("value");
    QTest::newRow("8 bits, black") << 8 << "Solid black" << 0;
    QTest::newRow("8 bits, white") << 8 << "Solid white" << 255;
    // sample() keeps only the high byte of a 16-bit sample, so white 0xFFFF becomes 0xFF, 255.
    QTest::newRow("16 bits, white") << 16 << "Solid white" << 255;
    // Line art: a set bit is black, a clear one white.
    QTest::newRow("1 bit, black") << 1 << "Solid black" << 0;
    QTest::newRow("1 bit, white") << 1 << "Solid white" << 255;
}

void TestScanner::grayPicture()
{
    QFETCH(int, depth);
    QFETCH(QString, picture);
    QFETCH(int, value);
    // Resolution 25 keeps the picture small; setOption converts each value to the option's SANE
    // type.
    const auto got = acquire(QStringLiteral("test:0"),
                                 {{QStringLiteral("mode"), QStringLiteral("Gray")},
                                  {QStringLiteral("depth"), depth},
                                  {QStringLiteral("resolution"), 25},
                                  {QStringLiteral("test-picture"), picture}});
    QVERIFY2(got, qPrintable(got.error().description));
    QVERIFY(!got->cancelled);
    QVERIFY(got->image.width() > 10 && got->image.height() > 10);
    // Every grey frame becomes Grayscale8, whatever depth the device sent.
    QCOMPARE(got->image.format(), QImage::Format_Grayscale8);
    for (int y = 0; y < got->image.height(); ++y) {
        const uchar *row = got->image.constScanLine(y);
        for (int x = 0; x < got->image.width(); ++x)
            QCOMPARE(int(row[x]), value);
    }
}

void TestScanner::colourInOneOrThreePasses()
{
    QVariantMap options{{QStringLiteral("mode"), QStringLiteral("Color")},
                        {QStringLiteral("resolution"), 25},
                        {QStringLiteral("test-picture"), QStringLiteral("Color pattern")}};
    const auto onePass = acquire(QStringLiteral("test:0"), options);
    QVERIFY2(onePass, qPrintable(onePass.error().description));
    QCOMPARE(onePass->image.format(), QImage::Format_RGB888);
    QSet<QRgb> colours;
    for (int y = 0; y < onePass->image.height(); y += 4)
        for (int x = 0; x < onePass->image.width(); x += 4)
            colours.insert(onePass->image.pixel(x, y));
    // More than three colours on a 4-pixel grid shows a pattern arrived, not a solid fill.
    QVERIFY(colours.size() > 3);

    // A three-pass device sends one frame per colour, here in an unusual order.
    options.insert(QStringLiteral("three-pass"), true);
    options.insert(QStringLiteral("three-pass-order"), QStringLiteral("GBR"));
    const auto threePass = acquire(QStringLiteral("test:0"), options);
    QVERIFY2(threePass, qPrintable(threePass.error().description));
    // Equal pixel for pixel because toImage places each frame by its format, not by arrival order.
    QCOMPARE(threePass->image, onePass->image);
}

void TestScanner::unknownHeightFromHandScanner()
{
    // With no height given, toImage counts rows as bytes received over bytes per line: 1000 bytes
    // at 300 per line give 3 rows, the partial 100 bytes dropped.
    const auto got = acquire(QStringLiteral("test:0"), {{QStringLiteral("hand-scanner"), true},
                                                            {QStringLiteral("resolution"), 25},
                                                            {QStringLiteral("test-picture"), QStringLiteral("Solid white")}});
    QVERIFY2(got, qPrintable(got.error().description));
    QVERIFY(got->image.height() > 0);
    QCOMPARE(got->image.pixel(0, got->image.height() - 1), qRgb(255, 255, 255));
}

void TestScanner::unknownDevice()
{
    // sane_open fails, so acquire returns SANE's status text as the error.
    const auto got = acquire(QStringLiteral("test:99"));
    QVERIFY(!got); // no picture, not cancelled
    QVERIFY(!got.error().description.isEmpty());
}

void TestScanner::cancelledByCaller()
{
    // Set before the call: acquire sees it before sane_start, returning success with cancelled set
    // and a null image.
    const std::atomic<bool> cancel{true};
    const auto got = acquire(QStringLiteral("test:0"), {{QStringLiteral("resolution"), 25}}, &cancel);
    QVERIFY2(got, qPrintable(got.error().description));
    QVERIFY(got->image.isNull());
    QVERIFY(got->cancelled);
}

void TestScanner::currentSourceIsUsed()
{
    setCurrentSource(QStringLiteral("nosuch:0"));
    // A current source is used as it stands; a bad one fails rather than falling back to the first
    // found.
    const auto none = acquire();
    QVERIFY(!none);
    QVERIFY(!none.error().description.isEmpty());
    setCurrentSource(QStringLiteral("test:1"));
    const auto got = acquire({}, {{QStringLiteral("resolution"), 25}});
    QVERIFY2(got, qPrintable(got.error().description));
    QVERIFY(!got->image.isNull());
    // Cleared so the choice does not reach tests that run later.
    setCurrentSource({});
}

void TestScanner::backendsSeeTheProgramsCancelType()
{
    // The backends libsane loads bind to the scanner layer's
    // pthread_setcanceltype only when the program exports it; bound to libc's,
    // a scan cancelled as its reader starts or ends can hang (see Scanner.cpp).
    void *seen = dlsym(RTLD_DEFAULT, "pthread_setcanceltype");
    // From the program, RTLD_NEXT skips its own definition and finds libc's.
    void *libc = dlsym(RTLD_NEXT, "pthread_setcanceltype");
    QVERIFY(seen);
    QVERIFY(libc);
    QVERIFY(seen != libc);
    Dl_info where{};
    QVERIFY(dladdr(seen, &where));
    // The default lookup resolves into the program's own file, so the export reached the dynamic
    // symbol table.
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(where.dli_fname)).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

// A QCoreApplication suffices, and applicationFilePath() needs one.
QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"
