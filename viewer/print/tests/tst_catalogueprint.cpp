// The print dialog's documents without its window: the settings and company
// lines it reads, the rules of its options, a category across pages, a
// selection, a price list, the whole catalogue with its contents page, the
// items' pictures, each distinct one decoded once, names of megabytes
// printed clipped, a stop between items and within a long layout, the
// dialog's item list read a page at a time, and the connection a print
// reads through. Each document is written to PDF and
// read back with poppler's tools, or read from its recorded pages.

#include "catalogue-db/testsupport/Pictures.h"
#include "platform/printing/PageContent.h"
#include "platform/printing/PagePictures.h"
#include "platform/printing/PageSinks.h"
#include "platform/text/ShownText.h"
#include "viewer/print/CataloguePrint.h"
#include "viewer/print/PrintItemList.h"
#include "viewer/print/PrintPictures.h"
#include "viewer/print/PrintTexts.h"
#include "viewer/print/tests/PrintTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::viewer;
using kv::test::PrintCatalogue;

Q_DECLARE_METATYPE(kv::viewer::PrintOptionsState)

namespace {

const QString kCompany = QLatin1String(PrintCatalogue::kCompany);

PrintValues valuesAllowing(bool items, bool prices)
{
    PrintValues v;
    v.itemAllowWhole = items;
    v.priceAllowWhole = prices;
    return v;
}

} // namespace

