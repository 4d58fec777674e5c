/*
 * Checks the colour helpers and Page::WritePage, which writes a page kind's style sheet into a
 * site folder and copies any wallpaper picture into its images folder. Each data slot fills rows
 * that its matching slot fetches and compares. The defaultPage helper gives every test the same
 * starting colours, and readAll turns an unreadable file into a marker string so that a comparison
 * fails with a visible value. Every write goes into a fresh QTemporaryDir, so the folder listings
 * show exactly what WritePage created.
 */
#include "web/Colours.h"
#include "web/Page.h"
#include "web/SiteErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::web;

namespace {

qint64 rgb(int r, int g, int b)
{
    // Red sits in the low byte, green in the next and blue in the third, so rgb(102, 153, 204) =
    // 102 + 39168 + 13369344 = 13408614, the steel blue row of colorToHtml_data.
    return r + 256 * qint64(g) + 65536 * qint64(b);
}

const qint64 kWhite = rgb(255, 255, 255);
const qint64 kBlack = 0;
const qint64 kSteelBlue = rgb(102, 153, 204);

// The wizard's starting colours of each kind of page.
Page defaultPage(PageKind kind)
{
    Page page;
    page.PageType = int(kind);
    // These colours are the ones kTopSheet and kWhiteSheet expect when the page is written
    // unchanged.
    if (kind == PageKind::Top || kind == PageKind::Left) {
        page.Background = kSteelBlue;
        page.TextColor = page.LinkColor = page.SelectedLinkColor = page.PrevLinkColor = kWhite;
    } else {
        page.Background = kWhite;
        page.TextColor = kBlack;
        page.LinkColor = rgb(0, 0, 255);
        page.SelectedLinkColor = rgb(255, 0, 0);
        page.PrevLinkColor = rgb(128, 0, 128);
    }
    return page;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A marker instead of an empty array, so a missing file never compares equal to an expected
    // empty text.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Expected sheet for the top and left pages when no wallpaper is set: every line ends in CRLF,
// most start with a blank, and the image url is only the folder.
const char *const kTopSheet = "A:link{ color: #FFFFFF;}\r\n"
                              "A:visited{ color: #FFFFFF;}\r\n"
                              " A:active { color: #FFFFFF;}\r\n"
                              " BODY,TD,TH,DIV,P { color: #FFFFFF; font-family: arial,vardana,sans-serif; "
                              "font-size: 10pt;}\r\n"
                              " BODY {background-color: #6699CC; background-image:url(\"images/\"); }\r\n";

const char *const kWhiteSheet = "A:link{ color: #0000FF;}\r\n"
                                "A:visited{ color: #800080;}\r\n"
                                " A:active { color: #FF0000;}\r\n"
                                " BODY,TD,TH,DIV,P { color: #000000; font-family: arial,vardana,sans-serif; "
                                "font-size: 10pt;}\r\n"
                                " BODY {background-color: #FFFFFF; background-image:url(\"images/\"); }\r\n";

// Added only for the other page. The heading uses the left page's colours, and alter0 and alter1
// are white darkened by 10 and 12 (255 - 10 = 0xF5, 255 - 12 = 0xF3), as the darker rows confirm.
const char *const kOtherRows = " .heading { background-color:#6699CC; color:#FFFFFF}\r\n"
                               " .alter0 { background-color:#F5F5F5}\r\n"
                               " .alter1 { background-color:#F3F3F3}\r\n";

} // namespace

class tst_webpage : public QObject
{
    Q_OBJECT
private slots:
    void colorToHtml_data();
    void colorToHtml();
    void darker_data();
    void darker();
    void defaultSheets_data();
    void defaultSheets();
    void wallpaper_data();
    void wallpaper();
    void refusals();
    void wallpaperThatCannotBeCopied();
};

void tst_webpage::colorToHtml_data()
{
    QTest::addColumn<qint64>("color");
    QTest::addColumn<QString>("html");
    QTest::newRow("black") << qint64(0) << "#000000";
    QTest::newRow("red") << qint64(255) << "#FF0000";
    QTest::newRow("white") << qint64(16777215) << "#FFFFFF";
    QTest::newRow("steel blue") << qint64(13408614) << "#6699CC";
    QTest::newRow("each channel apart") << rgb(0x12, 0xAB, 0x0C) << "#12AB0C";
    // Only the low three bytes count: 0x0C is red, 0x0B green, 0x0A blue, and 0x7F is dropped.
    QTest::newRow("high byte ignored") << qint64(0x7F0A0B0C) << "#0C0B0A";
    // -1 has all of its low three bytes at 0xFF, so it reads as white.
    QTest::newRow("minus one") << qint64(-1) << "#FFFFFF";
    // The value is negative, but its low three bytes are still 01, 02, 03.
    QTest::newRow("negative") << qint64(-16777216 + rgb(1, 2, 3)) << "#010203";
}

void tst_webpage::colorToHtml()
{
    QFETCH(qint64, color);
    QFETCH(QString, html);
    QCOMPARE(ColorToHTML(color), html);
}

void tst_webpage::darker_data()
{
    QTest::addColumn<qint64>("color");
    QTest::addColumn<float>("upto");
    QTest::addColumn<QString>("html");
    // The smallest channel drops by the given amount and the others drop in proportion. For steel
    // blue and 10, red drops by 10 (102 to 92, 0x5C), green by 15 (153 to 138, 0x8A) and blue by
    // 20 (204 to 184, 0xB8).
    QTest::newRow("white 10") << kWhite << 10.0f << "#F5F5F5";
    QTest::newRow("white 12") << kWhite << 12.0f << "#F3F3F3";
    QTest::newRow("steel blue 10") << kSteelBlue << 10.0f << "#5C8AB8";
    QTest::newRow("steel blue 12") << kSteelBlue << 12.0f << "#5A87B4";
    // When the smallest channel is 0, the colour comes back unchanged.
    QTest::newRow("a channel of 0") << rgb(0, 0, 255) << 10.0f << "#0000FF";
    // Each channel would drop by 10 from 5, and the result is clamped at 0.
    QTest::newRow("below 0 gives 0") << rgb(5, 5, 5) << 10.0f << "#000000";
    // Blue is the smallest: it drops by 1, red by 3, green by 2.
    QTest::newRow("blue as reference") << rgb(9, 6, 3) << 1.0f << "#060402";
    // Green 2 drops by 1, red 8 by 4 and blue 4 by 2.
    QTest::newRow("green as reference") << rgb(8, 2, 4) << 1.0f << "#040102";
    // 5 - 2.5 = 2.5 and 3 - 1.5 = 1.5 both round to 2.
    QTest::newRow("halves to even") << rgb(2, 5, 3) << 1.0f << "#010202";
    // The channels are the colour value's low three bytes, as everywhere.
    QTest::newRow("high byte ignored") << (qint64(0x7F) << 24 | kSteelBlue) << 10.0f << "#5C8AB8";
    QTest::newRow("negative value") << (qint64(-16777216) + kSteelBlue) << 10.0f << "#5C8AB8";
}

void tst_webpage::darker()
{
    QFETCH(qint64, color);
    QFETCH(float, upto);
    QFETCH(QString, html);
    QCOMPARE(ColorToHTML(Darker(color, upto)), html);
}

void tst_webpage::defaultSheets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("top") << int(PageKind::Top) << "top.css" << QByteArray(kTopSheet);
    QTest::newRow("left") << int(PageKind::Left) << "left.css" << QByteArray(kTopSheet);
    QTest::newRow("catalogue") << int(PageKind::Catalogue) << "catalog.css" << QByteArray(kWhiteSheet);
    QTest::newRow("category") << int(PageKind::Category) << "category.css" << QByteArray(kWhiteSheet);
    QTest::newRow("item") << int(PageKind::Item) << "item.css" << QByteArray(kWhiteSheet);
    QTest::newRow("other") << int(PageKind::Other) << "other.css" << QByteArray(kWhiteSheet) + kOtherRows;
}

