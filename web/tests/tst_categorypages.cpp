/*
 * Tests that the category-page generator turns one catalogue category and its items into the
 * site's paged category pages, one page per item, a search script and the picture files. Before
 * each test, init builds a fresh temporary database with one catalogue and one category, plus a
 * site folder and a default JPEG. Each test adds items and fields, then calls generate, which
 * hands a CategoryPagesRun to PrepareCtgHTML and collects the result, search lines, reported
 * failures and progress into an Output. The checks compare the written files with exact expected
 * text, or pick pieces out of them. The hostile-text test also runs the generated scripts under
 * node.
 */
#include "catalogue-db/testsupport/Fixtures.h"
#include "web/CategoryPages.h"
#include "web/PictureFileNames.h"
#include "web/SiteRun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kv;
using namespace kv::web;

namespace {

// Item-page template handed to the run as showFullTemplate. The expected item page in
// pagesAndRecords shows the $$ tokens replaced by the escaped keywords, description, title and the
// item's product script.
const QString kShowFull = QStringLiteral(
    "<html><head><META NAME='KeyWords' CONTENT='$$keywords$$'>\r\n"
    "<META NAME='description' CONTENT='$$Description$$'>\r\n<title>$$TITLE$$</title>\r\n"
    "<script language=\"javascript\">\r\n$$ProductData$$</script></head><body onload='showproduct()'></body></html>\r\n");

// Expected start of every category page: %1 keywords, %2 description and %3 title, each already
// HTML-escaped. It opens buildcategory, so the product records that follow land inside that
// function.
const QString kHead = QStringLiteral(
    "<html>\r\n<head>\r\n<META NAME='KeyWords' CONTENT='%1'>\r\n<META NAME='description' CONTENT='%2'>\r\n"
    "<LINK REL=stylesheet HREF=\"category.css\" TYPE=\"text/css\">\r\n<title>%3</title>\r\n"
    "<script language=\"javascript\">\r\nfunction buildcategory(){\r\nvar products=new Array(), p=0;\r\n");
// Follows the category record. It closes buildcategory and the head, and the body calls
// buildcategory and passes thiscategory to parent.displaycategory.
const QString kMiddle = QStringLiteral(
    "}\r\n</script>\r\n</head>\r\n<body>\r\n<script language=\"javascript\">\r\nbuildcategory();\r\n"
    "parent.displaycategory(this.document,thiscategory);\r\n</script>");
// Last line of every category page, after the navigation or the empty-category notice.
const QString kTail = QStringLiteral("</body></html>\r\n");

// Item and category codes appear in file names zero-padded to seven digits, so 42 gives "0000042"
// and names such as itm0000042.html.
QString code7(int code)
{
    return QStringLiteral("%1").arg(code, 7, 10, QLatin1Char('0'));
}

// The navigation under page `page` of `pages`, as the site's pages link them.
QString navigation(const QString &ctg7, int page, int pages)
{
    // A one-page category carries no navigation table at all.
    if (pages == 1)
        return {};
    // Link back to the previous page, for example "0000001_1.html" from page 2.
    const QString prev = QStringLiteral("<a href='%1_%2.html'><img src='images/prev.gif' border=0></a>").arg(ctg7).arg(page - 1);
    // On the last page the next arrow is a bare image with no link, and the table ends with two
    // spaces.
    if (page == pages)
        return QStringLiteral("<table width=100%><tr><td align=left>%1</td><td align=right>"
                              "<img src='images/next.gif' border=0></td></tr></table>  ")
            .arg(prev);
    // On other pages the multi-argument arg fills %1 and %2, and the chained arg fills %3. Page 1
    // of 3 gives a plain prev image and a next link to "<ctg>_2.html".
    return QStringLiteral("<table width=100%><tr><td width=50% align=left>%1</td><td width=50% align=right>"
                          "<a href='%2_%3.html'><img src='images/next.gif' border=0 ></a></td></tr></table>")
        .arg(page == 1 ? QStringLiteral("<img src='images/prev.gif' border=0>") : prev, ctg7)
        .arg(page + 1);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a comparison with a missing page fails
    // instead of aborting the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fileText(const QString &path)
{
    // Pages are read as UTF-8 text so they can be compared with QString expectations.
    return QString::fromUtf8(fileBytes(path));
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList scriptsOf(const QString &html)
{
    // The non-greedy body ends each match at the first </script>. DotMatchesEverything lets a body
    // span lines. So a text that closed a script early would change how many bodies come back.
    static const QRegularExpression script(QStringLiteral("<script[^>]*>(.*?)</script>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QStringList bodies;
    for (auto it = script.globalMatch(html); it.hasNext();)
        bodies << it.next().captured(1);
    return bodies;
}

bool isAscii(const QByteArray &bytes)
{
    // Bytes of 0x80 and above belong to multi-byte UTF-8 characters, so this is true only when the
    // page holds no non-ASCII character.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

} // namespace

// QtTest runs init before each private slot, so every test starts from its own empty database and
// site folder.
class tst_categorypages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pagesAndRecords();
    void paging_data();
    void paging();
    void noItems();
    void itemWithoutPictureFile_data();
    void itemWithoutPictureFile();
    void categoryPicture_data();
    void categoryPicture();
    void discountSteps_data();
    void discountSteps();
    void optionSets();
    void itemTexts_data();
    void itemTexts();
    void hostileTexts_data();
    void hostileTexts();
    void cancelBetweenItems();
    void pageThatCannotBeWritten();

private:
    int addItem(const QString &name, double price = 0, const QString &partNo = QString());
    void setField(const QString &table, const QString &field, const QVariant &value, int code);
    // Everything one generation run produced. done holds the run's result or an error. search gets
    // the search-script lines, and failures gets the problems reported without stopping the run.
    // progress records each (done, total) pair the run reports.
    struct Output {
        std::optional<Result<CategoryPagesDone>> done;
        QString search;
        QStringList failures;
        std::vector<std::pair<int, int>> progress;
    };
    // cancel is handed to the run. When the run reports cancelAfter items done, cancelFlag is set.
    // Passing the same atomic for both stops the run after that many items.
    Output generate(int perPage, int threads = 1, const std::atomic<bool> *cancel = nullptr,
                    int cancelAfter = -1, std::atomic<bool> *cancelFlag = nullptr);
    // Category page n is written as "<category code>_<n>.html" in the site folder.
    QString page(int n) const { return fileText(m_site + QStringLiteral("/%1_%2.html").arg(code7(m_category)).arg(n)); }
    // Each item also gets its own page, "itm<item code>.html".
    QString itemPage(int item) const { return fileText(m_site + QStringLiteral("/itm%1.html").arg(code7(item))); }
    // The lines that stand between an item's picture array and its product
    // record on the category page.
    QString dropDownsOf(int item) const;
    // Runs the given page scripts and the search script under node and returns what they passed to
    // the site's functions, one JSON object per page script.
    QJsonArray evaluate(const QStringList &pageScripts, const QString &search);

    // Owns the folder that holds the database, the site and the default picture. Replacing it
    // deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    // m_site is the HTML0001 folder the pages are written to. m_defaultPicture is the JPEG used
    // for items without their own picture.
    QString m_site, m_defaultPicture;
    // The default picture's exact bytes. Picture copies are compared with these byte for byte.
    QByteArray m_defaultBytes;
    // Codes of the single catalogue and category that init creates. generate expects exactly one
    // category in the catalogue.
    int m_catalog = 0, m_category = 0;
};

void tst_categorypages::init()
{
    // The old database is released before the old temporary folder is replaced and deleted beneath
    // it.
    m_db.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Opens a database made from the test template inside the fresh folder.
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    m_catalog = test::addCatalog(*m_db, QStringLiteral("Furniture"));
    m_category = test::addCategory(*m_db, m_catalog, QStringLiteral("Chairs"));
    QVERIFY(m_catalog > 0 && m_category > 0);
    // The images subfolder must exist before the run, since the generator writes picture copies
    // into it.
    m_site = m_dir->filePath(QStringLiteral("HTML0001"));
    QVERIFY(QDir().mkpath(m_site + QStringLiteral("/images")));
    // A 20×10 grey JPEG serves as the default picture. Keeping its encoded bytes in m_defaultBytes
    // lets tests check copies exactly.
    QImage grey(20, 10, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    QBuffer buffer(&m_defaultBytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(grey.save(&buffer, "jpeg"));
    m_defaultPicture = m_dir->filePath(QStringLiteral("noitemimage.jpg"));
    QVERIFY(writeBytes(m_defaultPicture, m_defaultBytes));
}

int tst_categorypages::addItem(const QString &name, double price, const QString &partNo)
{
    // Returns 0 when either the item cannot be added or its picture option cannot be set. With
    // option 2, pagesAndRecords expects both of the item's image files to be copies of the default
    // picture.
    const int code = test::addItem(*m_db, m_category, name, price, partNo);
    // No picture of its own unless a test gives it one.
    if (code > 0 && !test::setFieldOf(*m_db, QStringLiteral("ItemMaster"), QStringLiteral("imgoption"), 2, code))
        return 0;
    return code;
}

void tst_categorypages::setField(const QString &table, const QString &field, const QVariant &value, int code)
{
    // QFAIL marks the running test failed but returns only from this helper, so the caller goes on
    // to its next check.
    if (!test::setFieldOf(*m_db, table, field, value, code))
        QFAIL(qPrintable(QStringLiteral("cannot set %1.%2").arg(table, field)));
}

tst_categorypages::Output tst_categorypages::generate(int perPage, int threads, const std::atomic<bool> *cancel,
                                                      int cancelAfter, std::atomic<bool> *cancelFlag)
{
    Output out;
    // With anything other than exactly one category, an error result is returned, so the caller's
    // QVERIFY2 fails and prints this description.
    auto categories = ReadSiteCategories(*m_db, m_catalog);
    if (!categories || categories->size() != 1) {
        out.done = Result<CategoryPagesDone>(Error{Error::kUnnumbered, QStringLiteral("no category read")});
        return out;
    }
    CategoryPagesRun run;
    run.siteFolder = m_site;
    run.showFullTemplate = kShowFull;
    run.defaultPicture = m_defaultPicture;
    run.itemsPerPage = perPage;
    // The run writes through these pointers into out, and the progress lambda captures out by
    // reference, so out must stay alive until PrepareCtgHTML returns.
    run.searchScript = &out.search;
    run.failures = &out.failures;
    run.pictureThreads = threads;
    run.cancel = cancel;
    // With the default cancelAfter of -1 the flag is never set, because done counts from 0. In
    // cancelBetweenItems, cancelAfter 2 sets it right after the report (2, 4).
    run.itemProgress = [&](int done, int total) {
        out.progress.emplace_back(done, total);
        if (cancelFlag && done == cancelAfter)
            *cancelFlag = true;
    };
    out.done = PrepareCtgHTML(*m_db, categories->front(), run);
    return out;
}

QString tst_categorypages::dropDownsOf(int item) const
{
    // Only page 1 is searched, so the item must be on the first page; these tests use ten items
    // per page.
    const QString text = page(1);
    // The third picture entry, "./images/1<code>.jpg", is the last thing before an item's option
    // scripts. It ends the item's myimages array on the category page.
    const QString pictures = QStringLiteral("\"./images/1%1.jpg\");\r\n").arg(code7(item));
    const qsizetype from = text.indexOf(pictures);
    const qsizetype to = text.indexOf(QStringLiteral("products[p++] = new parent.product(\"itm%1\"").arg(code7(item)));
    // A marker text instead of an empty result, so a missing record shows up in the comparison
    // rather than passing as "no options".
    if (from < 0 || to < from)
        return QStringLiteral("(no records of item %1)").arg(item);
    // Empty when the item has no dropdowns, since its product record follows the picture array
    // directly.
    return text.mid(from + pictures.size(), to - from - pictures.size());
}

void tst_categorypages::pagesAndRecords()
{
    // Category and item fields carry quotes, ampersands, angle brackets, single quotes and a line
    // break to show how each is escaped.
    setField(QStringLiteral("CategoryMaster"), QStringLiteral("CategoryDetails"), QStringLiteral("Line one\r\nLine two"), m_category);
    setField(QStringLiteral("CategoryMaster"), QStringLiteral("HTMLPageKeywords"), QStringLiteral("oak, chairs"), m_category);
    setField(QStringLiteral("CategoryMaster"), QStringLiteral("HTMLPageDesc"), QStringLiteral("Our \"best\" chairs"), m_category);
    setField(QStringLiteral("CategoryMaster"), QStringLiteral("HTMLPageTitle"), QStringLiteral("Chairs & more"), m_category);
    const int oak = addItem(QStringLiteral("Oak chair"), 12.5, QStringLiteral("OC-1"));
    setField(QStringLiteral("ItemMaster"), QStringLiteral("Shipping"), 2, oak);
    setField(QStringLiteral("ItemMaster"), QStringLiteral("ItemDetails"), QStringLiteral("Solid oak"), oak);
    setField(QStringLiteral("ItemMaster"), QStringLiteral("itemtext"), QStringLiteral("Seats one"), oak);
    setField(QStringLiteral("ItemMaster"), QStringLiteral("HTMLPageKeywords"), QStringLiteral("oak 'chair'"), oak);
    setField(QStringLiteral("ItemMaster"), QStringLiteral("HTMLPageDesc"), QStringLiteral("An oak chair"), oak);
    setField(QStringLiteral("ItemMaster"), QStringLiteral("HTMLPageTitle"), QStringLiteral("Oak <chair>"), oak);
    const int pine = addItem(QStringLiteral("Pine table"), 40, QStringLiteral("PT-2"));

    // One item per page, so the two items give exactly two pages.
    const Output out = generate(1);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    QCOMPARE(out.done->value().pages, 2);
    QCOMPARE(out.done->value().items, 2);
    QVERIFY(out.failures.isEmpty());

    const QString c = code7(m_category), a = code7(oak), b = code7(pine);
    // Quotes in the description become &quot; and the ampersand in the title becomes &amp;.
    const QString head = kHead.arg(QStringLiteral("oak, chairs"), QStringLiteral("Our &quot;best&quot; chairs"),
                                   QStringLiteral("Chairs &amp; more"));
    const QString category = QStringLiteral("thiscategory=new parent.category(\"Chairs\" ,\"Line one\\u003cBR\\u003eLine two\",\"\",products);\r\n");
    // On the category page, the name, details and text each get a leading space, and myimages
    // lists three entries. The trailing 2 is the item's Shipping value.
    const QString page1 = head + QStringLiteral("var options = new Array(), o=0;\r\n"
                                                "var myimages=new Array(\"./images/%1.jpg\",\"itm%1.html\",\"./images/1%1.jpg\");\r\n"
                                                "products[p++] = new parent.product(\"itm%1\",\"OC-1\",\" Oak chair\",\" Solid oak\",\" Seats one\",myimages,true,  12.5 ,options,2);\r\n\r\n")
                                     .arg(a)
                          + category + kMiddle
                          + QStringLiteral("<table width=100%><tr><td width=50% align=left><img src='images/prev.gif' border=0></td>"
                                           "<td width=50% align=right><a href='%1_2.html'><img src='images/next.gif' border=0 ></a></td></tr></table>")
                                .arg(c)
                          + kTail;
    // Pine has no details, text or Shipping, so those fields are a single space and its record
    // ends with 0.
    const QString page2 = head + QStringLiteral("var options = new Array(), o=0;\r\n"
                                                "var myimages=new Array(\"./images/%1.jpg\",\"itm%1.html\",\"./images/1%1.jpg\");\r\n"
                                                "products[p++] = new parent.product(\"itm%1\",\"PT-2\",\" Pine table\",\" \",\" \",myimages,true,  40 ,options,0);\r\n\r\n")
                                     .arg(b)
                          + category + kMiddle
                          + QStringLiteral("<table width=100%><tr><td align=left><a href='%1_1.html'><img src='images/prev.gif' border=0></a></td>"
                                           "<td align=right><img src='images/next.gif' border=0></td></tr></table>  ")
                                .arg(c)
                          + kTail;
    QCOMPARE(page(1), page1);
    QCOMPARE(page(2), page2);
    // Two items at one per page must not produce a third page.
    QVERIFY(!QFile::exists(m_site + QStringLiteral("/%1_3.html").arg(c)));

    // The item page fills kShowFull: single quotes become &#39; and angle brackets become &lt; and
    // &gt;. Its record has only two pictures, one space before the price and no shipping argument.
    QCOMPARE(itemPage(oak),
             QStringLiteral("<html><head><META NAME='KeyWords' CONTENT='oak &#39;chair&#39;'>\r\n"
                            "<META NAME='description' CONTENT='An oak chair'>\r\n<title>Oak &lt;chair&gt;</title>\r\n"
                            "<script language=\"javascript\">\r\n"
                            "var options = new Array(), o=0;\r\n"
                            "var myimages=new Array(\"./images/%1.jpg\",\"itm%1.html\");\r\n"
                            "var product = new parent.product(\"itm%1\",\"OC-1\",\" Oak chair\",\" Solid oak\",\" Seats one\",myimages,true, 12.5 ,options);\r\n\r\n"
                            "</script></head><body onload='showproduct()'></body></html>\r\n")
                 .arg(a));

    // Each item gets two search entries: its own page, then an anchor on the category page where
    // it is shown. The search text is details and item text joined with no separator.
    QCOMPARE(out.search,
             QStringLiteral("searchme[s++]=new searchthing(\"itm%1.html\",\" Oak chair\",\"Solid oakSeats one\");\r\n"
                            "searchme[s++]=new searchthing(\"%3_1.html#itm%1\",\" Oak chair\",\"Solid oakSeats one\");\r\n"
                            "searchme[s++]=new searchthing(\"itm%2.html\",\" Pine table\",\"\");\r\n"
                            "searchme[s++]=new searchthing(\"%3_2.html#itm%2\",\" Pine table\",\"\");\r\n")
                 .arg(a, b, c));

    // Both image files of an item without its own picture are copies of the default picture.
    for (const int item : {oak, pine}) {
        QCOMPARE(fileBytes(m_site + QStringLiteral("/images/%1.jpg").arg(code7(item))), m_defaultBytes);
        QCOMPARE(fileBytes(m_site + QStringLiteral("/images/1%1.jpg").arg(code7(item))), m_defaultBytes);
    }
    // One report before any item is done, then one after each item.
    const std::vector<std::pair<int, int>> progress{{0, 2}, {1, 2}, {2, 2}};
    QCOMPARE(out.progress, progress);
}

void tst_categorypages::paging_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("perPage");
    // For example, 25 items at 10 per page give {10, 10, 5}.
    QTest::addColumn<QList<int>>("onPages"); // items on each page
    QTest::newRow("one per page") << 3 << 1 << QList<int>{1, 1, 1};
    QTest::newRow("two per page, last short") << 3 << 2 << QList<int>{2, 1};
    QTest::newRow("two per page, exactly filled") << 4 << 2 << QList<int>{2, 2};
    QTest::newRow("ten per page, one page") << 3 << 10 << QList<int>{3};
    QTest::newRow("ten per page, exactly one page") << 10 << 10 << QList<int>{10};
    QTest::newRow("ten per page, one more") << 11 << 10 << QList<int>{10, 1};
    QTest::newRow("ten per page, last short") << 25 << 10 << QList<int>{10, 10, 5};
}

void tst_categorypages::paging()
{
    QFETCH(int, items);
    QFETCH(int, perPage);
    QFETCH(QList<int>, onPages);

    std::vector<int> codes;
    for (int i = 0; i < items; ++i)
        codes.push_back(addItem(QStringLiteral("Item %1").arg(i + 1), i + 1));
    // Two picture threads, so page and record order must not depend on which picture finishes
    // first.
    const Output out = generate(perPage, 2);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    QCOMPARE(out.done->value().pages, int(onPages.size()));
    QCOMPARE(out.done->value().items, items);

    const QString c = code7(m_category);
    static const QRegularExpression product(QStringLiteral("products\\[p\\+\\+\\] = new parent\\.product\\(\"itm(\\d{7})\""));
    std::size_t next = 0;
    QStringList searchTargets;
    for (int n = 1; n <= int(onPages.size()); ++n) {
        const QString text = page(n);
        // With no keywords, description or title set, every page starts with the head filled with
        // empty strings.
        QVERIFY2(text.startsWith(kHead.arg(QString(), QString(), QString())), qPrintable(QString::number(n)));
        QStringList found;
        for (auto it = product.globalMatch(text); it.hasNext();)
            found << it.next().captured(1);
        QStringList expected;
        // next walks the codes in the order they were added, so items must appear across pages in
        // that order. Each one also adds its two expected search targets.
        for (int i = 0; i < onPages.at(n - 1); ++i, ++next) {
            expected << code7(codes.at(next));
            searchTargets << QStringLiteral("itm%1.html").arg(code7(codes.at(next)))
                          << QStringLiteral("%1_%2.html#itm%3").arg(c).arg(n).arg(code7(codes.at(next)));
        }
        QCOMPARE(found, expected);
        // The tail must match the navigation helper for page n of all pages.
        QVERIFY2(text.endsWith(kMiddle + navigation(c, n, int(onPages.size())) + kTail), qPrintable(text.right(400)));
    }
    QVERIFY(!QFile::exists(m_site + QStringLiteral("/%1_%2.html").arg(c).arg(onPages.size() + 1)));

    // Captures each search entry's link, the first quoted argument of searchthing.
    static const QRegularExpression target(QStringLiteral("searchthing\\(\"([^\"]*)\""));
    QStringList targets;
    for (auto it = target.globalMatch(out.search); it.hasNext();)
        targets << it.next().captured(1);
    QCOMPARE(targets, searchTargets);
    // items + 1 reports: the initial (0, items) plus one per item, ending at (items, items).
    QCOMPARE(int(out.progress.size()), items + 1);
    QCOMPARE(out.progress.back(), std::make_pair(items, items));
}

void tst_categorypages::noItems()
{
    const Output out = generate(10);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    // An empty category still gets one page.
    QCOMPARE(out.done->value().pages, 1);
    // In place of navigation, an empty category carries a notice paragraph.
    QCOMPARE(page(1), kHead.arg(QString(), QString(), QString())
                          + QStringLiteral("thiscategory=new parent.category(\"Chairs\" ,\"\",\"\",products);\r\n") + kMiddle
                          + QStringLiteral("<p> There are no Items in this category at present and will be added soon.</p>")
                          + kTail);
    QVERIFY(out.search.isEmpty());
    QVERIFY(out.failures.isEmpty());
    // With no items, no picture files are written.
    QCOMPARE(QDir(m_site + QStringLiteral("/images")).entryList(QDir::Files), QStringList());
}

void tst_categorypages::itemWithoutPictureFile_data()
{
    QTest::addColumn<QString>("imageFile");
    // Whether the run should report a failure for the item.
    QTest::addColumn<bool>("reported");
    QTest::newRow("none named") << QString() << false;
    QTest::newRow("blank") << QStringLiteral("  ") << false;
    // The "[No Image]" text counts as naming no file and brings no report.
    QTest::newRow("no-picture marker") << QStringLiteral("[No Image]") << false;
    QTest::newRow("named but missing") << QStringLiteral("/nonexistent-folder/gone.jpg") << true;
}

// An item set to show its picture file that names none shows the default
// picture without a report; one that names a file that is not there is
// reported. Either way the page links only pictures that exist.
void tst_categorypages::itemWithoutPictureFile()
{
    QFETCH(QString, imageFile);
    QFETCH(bool, reported);
    const int item = addItem(QStringLiteral("Stool"), 10);
    // Option 0 makes the item use its own picture file, undoing the option addItem set.
    setField(QStringLiteral("ItemMaster"), QStringLiteral("imgoption"), 0, item);
    setField(QStringLiteral("ItemMaster"), QStringLiteral("imagefile"), imageFile, item);
    const Output out = generate(10);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    QCOMPARE(out.failures.size(), reported ? 1 : 0);
    // In every row both image files still exist and hold the default picture.
    for (const QString &name : QStringList{code7(item) + QStringLiteral(".jpg"), QStringLiteral("1") + code7(item) + QStringLiteral(".jpg")}) {
        QFile picture(m_site + QStringLiteral("/images/") + name);
        QVERIFY2(picture.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(picture.readAll(), m_defaultBytes);
    }
}

void tst_categorypages::categoryPicture_data()
{
    QTest::addColumn<QString>("logoImage"); // "file": a picture file's path; "missing": a path to nothing
    QTest::addColumn<bool>("stored");       // the picture's bytes stored in Logo
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("made");
    // The marker rows differ both in letter case and in whether bytes are stored in Logo. Only the
    // row with stored bytes gets a picture.
    QTest::newRow("file, no items") << "file" << false << 0 << true;
    QTest::newRow("file, three pages") << "file" << false << 5 << true;
    QTest::newRow("stored, two pages") << "[database image]" << true << 3 << true;
    QTest::newRow("stored marker, nothing stored") << "[Database Image]" << false << 1 << false;
    QTest::newRow("missing file") << "missing" << false << 1 << false;
}

void tst_categorypages::categoryPicture()
{
    QFETCH(QString, logoImage);
    QFETCH(bool, stored);
    QFETCH(int, items);
    QFETCH(bool, made);

    // A 64×32 PNG. The run writes the category pictures as JPEG of the same size.
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(QColor(10, 120, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(logo.save(&buffer, "png"));
    // "file" and "missing" become real paths. Any other value, such as a marker, is stored
    // unchanged.
    if (logoImage == QLatin1String("file")) {
        logoImage = m_dir->filePath(QStringLiteral("logo.png"));
        QVERIFY(writeBytes(logoImage, png));
    } else if (logoImage == QLatin1String("missing")) {
        logoImage = m_dir->filePath(QStringLiteral("nowhere.png"));
    }
    setField(QStringLiteral("CategoryMaster"), QStringLiteral("LogoImage"), logoImage, m_category);
    if (stored)
        setField(QStringLiteral("CategoryMaster"), QStringLiteral("Logo"), png, m_category);
    for (int i = 0; i < items; ++i)
        addItem(QStringLiteral("Item %1").arg(i + 1));

    const Output out = generate(2);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    const int pages = out.done->value().pages;
    // Two items per page, but never fewer than one page: 0 items give 1, 3 give 2, 5 give 3.
    QCOMPARE(pages, std::max(1, (items + 1) / 2));
    const QString c = code7(m_category);
    for (int n = 1; n <= pages; ++n) {
        // Each page names its own copy, "images/ctg<code>_<n>.jpg". When no picture is made, the
        // third category argument is empty.
        const QString picture = made ? QStringLiteral("images/ctg%1_%2.jpg").arg(c).arg(n) : QString();
        QVERIFY2(page(n).contains(QStringLiteral("thiscategory=new parent.category(\"Chairs\" ,\"\",\"%1\",products);\r\n").arg(picture)),
                 qPrintable(page(n)));
        const QString file = m_site + QStringLiteral("/images/ctg%1_%2.jpg").arg(c).arg(n);
        QCOMPARE(QFile::exists(file), made);
        if (made) {
            QImageReader reader(file);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            QCOMPARE(reader.size(), QSize(64, 32));
        }
    }
    // A category picture that cannot be made is reported once, not once per page. The report names
    // the category in quotes.
    QCOMPARE(out.failures.size(), made ? 0 : 1);
    if (!made)
        QVERIFY2(out.failures.at(0).contains(QStringLiteral("\"Chairs\"")), qPrintable(out.failures.at(0)));
}

void tst_categorypages::discountSteps_data()
{
    // The five To0–To4 upper bounds as text. An empty entry is stored as NULL and "+" marks an
    // open-ended step.
    QTest::addColumn<QStringList>("bounds");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("asPrice");
    QTest::addColumn<bool>("schemeExists");
    QTest::addColumn<QString>("expected");
    const QList<double> values{10, 12.5, 15, 20, 25};
    // Builds one dropdown line: label "<from> To <to>" and the step's discount value.
    const auto row = [](const char *label, const char *value) {
        return QStringLiteral(" values[v++]=new parent.dropdownitem(\"%1\",\"%2\"); \r\n")
            .arg(QString::fromUtf8(label), QString::fromUtf8(value));
    };
    const QString start = QStringLiteral("var values=new Array(), v=0;\r\n");
    const QString percent = QStringLiteral("options[o++] = new parent.mydropdown(\"Bulk buy\",values,\"percent\");\r\n");
    const QString price = QStringLiteral("options[o++] = new parent.mydropdown(\"Bulk buy\",values,\"price\");\r\n");

    // "+" in the first bound gives one open step, and the zeros after it add nothing.
    QTest::newRow("open from the first step") << QString::fromUtf8("+|0|0|0|0").split(QLatin1Char('|')) << values << false << true
                                              << start + row(" 1  To +", "10") + percent;
    // Each step starts one above the previous bound: 5 then 10 gives "6 To 10".
    QTest::newRow("five steps") << QString::fromUtf8("5|10|20|50|100").split(QLatin1Char('|')) << values << false << true
                                << start + row(" 1  To 5", "10") + row("6 To 10", "12.5") + row("11 To 20", "15")
                                       + row("21 To 50", "20") + row("51 To 100", "25") + percent;
    // DisplayAsPrice set turns the dropdown's third argument into "price".
    QTest::newRow("open third step, unit prices") << QString::fromUtf8("9|19|+|0|0").split(QLatin1Char('|')) << values << true << true
                                                  << start + row(" 1  To 9", "10") + row("10 To 19", "12.5")
                                                         + row("20 To +", "15") + price;
    // The bound "lots" is skipped together with its value 12.5. The next step runs from 6 to 20
    // with value 15.
    QTest::newRow("a bound that is no number") << QString::fromUtf8("5|lots|20|+|0").split(QLatin1Char('|')) << values << false << true
                                               << start + row(" 1  To 5", "10") + row("6 To 20", "15")
                                                      + row("21 To +", "20") + percent;
    // The next step starts at the decimal bound plus one: 2.5 gives "3.5 To +".
    QTest::newRow("decimal bounds") << QString::fromUtf8("2.5|+|0|0|0").split(QLatin1Char('|')) << values << false << true
                                    << start + row(" 1  To 2.5", "10") + row("3.5 To +", "12.5") + percent;
    // With no bounds at all, the item gets no dropdown.
    QTest::newRow("no bound at all") << QString::fromUtf8("||||").split(QLatin1Char('|')) << values << false << true << QString();
    QTest::newRow("no such scheme") << QString::fromUtf8("+|0|0|0|0").split(QLatin1Char('|')) << values << false << false << QString();
}

void tst_categorypages::discountSteps()
{
    QFETCH(QStringList, bounds);
    QFETCH(QList<double>, values);
    QFETCH(bool, asPrice);
    QFETCH(bool, schemeExists);
    QFETCH(QString, expected);

    // DisplayAsPrice is -1 for price display and 0 otherwise. Empty bounds are stored as NULL.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO DiscountMaster (DiscountName, DiscountLabel, DisplayAsPrice, To0, To1, "
                                         "To2, To3, To4, Disc0, Disc1, Disc2, Disc3, Disc4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                         "?, ?, ?, ?, ?)"),
                          {QStringLiteral("Scheme"), QStringLiteral("Bulk buy"), asPrice ? -1 : 0,
                           bounds.at(0).isEmpty() ? QVariant() : QVariant(bounds.at(0)), bounds.at(1).isEmpty() ? QVariant() : QVariant(bounds.at(1)),
                           bounds.at(2).isEmpty() ? QVariant() : QVariant(bounds.at(2)), bounds.at(3).isEmpty() ? QVariant() : QVariant(bounds.at(3)),
                           bounds.at(4).isEmpty() ? QVariant() : QVariant(bounds.at(4)), values.at(0), values.at(1), values.at(2),
                           values.at(3), values.at(4)}));
    const int scheme = int(m_db->lastInsertRowId());
    const int item = addItem(QStringLiteral("Bench"), 100);
    const int plain = addItem(QStringLiteral("Stool"), 20);
    // Without schemeExists, the item points at a code other than the new scheme's, and no dropdown
    // is expected.
    setField(QStringLiteral("ItemMaster"), QStringLiteral("Discount"), schemeExists ? scheme : scheme + 100, item);

    const Output out = generate(10);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    QCOMPARE(dropDownsOf(item), expected);
    // An item without a discount scheme gets no dropdown.
    QCOMPARE(dropDownsOf(plain), QString());
    // The item page carries the same choices.
    QVERIFY(itemPage(item).contains(QStringLiteral("var options = new Array(), o=0;\r\nvar myimages=new Array(\"./images/%1.jpg\",\"itm%1.html\");\r\n%2var product")
                                        .arg(code7(item), expected)));
}

void tst_categorypages::optionSets()
{
    // Returns the new set's code, or 0 if any insert fails.
    const auto addSet = [&](const QString &name, const QStringList &elements) {
        if (!m_db->execute(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES (?, ?)"), {name, name}))
            return 0;
        const int code = int(m_db->lastInsertRowId());
        for (const QString &e : elements) {
            if (!m_db->execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"), {code, e}))
                return 0;
        }
        return code;
    };
    const int colour = addSet(QStringLiteral("Colour"), {QStringLiteral("Red"), QStringLiteral("Blue")});
    // Size has no elements.
    const int size = addSet(QStringLiteral("Size"), {});
    const int finish = addSet(QStringLiteral("Finish"), {QStringLiteral("Matt \"oiled\"")});
    QVERIFY(colour && size && finish);
    const int chair = addItem(QStringLiteral("Chair"));
    const int bare = addItem(QStringLiteral("Bare"));
    const int sizedOnly = addItem(QStringLiteral("Sized"));
    // Chair uses all three sets, Bare none, and Sized only the empty one.
    for (const auto &[item, set] : {std::pair{chair, colour}, std::pair{chair, size}, std::pair{chair, finish},
                                    std::pair{sizedOnly, size}})
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {item, set}));

    const Output out = generate(10);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    const QString expected = QStringLiteral(
        "var values=new Array(), v=0;\r\n"
        " values[v++]=new parent.dropdownitem(\"Red\"); \r\n"
        " values[v++]=new parent.dropdownitem(\"Blue\"); \r\n"
        "options[o++] = new parent.mydropdown(\"Colour\",values);\r\n"
        "var values=new Array(), v=0;\r\n"
        " values[v++]=new parent.dropdownitem(\"Matt \\u0026quot;oiled\\u0026quot;\"); \r\n"
        "options[o++] = new parent.mydropdown(\"Finish\",values);\r\n");
    QCOMPARE(dropDownsOf(chair), expected);
    QCOMPARE(dropDownsOf(bare), QString());
    QCOMPARE(dropDownsOf(sizedOnly), QString());
    // Every item opens its own options array on the category page, even without dropdowns: three
    // items give three.
    QCOMPARE(page(1).count(QStringLiteral("var options = new Array(), o=0;\r\n")), 3);
    // The item page carries the same dropdown lines right before its product record.
    QVERIFY(itemPage(chair).contains(expected + QStringLiteral("var product")));
}

void tst_categorypages::itemTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("text");
    // The record* columns give the texts as they appear in the product record, and the search*
    // columns as they appear in the search entry.
    QTest::addColumn<QString>("recordName");
    QTest::addColumn<QString>("recordDetails");
    QTest::addColumn<QString>("recordText");
    QTest::addColumn<QString>("searchName");
    QTest::addColumn<QString>("searchText");
    // CRLF becomes <BR> in the record and a space in the search text. Quotes become &quot;. The
    // search text joins details and text with no separator.
    QTest::newRow("line breaks and quotes")
        << "Desk" << "Wide \"top\"\r\nTwo drawers" << "Oak\r\nPine" << " Desk"
        << " Wide \\u0026quot;top\\u0026quot;\\u003cBR\\u003eTwo drawers" << " Oak\\u003cBR\\u003ePine" << " Desk"
        << "Wide \\u0026quot;top\\u0026quot; Two drawersOak Pine";
    // In the record name each single quote becomes a space, while the search name keeps it as
    // &#39;. Empty details and text are a single space.
    QTest::newRow("single quote in the name") << "O'Brien's lamp" << "" << "" << " O Brien s lamp" << " " << " "
                                              << " O\\u0026#39;Brien\\u0026#39;s lamp" << "";
    // A lone LF and a lone CR each count as one line break.
    QTest::newRow("breaks typed elsewhere") << "Shelf" << "a\nb\rc" << "" << " Shelf"
                                            << " a\\u003cBR\\u003eb\\u003cBR\\u003ec" << " " << " Shelf" << "a b c";
    // Markup is escaped into entities, so it shows as typed instead of acting as tags.
    QTest::newRow("markup shows as typed") << "<b>Bold</b>" << "<br>" << "" << " \\u0026lt;b\\u0026gt;Bold\\u0026lt;/b\\u0026gt;"
                                           << " \\u0026lt;br\\u0026gt;" << " "
                                           << " \\u0026lt;b\\u0026gt;Bold\\u0026lt;/b\\u0026gt;" << "\\u0026lt;br\\u0026gt;";
}

void tst_categorypages::itemTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, details);
    QFETCH(QString, text);
    QFETCH(QString, recordName);
    QFETCH(QString, recordDetails);
    QFETCH(QString, recordText);
    QFETCH(QString, searchName);
    QFETCH(QString, searchText);

    const int item = addItem(name, 3, QStringLiteral("X1"));
    setField(QStringLiteral("ItemMaster"), QStringLiteral("ItemDetails"), details, item);
    setField(QStringLiteral("ItemMaster"), QStringLiteral("itemtext"), text, item);
    const Output out = generate(10);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    const QString i7 = code7(item);
    // The arguments shared by both pages' product records, from the item code through myimages.
    const QString fields = QStringLiteral("(\"itm%1\",\"X1\",\"%2\",\"%3\",\"%4\",myimages,true,").arg(i7, recordName, recordDetails, recordText);
    // The category page has two spaces before the price and adds the shipping argument 0. The item
    // page has one space and no shipping.
    QVERIFY2(page(1).contains(QStringLiteral("products[p++] = new parent.product") + fields + QStringLiteral("  3 ,options,0);\r\n\r\n")),
             qPrintable(page(1)));
    QVERIFY2(itemPage(item).contains(QStringLiteral("var product = new parent.product") + fields + QStringLiteral(" 3 ,options);\r\n\r\n")),
             qPrintable(itemPage(item)));
    QCOMPARE(out.search, QStringLiteral("searchme[s++]=new searchthing(\"itm%1.html\",\"%2\",\"%3\");\r\n"
                                        "searchme[s++]=new searchthing(\"%4_1.html#itm%1\",\"%2\",\"%3\");\r\n")
                             .arg(i7, searchName, searchText, code7(m_category)));
}

QJsonArray tst_categorypages::evaluate(const QStringList &pageScripts, const QString &search)
{
    // Each page script runs on its own against stand-ins of the site's
    // functions, which record what they are handed.
    QString program = QStringLiteral("var results = [];\n");
    // Each script runs inside its own function with its own parent object and got record. No
    // page's calls mix into another's results.
    for (const QString &script : pageScripts) {
        // product keeps its first five arguments: code, part number, name, details and text. The
        // declared vars keep assignments made by the page scripts local to each wrapper.
        program += QStringLiteral(
                       "(function () {\n"
                       "var got = {dropdowns: [], choices: [], search: []};\n"
                       "var parent = {\n"
                       "  product: function () { got.product = Array.prototype.slice.call(arguments, 0, 5); },\n"
                       "  category: function (n, d, p) { got.category = [n, d, p]; },\n"
                       "  dropdownitem: function () { got.choices.push(arguments[0]); },\n"
                       "  mydropdown: function (label) { got.dropdowns.push(label); },\n"
                       "  displaycategory: function () {}\n"
                       "};\n"
                       "function searchthing(u, n, t) { got.search.push([u, n, t]); }\n"
                       "var products, thiscategory, product, searchme;\n")
                   + script + QStringLiteral("\nif (typeof buildcategory === 'function') buildcategory();\n") + search
                   + QStringLiteral("\nbuildsearch();\nresults.push(got);\n})();\n");
    }
    // The one line node prints is the JSON array read back below.
    program += QStringLiteral("console.log(JSON.stringify(results));\n");
    const QString file = m_dir->filePath(QStringLiteral("evaluate.js"));
    if (!writeBytes(file, program.toUtf8()))
        return {};
    QProcess node;
    node.start(QStringLiteral("node"), {file});
    // A timeout after 60 seconds or a non-zero exit prints node's errors and yields an empty
    // array, which the caller's size check catches.
    if (!node.waitForFinished(60000) || node.exitCode() != 0) {
        qWarning("%s", node.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(node.readAllStandardOutput()).array();
}

void tst_categorypages::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("double quotes") << "The \"big\" one";
    QTest::newRow("single quotes") << "Bob's 'best'";
    QTest::newRow("backslash") << "C:\\chairs\\ \\";
    QTest::newRow("script end") << "</script><script>alert(1)</script>";
    QTest::newRow("markup") << "<b>bold</b> & <i>";
    QTest::newRow("line breaks") << "one\r\ntwo\nthree\rfour";
    // Unicode line and paragraph separators.
    QTest::newRow("line separators") << QString(QStringLiteral("a")) + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029);
    // Non-ASCII text including a character outside the Basic Multilingual Plane.
    QTest::newRow("non-ASCII") << QString::fromUtf8("Caf\u00e9 \u20ac \U0001F600 \u00fc");
    // Tokens of the item-page template, to show that text containing them is not itself filled in.
    QTest::newRow("template tokens") << "$$TITLE$$ $$keywords$$ $$PRODUCTDATA$$";
}

void tst_categorypages::hostileTexts()
{
    QFETCH(QString, text);
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // Both the syntax checks and evaluate need node, so the test is skipped without it.
    if (node.isEmpty())
        QSKIP("node is not installed (Debian nodejs)");

    // The same text goes into every category text field, the item's name, part number and texts, a
    // set name and element, and a discount label.
    for (const QString &field : {QStringLiteral("CategoryName"), QStringLiteral("CategoryDetails"),
                                 QStringLiteral("HTMLPageKeywords"), QStringLiteral("HTMLPageDesc"),
                                 QStringLiteral("HTMLPageTitle")})
        setField(QStringLiteral("CategoryMaster"), field, text, m_category);
    const int item = addItem(text, 5, text);
    for (const QString &field : {QStringLiteral("ItemDetails"), QStringLiteral("itemtext"), QStringLiteral("HTMLPageKeywords"),
                                 QStringLiteral("HTMLPageDesc"), QStringLiteral("HTMLPageTitle")})
        setField(QStringLiteral("ItemMaster"), field, text, item);
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES (?, ?)"), {text, text}));
    const int set = int(m_db->lastInsertRowId());
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"), {set, text}));
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {item, set}));
    // A discount with one open step of 5, labelled with the text.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO DiscountMaster (DiscountLabel, To0, Disc0) VALUES (?, '+', 5)"), {text}));
    setField(QStringLiteral("ItemMaster"), QStringLiteral("Discount"), int(m_db->lastInsertRowId()), item);

    const Output out = generate(10);
    QVERIFY2(*out.done, qPrintable(out.done->error().description));
    // The search lines are wrapped in a buildsearch function, so they can be syntax-checked and
    // run like a page script.
    const QString search = QStringLiteral("function buildsearch(){\r\n   var s=0;\r\n   searchme=new Array();\r\n") + out.search
                           + QStringLiteral("}");
    const QString categoryPage = page(1);
    const QString productPage = itemPage(item);
    // Every non-ASCII character must have been written as an escape or entity.
    QVERIFY(isAscii(categoryPage.toUtf8()));
    QVERIFY(isAscii(productPage.toUtf8()));
    QVERIFY(isAscii(search.toUtf8()));

    // Every script parses, and no text ended one early.
    const QStringList pageScripts = scriptsOf(categoryPage);
    const QStringList itemScripts = scriptsOf(productPage);
    // The category page has two scripts and the item page one. A text that ended a script early
    // would change these counts.
    QCOMPARE(pageScripts.size(), 2);
    QCOMPARE(itemScripts.size(), 1);
    const QStringList scripts = pageScripts + itemScripts + QStringList{search};
    // All syntax checks start together, then are awaited one by one. --check parses each file
    // without running it.
    std::vector<std::unique_ptr<QProcess>> checks;
    for (int n = 0; n < int(scripts.size()); ++n) {
        const QString file = m_dir->filePath(QStringLiteral("script%1.js").arg(n));
        QVERIFY(writeBytes(file, scripts.at(n).toUtf8()));
        checks.push_back(std::make_unique<QProcess>());
        checks.back()->start(node, {QStringLiteral("--check"), file});
    }
    for (int n = 0; n < int(scripts.size()); ++n) {
        QVERIFY(checks.at(std::size_t(n))->waitForFinished(60000));
        QVERIFY2(checks.at(std::size_t(n))->exitCode() == 0,
                 qPrintable(QString::fromUtf8(checks.at(std::size_t(n))->readAllStandardError()) + scripts.at(n)));
    }

    // And the scripts hand the site's functions the texts as HTML that shows
    // them as typed.
    const QString html = HtmlText(text);
    // Details and texts show line breaks as <BR>.
    QString breaks = html;
    breaks.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>")).replace(QLatin1Char('\r'), QStringLiteral("<BR>")).replace(QLatin1Char('\n'), QStringLiteral("<BR>"));
    // The search text shows line breaks as spaces.
    QString blanks = html;
    blanks.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QStringLiteral(" ")).replace(QLatin1Char('\n'), QStringLiteral(" "));
    // The name has its single quotes turned into spaces before escaping, and gains a leading
    // space.
    const QString name = QLatin1Char(' ') + HtmlText(QString(text).replace(QLatin1Char('\''), QLatin1Char(' ')));
    // The category page's first script holds buildcategory. The second only calls it and
    // parent.displaycategory.
    const QJsonArray results = evaluate({pageScripts.at(0), itemScripts.at(0)}, search);
    QCOMPARE(results.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const QJsonObject got = results.at(r).toObject();
        const QJsonArray product = got.value(QStringLiteral("product")).toArray();
        QCOMPARE(product.size(), 5);
        // The part number arrives escaped but without a leading space.
        QCOMPARE(product.at(1).toString(), html);
        QCOMPARE(product.at(2).toString(), name);
        QCOMPARE(product.at(3).toString(), QLatin1Char(' ') + breaks);
        QCOMPARE(product.at(4).toString(), QLatin1Char(' ') + breaks);
        // One dropdown comes from the set and one from the discount, both labelled with the text.
        QCOMPARE(got.value(QStringLiteral("dropdowns")).toArray(), (QJsonArray{html, html}));
        QCOMPARE(got.value(QStringLiteral("choices")).toArray().at(0).toString(), html);
        const QJsonArray entries = got.value(QStringLiteral("search")).toArray();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).toArray().at(1).toString(), QLatin1Char(' ') + html);
        // The search text is the details followed by the item text, both the same text here.
        QCOMPARE(entries.at(0).toArray().at(2).toString(), blanks + blanks);
    }
    // Only the category page passes a category record; its details show breaks as <BR>.
    QCOMPARE(results.at(0).toObject().value(QStringLiteral("category")).toArray().at(1).toString(), breaks);
}