class TestCataloguePrint : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
        QVERIFY(m_db);
        QVERIFY(m_cat.make(*m_db));
        m_temp = m_dir->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_temp));
    }
    void cleanup()
    {
        // Stored pictures are decoded from their bytes: a print leaves no file.
        QCOMPARE(QDir(m_temp).entryList(QDir::Files), QStringList());
        m_db.reset();
        m_dir.reset();
    }

    void getValues()
    {
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 1, 3, true, false);
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CategoryMaster SET printctitle = 0, printpallowwhole = -1 WHERE Code = ?"),
                              {tools}));
        auto read = GetValues(*m_db, tools);
        QVERIFY2(read, qPrintable(read.error().description));
        const PrintValues v = read.value();
        QCOMPARE(v.categoryName, QStringLiteral("Tools"));
        QCOMPARE(v.catalogCode, qint64(m_cat.catalogue));
        QCOMPARE(v.itemsPerPage, 3);
        QCOMPARE(v.itemContents, false);
        QCOMPARE(v.priceContents, true);
        QCOMPARE(v.itemAllowWhole, false);
        QCOMPARE(v.priceAllowWhole, true);
        QCOMPARE(v.catalogueName, QStringLiteral("Garden"));
        QCOMPARE(v.companyName, kCompany);
        QCOMPARE(v.addressLine, QStringLiteral("1 Long Road Springfield"));
        QCOMPARE(v.telephoneLine, QStringLiteral("Tel : 555-0100"));
        QCOMPARE(v.faxLine, QStringLiteral("Fax: 555-0101"));
        QCOMPARE(v.emailLine, QStringLiteral("Email: sales@acme.test"));
        QCOMPARE(v.internetLine, QStringLiteral("Internet: www.acme.test"));

        // A missing field leaves its caption alone; a stored count outside 1
        // to 5 prints 5.
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET telephone = NULL")));
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CategoryMaster SET printcitemsperpage = 7")));
        const PrintValues missing = GetValues(*m_db, tools).value();
        QCOMPARE(missing.telephoneLine, QStringLiteral("Tel : "));
        QCOMPARE(missing.itemsPerPage, 5);

        // A category that is not there: empty texts, no catalogue, five a page.
        const PrintValues none = GetValues(*m_db, tools + 100).value();
        QCOMPARE(none.catalogCode, qint64(0));
        QCOMPARE(none.categoryName, QString());
        QCOMPARE(none.companyName, QString());
        QCOMPARE(none.telephoneLine, QString());
        QCOMPARE(none.itemsPerPage, 5);
    }

    void optionRules_data()
    {
        QTest::addColumn<bool>("itemsAllowWhole");
        QTest::addColumn<bool>("pricesAllowWhole");
        QTest::addColumn<int>("scopeBefore");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("scopeAfter");
        QTest::addColumn<bool>("wholeEnabled");
        // Switching to a kind that forbids the whole catalogue moves the
        // choice to the category: a disabled option is never chosen.
        QTest::newRow("to price list, forbidden") << true << false << 0 << 1 << 1 << false;
        QTest::newRow("to item details, forbidden") << false << true << 0 << 0 << 1 << false;
        QTest::newRow("to price list, allowed") << false << true << 0 << 1 << 0 << true;
        QTest::newRow("forbidden, selection kept") << true << false << 2 << 1 << 2 << false;
        QTest::newRow("allowed again, category kept") << true << false << 1 << 0 << 1 << true;
    }
    void optionRules()
    {
        QFETCH(bool, itemsAllowWhole);
        QFETCH(bool, pricesAllowWhole);
        QFETCH(int, scopeBefore);
        QFETCH(int, mode);
        QFETCH(int, scopeAfter);
        QFETCH(bool, wholeEnabled);
        const PrintValues values = valuesAllowing(itemsAllowWhole, pricesAllowWhole);
        PrintOptionsState state = OptionsAtLoad(true, valuesAllowing(true, true));
        state = ChooseScope(state, PrintScope(scopeBefore));
        const PrintOptionsState after = ChooseMode(state, PrintMode(mode), values);
        QCOMPARE(int(after.scope), scopeAfter);
        QCOMPARE(int(after.mode), mode);
        QCOMPARE(after.wholeCatalogueEnabled, wholeEnabled);
        QVERIFY(after.wholeCatalogueEnabled || after.scope != PrintScope::WholeCatalogue);
        QCOMPARE(after.listEnabled, after.scope == PrintScope::SelectedItems);
    }

    void loadAndRefusal()
    {
        // At load: the category, item details, the list off; the whole
        // catalogue by the item pages' flag; without items only it is left.
        const PrintOptionsState loaded = OptionsAtLoad(true, valuesAllowing(false, true));
        QCOMPARE(loaded.scope, PrintScope::WholeCategory);
        QCOMPARE(loaded.mode, PrintMode::ItemDetails);
        QVERIFY(!loaded.wholeCatalogueEnabled && loaded.wholeCategoryEnabled && loaded.selectedItemsEnabled);
        QVERIFY(!loaded.listEnabled);
        const PrintOptionsState empty = OptionsAtLoad(false, valuesAllowing(false, false));
        QVERIFY(!empty.wholeCategoryEnabled && !empty.selectedItemsEnabled);

        const PrintValues values = valuesAllowing(true, false);
        QVERIFY(!WholeCatalogueRefused({PrintScope::WholeCatalogue, PrintMode::ItemDetails, {}}, values));
        QVERIFY(WholeCatalogueRefused({PrintScope::WholeCatalogue, PrintMode::PriceList, {}}, values));
        QVERIFY(!WholeCatalogueRefused({PrintScope::WholeCategory, PrintMode::PriceList, {}}, values));
    }

    void texts()
    {
        print::PageSetup page = test::letterPage(); // 12240 wide, inch margins
        QCOMPARE(PriceFormat(page), QStringLiteral("<6480|<1440|>1440"));
        QCOMPARE(ContentsFormat(page), QStringLiteral("<8640|<720"));
        page.marginLeft = 1000.5; // 12240 - 1440 - 1000.5 - 720 = 9079.5, to even
        QCOMPARE(ContentsFormat(page), QStringLiteral("<9080|<720"));
        QCOMPARE(PageNumberText(3), QStringLiteral(" 3"));
        QCOMPARE(PageNumberText(12), QStringLiteral(" 12"));
        QCOMPARE(TrimBlanks(QStringLiteral("     Rs 5.00 ")), QStringLiteral("Rs 5.00"));
        QCOMPARE(TrimBlanks(QStringLiteral("\tA-1     Rs 5.00")), QStringLiteral("\tA-1     Rs 5.00"));
        // The text boxes share what the page leaves after 6000 twips and 500 an item.
        QCOMPARE(ItemBoxHeight(15840, 2), (15840 - 6000 - 1000) / 2);
        QCOMPARE(ItemBoxHeight(15840, 5), int((15840 - 6000 - 2500) / 5));
        QCOMPARE(ItemBoxHeight(15841, 2), 4420); // 4420.5 to even
    }

    // A category over pages: each page has the header, at most the items per
    // page and its number at the right of the footer.
    void categoryOverPages_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("perPage");
        QTest::newRow("2 a page") << 2 << 5 << 2;
        QTest::newRow("stored 0 prints 5") << 0 << 6 << 5;
        QTest::newRow("stored 7 prints 5") << 7 << 6 << 5;
    }
    void categoryOverPages()
    {
        QFETCH(int, stored);
        QFETCH(int, items);
        QFETCH(int, perPage);
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), items, stored);
        const QString pdf = print(tools, {PrintScope::WholeCategory, PrintMode::ItemDetails, {}});
        const int pages = (items + perPage - 1) / perPage;
        QCOMPARE(test::PdfPageCount(pdf), pages);
        const QStringList texts = test::pageTexts(pdf);
        const auto words = test::PdfWords(pdf);
        QCOMPARE(texts.size(), pages);
        for (int p = 1; p <= pages; ++p) {
            const QString &text = texts[p - 1];
            QVERIFY2(text.contains(kCompany), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Garden - Tools")));
            QVERIFY(text.contains(QRegularExpression(QStringLiteral("Tel : 555-0100\\s+Fax: 555-0101"))));
            for (int n = 1; n <= items; ++n) {
                const bool here = (n - 1) / perPage == p - 1;
                QCOMPARE(text.contains(QRegularExpression(QStringLiteral("Tools Item %1\\b").arg(n))), here);
            }
            // The page number is the lowest word of the page, at its right.
            const auto onPage = test::wordsOfPage(words, p);
            QVERIFY(!onPage.empty());
            const auto lowest = std::max_element(onPage.begin(), onPage.end(), [](const auto &a, const auto &b) {
                return a.yMin < b.yMin;
            });
            QCOMPARE(lowest->text, QString::number(p));
            QVERIFY(lowest->xMin > 612 / 2);
        }
        // Each item block: its name, item number and price, details and text.
        QVERIFY(texts[0].contains(QRegularExpression(QStringLiteral("Tools-1\\s+Rs 1\\.50"))));
        QVERIFY(texts[0].contains(QStringLiteral("Details of Tools 1")));
        QVERIFY(texts[0].contains(QStringLiteral("Text of Tools 1")));
    }

    void selectedItems()
    {
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 4);
        PrintItemList list;
        QVERIFY(list.load(*m_db, tools));
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(list.index(1).data().toString(), QStringLiteral("Tools Item 2"));
        QCOMPARE(list.index(3).data(PrintItemList::kCodeRole).toLongLong(), list.codeAt(3));

        // Nothing selected: the header alone.
        const QString none = print(tools, {PrintScope::SelectedItems, PrintMode::ItemDetails, {}});
        QCOMPARE(test::PdfPageCount(none), 1);
        const QString header = test::PdfText(none);
        QVERIFY(header.contains(kCompany));
        QVERIFY(header.contains(QStringLiteral("Garden - Tools")));
        QVERIFY(!header.contains(QStringLiteral("Item")));

        // Two of four: only those, both on the first page.
        const QString two = print(tools, {PrintScope::SelectedItems, PrintMode::ItemDetails, {list.codeAt(1), list.codeAt(3)}});
        QCOMPARE(test::PdfPageCount(two), 1);
        const QString text = test::PdfText(two);
        QVERIFY(text.contains(QStringLiteral("Tools Item 2")));
        QVERIFY(text.contains(QStringLiteral("Tools Item 4")));
        QVERIFY(!text.contains(QStringLiteral("Tools Item 1")));
        QVERIFY(!text.contains(QStringLiteral("Tools Item 3")));
    }

    // The dialog's list of a long category reads its codes at once and its
    // names a page at a time, as rows are shown, keeping a few pages; the
    // codes are in the print's order. A row deleted since shows no name; a
    // page that cannot be read shows none, reads nothing more and is told
    // once.
    void itemListIsReadAsShown()
    {
        constexpr int kItems = 5000;
        const int longList = m_cat.category(*m_db, QStringLiteral("Long"), 0);
        QVERIFY(longList);
        QVERIFY(m_db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                             "INSERT INTO ItemMaster (CategoryCode, ItemName) SELECT ?, 'Long Item ' || i FROM n"),
                              {kItems, longList}));
        QList<Error> failures;
        PrintItemList list;
        QVERIFY(list.load(*m_db, longList, [&](const Error &error) { failures << error; }));
        QCOMPARE(list.rowCount(), kItems);
        QCOMPARE(list.pagesRead(), 0);
        for (int row = 1; row < kItems; ++row)
            QVERIFY(list.codeAt(row) > list.codeAt(row - 1));

        QCOMPARE(list.index(kItems - 1).data().toString(), QStringLiteral("Long Item %1").arg(kItems));
        QCOMPARE(list.index(kItems - 2).data().toString(), QStringLiteral("Long Item %1").arg(kItems - 1));
        QCOMPARE(list.pagesRead(), 1);
        for (int row = 0; row < kItems; ++row)
            QCOMPARE(list.index(row).data().toString(), QStringLiteral("Long Item %1").arg(row + 1));
        const int pages = (kItems + PrintItemList::kPageRows - 1) / PrintItemList::kPageRows;
        QCOMPARE(list.pagesRead(), pages + 1); // the last page was read again, after the rest pushed it out
        QVERIFY(pages > PrintItemList::kKeptPages);

        QVERIFY(m_db->execute(QStringLiteral("DELETE FROM ItemMaster WHERE Code = ?"), {list.codeAt(5)}));
        PrintItemList again;
        QVERIFY(again.load(*m_db, longList, [&](const Error &error) { failures << error; }));
        QVERIFY(m_db->execute(QStringLiteral("DELETE FROM ItemMaster WHERE Code = ?"), {again.codeAt(7)}));
        QCOMPARE(again.index(6).data().toString(), QStringLiteral("Long Item 8"));
        QCOMPARE(again.index(7).data().toString(), QString());
        QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE ItemMaster RENAME TO ItemsAway")));
        QCOMPARE(again.index(kItems - 2).data(), QVariant());
        QCOMPARE(again.index(kItems - 600).data(), QVariant());
        QVERIFY(again.hasFailed());
        QCOMPARE(again.index(8).data().toString(), QStringLiteral("Long Item 10")); // a page read before
        QVERIFY(failures.isEmpty()); // told from the event loop
        QTRY_COMPARE(failures.size(), 1);
        QVERIFY2(failures[0].description.contains(QStringLiteral("ItemMaster")), qPrintable(failures[0].description));
        QCoreApplication::processEvents();
        QCOMPARE(failures.size(), 1);
        QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE ItemsAway RENAME TO ItemMaster")));
    }

    void priceList()
    {
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 3, 2);
        const QString pdf = print(tools, {PrintScope::WholeCategory, PrintMode::PriceList, {}});
        const QStringList pages = test::pageTexts(pdf);
        QCOMPARE(pages.size(), 2);
        for (const QString &page : pages) {
            QVERIFY(page.contains(QStringLiteral("Price List")));
            QVERIFY(page.contains(QRegularExpression(QStringLiteral("Item Name\\s+Item No\\.\\s+Price"))));
            QVERIFY(page.contains(kCompany));
        }
        QVERIFY(pages[0].contains(QRegularExpression(QStringLiteral("Tools Item 1\\s+Tools-1\\s+Rs 1\\.50"))));
        QVERIFY(pages[0].contains(QRegularExpression(QStringLiteral("Tools Item 2\\s+Tools-2\\s+Rs 2\\.50"))));
        QVERIFY(pages[1].contains(QRegularExpression(QStringLiteral("Tools Item 3\\s+Tools-3\\s+Rs 3\\.50"))));
        QVERIFY(!pages[0].contains(QStringLiteral("Details of")));
    }

    // Three categories as a price list, two a page: A over pages 1 and 2, B
    // (no items: its header alone) on 3, C on 4, the contents page last.
    void wholeCatalogue_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("contents");
        QTest::newRow("price list with contents") << 1 << true;
        QTest::newRow("item pages with contents") << 0 << true;
        QTest::newRow("price list without contents") << 1 << false;
    }
    void wholeCatalogue()
    {
        QFETCH(int, mode);
        QFETCH(bool, contents);
        const int a = m_cat.category(*m_db, QStringLiteral("Alpha"), 3, 2, contents);
        m_cat.category(*m_db, QStringLiteral("Beta"), 0, 2, contents);
        m_cat.category(*m_db, QStringLiteral("Gamma"), 1, 2, contents);

        const QString pdf = print(a, {PrintScope::WholeCatalogue, PrintMode(mode), {}});
        const QStringList pages = test::pageTexts(pdf);
        QCOMPARE(pages.size(), contents ? 5 : 4);
        QVERIFY(pages[0].contains(QStringLiteral("Garden - Alpha")));
        QVERIFY(pages[1].contains(QStringLiteral("Garden - Alpha")));
        QVERIFY(pages[1].contains(QStringLiteral("Alpha Item 3")));
        QVERIFY(pages[2].contains(QStringLiteral("Garden - Beta")));
        QVERIFY(!pages[2].contains(QStringLiteral("Item ")) || mode == 1);
        QVERIFY(pages[3].contains(QStringLiteral("Garden - Gamma")));
        QVERIFY(pages[3].contains(QStringLiteral("Gamma Item 1")));
        if (!contents)
            return;
        const QString &last = pages[4];
        QVERIFY(last.contains(kCompany));
        QVERIFY(!last.contains(QStringLiteral("Garden - ")));
        QVERIFY(!last.contains(QStringLiteral("Price List")));
        QVERIFY(last.contains(QRegularExpression(QStringLiteral("Category\\s+Page"))));
        const QStringList rows = {QStringLiteral("Alpha\\s+1\\b"), QStringLiteral("Beta\\s+3\\b"), QStringLiteral("Gamma\\s+4\\b")};
        qsizetype at = 0;
        for (const QString &row : rows) {
            const qsizetype found = last.indexOf(QRegularExpression(row), at);
            QVERIFY2(found >= at, qPrintable(row + QStringLiteral(" in ") + last));
            at = found;
        }
    }

    void catalogueWithoutCategoriesStartsNoDocument()
    {
        PrintValues values;
        values.catalogCode = 0; // the open category's row was not found
        print::RecordedDocument document(test::letterPage());
        {
            print::PrintEngine engine(document, test::letterPage());
            CataloguePrint printer(*m_db, engine, values, {PrintScope::WholeCatalogue, PrintMode::ItemDetails, {}},
                                   {QStringLiteral("Rs")});
            QVERIFY(printer.Print());
            QVERIFY(!engine.documentStarted());
        }
        QCOMPARE(document.pageCount(), 0);
    }

    void itemsPerPageOutsideTheRangePrintFive()
    {
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 6);
        PrintValues values = GetValues(*m_db, tools).value();
        values.itemsPerPage = 0; // never a division by nought
        const QString pdf = m_dir->filePath(QStringLiteral("zero.pdf"));
        const auto written = test::printToPdf(pdf, [&](print::PrintEngine &engine) {
            CataloguePrint printer(*m_db, engine, values, {PrintScope::WholeCategory, PrintMode::ItemDetails, {}},
                                   {QStringLiteral("Rs")});
            QVERIFY(printer.Print());
        });
        QVERIFY2(written, qPrintable(written.error().description));
        QCOMPARE(test::PdfPageCount(pdf), 2);
    }

    // The picture by the item's option: its stored bytes, the file it names,
    // or none; one that cannot be loaded prints none.
    void pictures_data()
    {
        QTest::addColumn<QVariant>("option");
        QTest::addColumn<QString>("source"); // "stored", "file", "missing", "garbage"
        QTest::addColumn<int>("pictures");
        QTest::newRow("stored") << QVariant(1) << QStringLiteral("stored") << 1;
        QTest::newRow("stored, not a picture") << QVariant(1) << QStringLiteral("garbage") << 0;
        QTest::newRow("file") << QVariant(0) << QStringLiteral("file") << 1;
        QTest::newRow("missing file") << QVariant(0) << QStringLiteral("missing") << 0;
        QTest::newRow("none") << QVariant(2) << QStringLiteral("stored") << 0;
        QTest::newRow("other option") << QVariant(5) << QStringLiteral("file") << 0;
        QTest::newRow("Null option") << QVariant() << QStringLiteral("file") << 0;
    }
    void pictures()
    {
        QFETCH(QVariant, option);
        QFETCH(QString, source);
        QFETCH(int, pictures);
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 1);
        const QString file = test::writePicture(m_dir->path(), {1600, 1200});
        const QByteArray bytes = source == QLatin1String("garbage") ? QByteArray("not a picture") : test::jpegOf({1600, 1200}, Qt::darkGreen);
        const QString path = source == QLatin1String("missing") ? m_dir->filePath(QStringLiteral("gone.jpg")) : file;
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = ?, Image = ?, imagefile = ?"),
                              {option.isNull() ? QVariant(QMetaType(QMetaType::Int)) : option, bytes, path}));
        const QString pdf = print(tools, {PrintScope::WholeCategory, PrintMode::ItemDetails, {}});
        QCOMPARE(test::PdfImageCount(pdf), pictures);
        QVERIFY(test::PdfText(pdf).contains(QStringLiteral("Tools Item 1")));
    }

    void picturesAreDecodedAtThePrintedSize()
    {
        const QSize box = PrintPixels(2000, 1320);
        QCOMPARE(box, QSize(417, 275)); // 300 a inch: 2000 / 1440 * 300 = 416.7
        const QString large = test::writePicture(m_dir->path(), {4000, 3000});
        const QImage printed = PrintPictureOfFile(large, box);
        QVERIFY(!printed.isNull());
        QVERIFY(printed.width() <= box.width() && printed.height() <= box.height());
        QVERIFY(printed.width() == box.width() || printed.height() == box.height());
        // A small picture is not enlarged.
        const QString small = test::writePicture(m_dir->path(), {100, 50});
        QCOMPARE(PrintPictureOfFile(small, box).size(), QSize(100, 50));
    }

    void stopsWhenTold()
    {
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 6);
        const PrintValues values = GetValues(*m_db, tools).value();
        std::vector<std::pair<int, int>> reports;
        const QString pdf = m_dir->filePath(QStringLiteral("stopped.pdf"));
        {
            print::PdfFileSink sink(pdf, test::letterPage());
            print::PrintEngine engine(sink, test::letterPage());
            // Stopped once the fourth report has been made, between items.
            engine.setStopCheck([&reports] { return reports.size() >= 4; });
            CataloguePrint printer(*m_db, engine, values, {PrintScope::WholeCategory, PrintMode::ItemDetails, {}},
                                   {QStringLiteral("Rs")},
                                   [&reports](int done, int total) { reports.emplace_back(done, total); });
            const auto printed = printer.Print();
            QVERIFY(!printed);
            QCOMPARE(printed.error().description, PrintCancelledText());
        }
        const std::vector<std::pair<int, int>> expected{{0, 6}, {1, 6}, {2, 6}, {3, 6}};
        QCOMPARE(reports, expected);
        // The document was never ended: no file.
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // Each distinct picture of a print is decoded once, stored pictures known
    // by their bytes and files by their path, the most recent within the
    // budget; one that cannot be decoded draws nothing.
    void pictureCache_data()
    {
        // A, B stored; C, D stored, small pictures in large stored bytes; G no
        // picture; F a file; M a missing file; 0 to 9 ten other stored
        // pictures
        QTest::addColumn<QString>("draws");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("decodes");
        QTest::addColumn<int>("kept"); // the most pictures kept at the end, by either cache
        const qint64 whole = PrintPictureCache::kDefaultBudget;
        // 600 kB holds one picture fitted into the box (367 x 275, 403 kB of
        // pixels), not two.
        const qint64 one = 600 * 1024;
        QTest::newRow("one picture") << QStringLiteral("AAAA") << whole << 1 << 1;
        QTest::newRow("two pictures in turn") << QStringLiteral("ABAB") << whole << 2 << 2;
        QTest::newRow("no picture, then one") << QStringLiteral("GGA") << whole << 2 << 2;
        QTest::newRow("files and stored") << QStringLiteral("FFAFA") << whole << 2 << 2;
        QTest::newRow("a missing file") << QStringLiteral("MMF") << whole << 2 << 2;
        QTest::newRow("in turn, room for one") << QStringLiteral("ABAB") << one << 4 << 1;
        QTest::newRow("in runs, room for one") << QStringLiteral("AABB") << one << 2 << 1;
        // The stored bytes a picture is known by are held too: two of 400 kB
        // do not fit in 600 kB, however small their pixels (the engine's
        // pictures, known by their pixels alone, keep both).
        QTest::newRow("large stored bytes in turn, room for one") << QStringLiteral("CDC") << one << 3 << 2;
        // A long print of ever new pictures keeps what the budget holds.
        QTest::newRow("ten distinct pictures, room for one") << QStringLiteral("0123456789") << one << 10 << 1;
        QTest::newRow("ten distinct pictures, room for all") << QStringLiteral("0123456789") << whole << 10 << 10;
    }
    void pictureCache()
    {
        QFETCH(QString, draws);
        QFETCH(qint64, budget);
        QFETCH(int, decodes);
        QFETCH(int, kept);
        const QSize box = PrintPixels(2000, 1320);
        const QByteArray a = test::jpegOf({1600, 1200}, Qt::darkGreen);
        const QByteArray b = test::jpegOf({1600, 1200}, Qt::darkRed);
        const QString file = test::writePicture(m_dir->path(), {1600, 1200});
        // A small picture followed by what its decoder never reads.
        const QByteArray c = test::jpegOf({16, 16}, Qt::blue) + QByteArray(400 * 1024, 'c');
        const QByteArray d = test::jpegOf({16, 16}, Qt::yellow) + QByteArray(400 * 1024, 'd');
        QHash<QChar, QByteArray> stored{{u'A', a}, {u'B', b}, {u'C', c}, {u'D', d}};
        for (int n = 0; n < 10; ++n)
            stored.insert(QChar(u'0' + n), test::jpegOf({800, 600}, QColor::fromHsv(n * 36, 200, 200)));
        PrintPictureCache cache(budget);
        // The print engine's pictures shared by their pixels, within the same budget.
        print::SharedPictures shared(budget);
        for (const QChar draw : draws) {
            QImage drawn;
            QImage expected;
            switch (draw.isDigit() ? u'A' : draw.unicode()) {
            case u'A':
            case u'B':
            case u'C':
            case u'D':
                drawn = cache.stored(stored.value(draw), box);
                expected = PrintPictureOfBytes(stored.value(draw), box);
                break;
            case u'G':
                drawn = cache.stored(QByteArray("not a picture"), box);
                break;
            case u'F':
                drawn = cache.file(file, box);
                expected = PrintPictureOfFile(file, box);
                break;
            default:
                drawn = cache.file(m_dir->filePath(QStringLiteral("gone.jpg")), box);
                break;
            }
            QCOMPARE(drawn.isNull(), expected.isNull());
            QCOMPARE(drawn, expected);
            static_cast<void>(shared.share(drawn));
        }
        QCOMPARE(cache.decodes(), decodes);
        QVERIFY2(cache.count() <= kept, qPrintable(QString::number(cache.count())));
        QVERIFY2(shared.count() <= kept, qPrintable(QString::number(shared.count())));
        QVERIFY(!PrintPictureOfBytes(a, box).isNull());
        QVERIFY(!PrintPictureOfBytes(c, box).isNull());
    }

    // A category whose items show some dozens of pictures in turn finds each
    // still decoded when it comes round again.
    void picturesInTurnAreDecodedOnce()
    {
        const QSize box = PrintPixels(2000, 1320);
        std::vector<QByteArray> pictures;
        for (int i = 0; i < 32; ++i)
            pictures.push_back(test::jpegOf({640, 480}, QColor::fromHsv(i * 11, 200, 200)));
        PrintPictureCache cache;
        for (int round = 0; round < 3; ++round) {
            for (const QByteArray &bytes : pictures)
                QVERIFY(!cache.stored(bytes, box).isNull());
        }
        QCOMPARE(cache.decodes(), 32);
    }

    // A name of ten megabytes prints as much of it as a window shows, in
    // item pages and in a price list; the document stays small.
    void hugeNamesPrintClipped_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("item pages") << int(PrintMode::ItemDetails);
        QTest::newRow("price list") << int(PrintMode::PriceList);
    }
    void hugeNamesPrintClipped()
    {
        QFETCH(int, mode);
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 1);
        const qsizetype huge = 10 * 1024 * 1024;
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET ItemName = ?, itemtext = ?"),
                              {QString(huge, u'Z'), QString(huge, u'Q')}));
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET catalogname = ?"), {QString(huge, u'K')}));
        const PrintValues values = GetValues(*m_db, tools).value();
        QCOMPARE(values.catalogueName.size(), text::kShownLineLength);
        print::RecordedDocument document(test::letterPage());
        {
            print::PrintEngine engine(document, test::letterPage());
            CataloguePrint printer(*m_db, engine, values, {PrintScope::WholeCategory, PrintMode(mode), {}},
                                   {QStringLiteral("Rs")});
            const auto printed = printer.Print();
            QVERIFY2(printed, qPrintable(printed.error().description));
        }
        qsizetype names = 0;
        qsizetype catalogues = 0;
        qsizetype texts = 0;
        qsizetype all = 0;
        for (int p = 0; p < document.pageCount(); ++p) {
            for (const auto &placed : document.page(p).placedTexts()) {
                names += placed.text.count(u'Z');
                catalogues += placed.text.count(u'K');
                texts += placed.text.count(u'Q');
                all += placed.text.size();
            }
        }
        QCOMPARE(names, text::kShownLineLength);
        QCOMPARE(catalogues, text::kShownLineLength);
        // The item's text only as far as its box holds it (none in a price
        // list). No other text of the print holds these letters.
        QVERIFY(texts < (mode == int(PrintMode::ItemDetails) ? 20000 : 1));
        QVERIFY(all < 4 * text::kShownLineLength + 20000);
    }

    // Cancel within the layout of one long text: the engine's stop check,
    // asked between its lines, ends the print with the cancelled error
    // before the item is done, and no file is written.
    void stopsWithinALongLayout()
    {
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 2);
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET ItemName = ?"),
                              {QString(10 * 1024 * 1024, u'N')}));
        const PrintValues values = GetValues(*m_db, tools).value();
        std::vector<std::pair<int, int>> reports;
        int asked = 0;
        const QString pdf = m_dir->filePath(QStringLiteral("stopped.pdf"));
        {
            print::PdfFileSink sink(pdf, test::letterPage());
            print::PrintEngine engine(sink, test::letterPage());
            // The header takes a line for each of its six texts; the item's
            // name, bold across the page, far more than thirty.
            engine.setStopCheck([&asked] { return ++asked >= 30; });
            CataloguePrint printer(*m_db, engine, values, {PrintScope::WholeCategory, PrintMode::ItemDetails, {}},
                                   {QStringLiteral("Rs")},
                                   [&reports](int done, int total) { reports.emplace_back(done, total); });
            const auto printed = printer.Print();
            QVERIFY(!printed);
            QCOMPARE(printed.error().description, PrintCancelledText());
            QVERIFY(engine.stopped());
        }
        QCOMPARE(asked, 30);
        const std::vector<std::pair<int, int>> expected{{0, 2}};
        QCOMPARE(reports, expected);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // A file the viewer shares gets a connection of the print's own; one it
    // holds exclusively is read through the viewer's.
    void connection()
    {
        const int tools = m_cat.category(*m_db, QStringLiteral("Tools"), 2);
        const QString path = m_db->path();
        {
            PrintConnection shared(*m_db, true);
            QVERIFY(!shared.sharesMainConnection());
            auto opened = shared.open();
            QVERIFY2(opened, qPrintable(opened.error().description));
            QVERIFY(opened.value() != m_db.get());
            QVERIFY(opened.value()->isReadOnly());
            PrintItemList list;
            QVERIFY(list.load(*opened.value(), tools));
            QCOMPARE(list.rowCount(), 2);
        }
        m_db.reset();
        auto exclusive = test::openKeyed(path, true);
        QVERIFY(exclusive);
        PrintConnection held(*exclusive, true);
        QVERIFY(held.sharesMainConnection());
        auto opened = held.open();
        QVERIFY(opened);
        QCOMPARE(opened.value(), exclusive.get());
        m_db = std::move(exclusive);
        // A print through it on a worker thread reads the category.
        const PrintValues values = GetValues(*m_db, tools).value();
        print::RecordedDocument document(test::letterPage());
        Result<void> printed = Error{};
        std::thread worker([&] {
            print::PrintEngine engine(document, test::letterPage());
            CataloguePrint printer(*opened.value(), engine, values, {PrintScope::WholeCategory, PrintMode::PriceList, {}},
                                   {QStringLiteral("Rs")});
            printed = printer.Print();
        });
        worker.join();
        QVERIFY2(printed, qPrintable(printed.error().description));
        const QString pdf = m_dir->filePath(QStringLiteral("held.pdf"));
        QVERIFY(test::recordedToPdf(document, pdf));
        QVERIFY(test::PdfText(pdf).contains(QStringLiteral("Tools Item 2")));
    }

private:
    // The open category `category` printed as chosen, into a PDF file.
    QString print(int category, const PrintChoice &choice)
    {
        const QString pdf = m_dir->filePath(QStringLiteral("print%1.pdf").arg(++m_prints));
        auto values = GetValues(*m_db, category);
        if (!values)
            qFatal("%s", qPrintable(values.error().description));
        Result<void> printed = Error{};
        const auto written = test::printToPdf(pdf, [&](print::PrintEngine &engine) {
            CataloguePrint printer(*m_db, engine, values.value(), choice, {QStringLiteral("Rs")});
            printed = printer.Print();
        });
        if (!printed)
            qWarning("print failed: %s", qPrintable(printed.error().description));
        if (!written)
            qWarning("PDF not written: %s", qPrintable(written.error().description));
        return pdf;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    PrintCatalogue m_cat;
    QString m_temp;
    int m_prints = 0;
};

QTEST_MAIN(TestCataloguePrint)
#include "tst_catalogueprint.moc"