void tst_webpage::defaultSheets()
{
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    // Each known kind maps to its own file name; unknown kinds give an empty name, as refusals
    // checks.
    QCOMPARE(StyleSheetName(kind), file);

    Page page = defaultPage(PageKind(kind));
    // The run gives the other pages the left page's background and text
    // colours for their headings.
    const Page left = defaultPage(PageKind::Left);
    page.Heading = left.Background;
    page.HeadingColor = left.TextColor;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto written = page.WritePage(dir.path());
    QVERIFY2(written.ok(), qPrintable(written.error().description));
    QCOMPARE(readAll(dir.filePath(file)), text);
    // With no wallpaper, the sheet is the only entry: no images folder and no other file is made.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{file});

    // Writing again gives the same file, not a longer one.
    QVERIFY(page.WritePage(dir.path()).ok());
    QCOMPARE(readAll(dir.filePath(file)), text);
}

void tst_webpage::wallpaper_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("copy");
    QTest::newRow("plain") << "bg.jpg" << "images/bg.jpg" << "bg.jpg";
    // The quote, parentheses and semicolon become underscores in both the url and the copied
    // file's name, so the name cannot close url("...") early.
    QTest::newRow("quote ends nothing") << "a\");x(.jpg" << "images/a___x_.jpg" << "a___x_.jpg";
    // The copy keeps its accented name, while the sheet carries it percent-encoded as UTF-8 (é is
    // %C3%A9, a blank is %20).
    QTest::newRow("blank and accent") << QString::fromUtf8("caf\u00e9 bg.png") << "images/caf%C3%A9%20bg.png"
                                      << QString::fromUtf8("caf\u00e9 bg.png");
}