void tst_categorypages::cancelBetweenItems()
{
    std::vector<int> codes;
    for (int i = 0; i < 4; ++i)
        codes.push_back(addItem(QStringLiteral("Item %1").arg(i + 1)));
    std::atomic<bool> cancel{false};
    // One item per page and two picture threads. The shared flag is set once two items are
    // reported done.
    const Output out = generate(1, 2, &cancel, 2, &cancel);
    QVERIFY(!*out.done);
    // Cancelling ends the run with the site-cancelled error number, not with success.
    QCOMPARE(out.done->error().number, kErrSiteCancelled);
    // The second item's page was written before the cancel, and the third item's was not.
    QVERIFY(QFile::exists(m_site + QStringLiteral("/itm%1.html").arg(code7(codes.at(1)))));
    QVERIFY(!QFile::exists(m_site + QStringLiteral("/itm%1.html").arg(code7(codes.at(2)))));
    // No progress is reported after the cancel.
    QCOMPARE(out.progress.back(), std::make_pair(2, 4));
}

void tst_categorypages::pageThatCannotBeWritten()
{
    addItem(QStringLiteral("Lamp"));
    // Removing the site folder leaves the generator nowhere to write its pages.
    QVERIFY(QDir(m_site).removeRecursively());
    const Output out = generate(10);
    QVERIFY(!*out.done);
    // The error description names the item in quotes.
    QVERIFY2(out.done->error().description.contains(QStringLiteral("\"Lamp\"")), qPrintable(out.done->error().description));
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_categorypages)
#include "tst_categorypages.moc"