void tst_webpage::wallpaper()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, copy);

    QTemporaryDir pictures;
    QTemporaryDir site;
    QVERIFY(pictures.isValid() && site.isValid());
    // The content is not a picture, which shows that the bytes are copied without being checked.
    const QByteArray bytes("not checked as a picture: copied as it is");
    {
        QFile file(pictures.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The images folder is made beforehand, so the test only looks at the copy placed inside it.
    QVERIFY(QDir(site.path()).mkdir(QStringLiteral("images")));

    Page page = defaultPage(PageKind::Item);
    page.WallPaper = pictures.filePath(name);
    const auto written = page.WritePage(site.path());
    QVERIFY2(written.ok(), qPrintable(written.error().description));

    const QByteArray sheet = readAll(site.filePath(QStringLiteral("item.css")));
    QByteArray expected(kWhiteSheet);
    // Apart from the url, the sheet must match the default white sheet byte for byte.
    expected.replace("url(\"images/\")", QByteArray("url(\"" + url.toLatin1() + "\")"));
    QCOMPARE(sheet, expected);
    // Non-ASCII names must reach the sheet only in percent-encoded form.
    for (const char c : sheet)
        QVERIFY(uchar(c) < 0x80);
    QCOMPARE(readAll(site.filePath(QStringLiteral("images/") + copy)), bytes);
    // The picture's copy is the only file in images.
    QCOMPARE(QDir(site.filePath(QStringLiteral("images"))).entryList(QDir::Files), QStringList{copy});
}

void tst_webpage::refusals()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    // Relative or blank paths resolve against the current folder, so any stray file they produced
    // would land here and show up in the final listing.
    QVERIFY(QDir::setCurrent(dir.path()));

    Page blankDir = defaultPage(PageKind::Other);
    // A wallpaper that cannot be read is set, yet blank target paths must still fail.
    blankDir.WallPaper = QStringLiteral("/nonexistent/bg.jpg");
    QVERIFY(!blankDir.WritePage(QStringLiteral("   ")).ok());
    QVERIFY(!blankDir.WritePage(QString()).ok());

    // None of these values has a sheet name, so writing must fail for each of them.
    for (const int kind : {0, 60, 90, -10}) {
        Page unknown = defaultPage(PageKind::Item);
        unknown.PageType = kind;
        QVERIFY(StyleSheetName(kind).isEmpty());
        QVERIFY(!unknown.WritePage(dir.path()).ok());
    }
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The current folder is restored before the comparison, because a failing QCOMPARE returns at
    // once and would leave the process inside the temporary folder.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(left, QStringList());
}

void tst_webpage::wallpaperThatCannotBeCopied()
{
    QTemporaryDir site;
    QVERIFY(site.isValid());
    QVERIFY(QDir(site.path()).mkdir(QStringLiteral("images")));
    Page page = defaultPage(PageKind::Catalogue);
    // The picture lies in a subfolder that does not exist.
    page.WallPaper = site.filePath(QStringLiteral("gone/bg.jpg"));
    const auto written = page.WritePage(site.path());
    QVERIFY(!written.ok());
    // The run notes it and goes on: the picture is the user's, not the site's.
    QCOMPARE(written.error().number, kErrSitePictureUnread);
    // The error text must name the picture so that the user can find it.
    QVERIFY2(written.error().description.contains(QStringLiteral("bg.jpg")), qPrintable(written.error().description));
    // The sheet came first and stands.
    QVERIFY(QFile::exists(site.filePath(QStringLiteral("catalog.css"))));
    // Nothing is copied into images when the read fails.
    QCOMPARE(QDir(site.filePath(QStringLiteral("images"))).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(tst_webpage)
#include "tst_webpage.moc"
