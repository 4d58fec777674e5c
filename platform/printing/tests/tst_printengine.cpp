// The engine's layout read back from the PDF files it writes (pdftotext's
// words and their boxes, pdfinfo's pages, pdfimages' pictures) and from the
// pages it lays out: lengths, paragraphs and their alignment, page breaks
// with footers, tables from texts and from settings, a started table's
// repeated headers, continued tables, rows breaking across pages, pictures
// and text boxes; long texts broken into lines as Qt breaks them whole,
// bounded, and a layout stopped between its lines.

#include "platform/printing/PageContent.h"
#include "platform/printing/PageSinks.h"
#include "platform/printing/PrintEngine.h"
#include "platform/printing/TextLines.h"
#include "platform/printing/tests/EngineDocuments.h"
#include "platform/text/ShownText.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <cmath>
#include <memory>

using namespace kv::print;
using namespace Qt::StringLiterals;
using kv::test::findWord;
using kv::test::letterPage;
using kv::test::PdfWord;
using kv::test::points;

namespace {

// Keeps every page as laid out, pictures untouched.
class KeepingSink : public PageSink
{
public:
    void addPage(std::unique_ptr<PageContent> page) override { pages.push_back(std::move(page)); }
    void finish() override { finished = true; }
    std::vector<std::unique_ptr<PageContent>> pages;
    bool finished = false;
};

const double kLeft = points(kTwipsPerInch);                  // the left margin
const double kRight = points(7.5 * kTwipsPerInch);           // the right margin
const double kBottom = points(10 * kTwipsPerInch);           // the bottom margin
const double kCentre = points(4.25 * kTwipsPerInch);         // between the margins
constexpr double kClose = 0.5;                               // points

// `length` characters of words separated by blanks, their lengths from
// `shortest` to `longest`, the same text on every run.
QString words(qsizetype length, int shortest, int longest)
{
    QString text;
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    while (text.size() < length) {
        const int letters = shortest + int(next() % quint32(longest - shortest + 1));
        for (int i = 0; i < letters; ++i)
            text += QChar(u'a' + char16_t(next() % 26));
        text += next() % 7 == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
    }
    return text.left(length);
}

// The lines Qt's layout makes of a whole line of text wrapped to `width`,
// without their trailing blanks.
std::vector<TextLine> wholeLayout(const QString &text, const QFont &font, double width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    std::vector<TextLine> lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        int end = line.textStart() + line.textLength();
        while (end > line.textStart() && text.at(end - 1).isSpace())
            --end;
        lines.push_back({text.mid(line.textStart(), end - line.textStart()),
                         line.cursorToX(end) - line.cursorToX(line.textStart())});
    }
    return lines;
}

qsizetype lettersPlaced(const KeepingSink &sink, QChar letter)
{
    qsizetype count = 0;
    for (const auto &page : sink.pages) {
        for (const auto &placed : page->placedTexts())
            count += placed.text.count(letter);
    }
    return count;
}

int countOf(const std::vector<PdfWord> &words, const QString &text)
{
    int count = 0;
    for (const PdfWord &word : words)
        count += word.text == text ? 1 : 0;
    return count;
}

} // namespace

class TestPrintEngine : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    // A fresh PDF path in the test's folder.
    QString pdfPath() { return m_dir.filePath(QStringLiteral("doc%1.pdf").arg(++m_files)); }

    // The words of the document `build` makes.
    std::vector<PdfWord> wordsOf(const kv::test::Build &build, int *pages = nullptr)
    {
        const QString path = pdfPath();
        const kv::Result<void> written = kv::test::documentToPdf(path, build);
        if (!written)
            qWarning("%s", qPrintable(written.error().description));
        if (pages)
            *pages = kv::test::PdfPageCount(path);
        return kv::test::PdfWords(path);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void twipsOfLength_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("twips");
        QTest::newRow("inches") << "7in" << true << 10080.0;
        QTest::newRow("fraction of an inch") << "0.75in" << true << 1080.0;
        QTest::newRow("blanks around") << " 3in " << true << 4320.0;
        QTest::newRow("capital unit") << "2IN" << true << 2880.0;
        QTest::newRow("bare twips") << "1440" << true << 1440.0;
        QTest::newRow("bare fraction") << "0.5" << true << 0.5;
        QTest::newRow("nothing") << "" << false << 0.0;
        QTest::newRow("unit alone") << "in" << false << 0.0;
        QTest::newRow("other unit") << "3cm" << false << 0.0;
        QTest::newRow("negative") << "-1in" << false << 0.0;
        QTest::newRow("word") << "wide" << false << 0.0;
    }

    void twipsOfLength()
    {
        QFETCH(QString, length);
        QFETCH(bool, valid);
        QFETCH(double, twips);
        const std::optional<double> result = TwipsOfLength(length);
        QCOMPARE(result.has_value(), valid);
        if (valid)
            QCOMPARE(*result, twips);
    }

    // Each paragraph on its own line below the one before, left ones at the
    // left margin, centred ones centred between the margins.
    void paragraphsKeepOrderAndAlignment()
    {
        struct Case {
            QString first;
            QString last;
            int code;
            bool centred;
        };
        const std::vector<Case> cases = {
            {QStringLiteral("Alpha"), QStringLiteral("first"), 0, false},
            {QStringLiteral("Beta"), QStringLiteral("second"), 1, true},
            {QStringLiteral("Gamma"), QStringLiteral("third"), 6, false},
            {QStringLiteral("Delta"), QStringLiteral("fourth"), 7, true},
            {QStringLiteral("Epsilon"), QStringLiteral("fifth"), 3, false},
        };
        const auto words = wordsOf([&](PrintEngine &engine) {
            for (const Case &c : cases) {
                engine.setTextAlign(c.code);
                engine.Paragraph(c.first + QStringLiteral(" is ") + c.last);
            }
        });
        QCOMPARE(int(words.size()), 3 * int(cases.size()));
        double above = 0;
        for (const Case &c : cases) {
            const PdfWord *first = findWord(words, c.first);
            const PdfWord *last = findWord(words, c.last);
            QVERIFY2(first && last, qPrintable(c.first));
            QCOMPARE(first->yMin, last->yMin);
            QVERIFY2(first->yMin > above, qPrintable(c.first));
            above = first->yMin;
            if (c.centred)
                QVERIFY2(std::abs((first->xMin + last->xMax) / 2 - kCentre) < kClose, qPrintable(c.first));
            else
                QVERIFY2(std::abs(first->xMin - kLeft) < kClose, qPrintable(c.first));
        }
    }

    // A long run of paragraphs fills page after page above the bottom
    // margin, each page with its number in the footer where the footer
    // text puts it.
    void longRunBreaksOntoNumberedPages_data()
    {
        QTest::addColumn<QString>("footer");
        QTest::addColumn<int>("part"); // 0 left, 1 centre, 2 right
        QTest::newRow("right") << "||%d" << 2;
        QTest::newRow("left") << "%d||" << 0;
        QTest::newRow("centre") << "|%d|" << 1;
    }

    void longRunBreaksOntoNumberedPages()
    {
        QFETCH(QString, footer);
        QFETCH(int, part);
        QStringList lines;
        for (int i = 1; i <= 130; ++i)
            lines << QStringLiteral("Line%1").arg(i, 3, 10, QLatin1Char('0'));
        int lastPage = 0;
        int pages = 0;
        const auto words = wordsOf(
            [&](PrintEngine &engine) {
                engine.setHeaderFooterFont(QStringLiteral("Arial"), 10);
                engine.setFooter(footer);
                for (const QString &line : lines)
                    engine.Paragraph(line);
                lastPage = engine.CurrentPage();
            },
            &pages);
        QVERIFY(pages >= 3);
        QCOMPARE(lastPage, pages);

        QStringList read;
        int pageBefore = 1;
        for (const PdfWord &word : words) {
            if (!word.text.startsWith(QLatin1String("Line")))
                continue;
            read << word.text;
            QVERIFY2(word.yMax <= kBottom + kClose, qPrintable(word.text));
            QVERIFY(word.page >= pageBefore);
            if (word.page > pageBefore) // the first line of a page is at its top margin
                QVERIFY2(word.yMin >= kLeft - kClose && word.yMin < kLeft + 20, qPrintable(word.text));
            pageBefore = word.page;
        }
        QCOMPARE(read, lines);

        for (int page = 1; page <= pages; ++page) {
            std::vector<const PdfWord *> numbers;
            for (const PdfWord &word : words) {
                if (word.page == page && !word.text.startsWith(QLatin1String("Line")))
                    numbers.push_back(&word);
            }
            QCOMPARE(int(numbers.size()), 1);
            const PdfWord &number = *numbers.front();
            QCOMPARE(number.text, QString::number(page));
            QVERIFY(number.yMin > kBottom);
            const double at = part == 0 ? number.xMin : part == 1 ? (number.xMin + number.xMax) / 2 : number.xMax;
            const double wanted = part == 0 ? kLeft : part == 1 ? kCentre : kRight;
            QVERIFY2(std::abs(at - wanted) < kClose, qPrintable(number.text));
        }
    }

    // A table from a format, a header and a body: cells in reading order,
    // rows below one another, each column's cells aligned on its side.
    void tableFromTexts()
    {
        const auto words = wordsOf([](PrintEngine &engine) {
            engine.AddTable(QStringLiteral("<2in|>1in|>1.5in;"), QStringLiteral("Name|Qty|Amount;"),
                            QStringLiteral("Apple|3|1.50;Pear|12|110.25;"));
            engine.Paragraph(QStringLiteral("After"));
        });
        QCOMPARE(kv::test::wordTexts(words),
                 QStringList({u"Name"_s, u"Qty"_s, u"Amount"_s, u"Apple"_s, u"3"_s, u"1.50"_s, u"Pear"_s, u"12"_s, u"110.25"_s, u"After"_s}));
        const auto at = [&](const char *text) { return findWord(words, QString::fromLatin1(text)); };
        QVERIFY(at("Name")->yMin < at("Apple")->yMin);
        QVERIFY(at("Apple")->yMin < at("Pear")->yMin);
        QVERIFY(at("Pear")->yMax < at("After")->yMin);
        QCOMPARE(at("Apple")->xMin, at("Name")->xMin);
        QCOMPARE(at("Pear")->xMin, at("Name")->xMin);
        QVERIFY(at("Name")->xMin > kLeft && at("Name")->xMin < kLeft + 10);
        QVERIFY(std::abs(at("3")->xMax - at("Qty")->xMax) < 0.01);
        QVERIFY(std::abs(at("12")->xMax - at("Qty")->xMax) < 0.01);
        QVERIFY(std::abs(at("1.50")->xMax - at("Amount")->xMax) < 0.01);
        QVERIFY(std::abs(at("110.25")->xMax - at("Amount")->xMax) < 0.01);
        const double thirdColumnEnd = kLeft + points(4.5 * kTwipsPerInch);
        QVERIFY(at("Amount")->xMax < thirdColumnEnd && at("Amount")->xMax > thirdColumnEnd - 10);
        const double secondColumnEnd = kLeft + points(3 * kTwipsPerInch);
        QVERIFY(at("Qty")->xMax < secondColumnEnd && at("Qty")->xMax > secondColumnEnd - 10);
    }

    // The first call's header heads a started table; rows added under
    // another header are rows of the same table, with no second header
    // amid them.
    void startedTableKeepsItsFirstHeader_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("blankRows");
        QTest::newRow("no lines: the blank rows' header heads the table") << 0 << 3;
        QTest::newRow("some lines, then blank rows under another header") << 2 << 3;
        QTest::newRow("one line, then blank rows under another header") << 1 << 15;
        QTest::newRow("lines only") << 5 << 0;
    }

    void startedTableKeepsItsFirstHeader()
    {
        QFETCH(int, lines);
        QFETCH(int, blankRows);
        const QString format = QStringLiteral("<0.3in|<0.75in|<2.5in|>0.95in;");
        // A row's height, the header's alike: a table of a header and a row.
        double rowHeight = 0;
        {
            KeepingSink sink;
            PrintEngine engine(sink, letterPage());
            engine.StartDoc();
            const double top = engine.CurrentY();
            engine.AddTable(format, QStringLiteral("No|Code|Description|Amount;"), QStringLiteral("1|IT1|Thing1|Rs 1.00;"));
            rowHeight = (engine.CurrentY() - top) / 2;
            engine.EndDoc();
        }
        KeepingSink sink;
        PrintEngine engine(sink, letterPage());
        engine.StartDoc();
        const double top = engine.CurrentY();
        engine.StartTable();
        for (int i = 1; i <= lines; ++i) {
            const QString row = QStringLiteral("%1|IT%1|Thing%1|Rs %1.00;").arg(i);
            if (i == 1)
                engine.AddTable(format, QStringLiteral("No|Code|Description|Amount;"), row);
            else
                engine.AddTable(format, QStringLiteral("No|Code|Description|Amount;"), row, {}, {}, QVariant());
        }
        for (int k = 0; k < blankRows; ++k)
            engine.AddTable(format, QStringLiteral("Sr.|Code|Description|Amount;"), QStringLiteral(" | | | ;"), {}, {},
                            QVariant());
        engine.setTableCell(tcFontBold, 0, 0, 0, 4, true);
        engine.EndTable();
        // The header, the lines and the blank rows: no other row.
        QVERIFY(rowHeight > 0);
        QVERIFY2(std::abs(engine.CurrentY() - top - (1 + lines + blankRows) * rowHeight) < 0.5,
                 qPrintable(QString::number((engine.CurrentY() - top) / rowHeight)));
        engine.EndDoc();

        QCOMPARE(int(sink.pages.size()), 1);
        QStringList expected;
        if (lines > 0)
            expected << u"No"_s << u"Code"_s << u"Description"_s << u"Amount"_s;
        else
            expected << u"Sr."_s << u"Code"_s << u"Description"_s << u"Amount"_s;
        for (int i = 1; i <= lines; ++i)
            expected << QString::number(i) << QStringLiteral("IT%1").arg(i) << QStringLiteral("Thing%1").arg(i)
                     << QStringLiteral("Rs %1.00").arg(i);

        const auto placed = sink.pages.front()->placedTexts();
        QStringList texts;
        for (const auto &text : placed) {
            if (!text.text.trimmed().isEmpty())
                texts << text.text;
        }
        QCOMPARE(texts, expected);
        // The header is bold; the rows are not.
        for (const auto &text : placed) {
            const bool head = QStringList({u"No"_s, u"Sr."_s, u"Code"_s, u"Description"_s, u"Amount"_s}).contains(text.text);
            QCOMPARE(text.font.bold, head);
        }
    }

    // A table made by settings alone: three columns of the given widths, six
    // rows and no header row, labels bold and right-aligned.
    void tableFromSettingsOnly()
    {
        const QStringList labels = {u"Subtotal:"_s, u"Other:"_s, u"Less:"_s, u"Taxes:"_s, u"Freight:"_s, u"Total:"_s};
        const auto totals = [&](PrintEngine &engine, int rows) {
            engine.StartTable();
            engine.setTable(tcCols, 3);
            engine.setTable(tcRows, rows);
            engine.setTableColumn(tcColWidth, 1, QStringLiteral("4.3in"));
            engine.setTableColumn(tcColWidth, 2, QStringLiteral("0.75in"));
            engine.setTableColumn(tcColWidth, 3, QStringLiteral("0.95in"));
            for (int r = 1; r <= rows; ++r) {
                engine.setTableCell(tcText, r, 2, labels.at(r - 1));
                engine.setTableCell(tcFontBold, r, 2, true);
                engine.setTableCell(tcAlign, r, 2, 8);
                engine.setTableCell(tcText, r, 3, QStringLiteral("Rs %1.00").arg(r * 11));
                engine.setTableCell(tcAlign, r, 3, 8);
            }
            engine.setTableCell(tcText, 1, 1, QStringLiteral("Paid by Card"));
            engine.setTableCell(tcFontBold, rows, 3, true);
            engine.EndTable();
        };

        // Six rows take six times the height of one: no header row is drawn.
        KeepingSink sink;
        PrintEngine engine(sink, letterPage());
        engine.StartDoc();
        const double top = engine.CurrentY();
        totals(engine, 1);
        const double oneRow = engine.CurrentY() - top;
        const double sixTop = engine.CurrentY();
        totals(engine, 6);
        QVERIFY(oneRow > 0);
        QCOMPARE(engine.CurrentY() - sixTop, 6 * oneRow);
        engine.EndDoc();
        const auto placed = sink.pages.front()->placedTexts();
        int boldTexts = 0;
        for (const auto &text : placed)
            boldTexts += text.font.bold ? 1 : 0;
        QCOMPARE(boldTexts, 1 + 1 + 6 + 1); // the one-row table's label and total, six labels, the last total

        const auto words = wordsOf([&](PrintEngine &e) { totals(e, 6); });
        for (int r = 1; r <= 6; ++r) {
            const PdfWord *label = findWord(words, labels.at(r - 1));
            const PdfWord *amount = findWord(words, QStringLiteral("%1.00").arg(r * 11));
            QVERIFY(label && amount);
            QCOMPARE(label->yMin, amount->yMin);
            const double labelEnd = kLeft + points(5.05 * kTwipsPerInch);
            const double amountEnd = kLeft + points(6 * kTwipsPerInch);
            QVERIFY2(label->xMax < labelEnd && label->xMax > labelEnd - 10, qPrintable(label->text));
            QVERIFY2(amount->xMax < amountEnd && amount->xMax > amountEnd - 10, qPrintable(amount->text));
        }
        QCOMPARE(kv::test::wordTexts(words).mid(0, 6),
                 QStringList({u"Paid"_s, u"by"_s, u"Card"_s, u"Subtotal:"_s, u"Rs"_s, u"11.00"_s}));
        QCOMPARE(int(words.size()), 3 + 6 * 3);
    }

    // An add-table call whose sixth argument is true continues the table
    // before it: the same columns, right below it, without its header.
    void continuedTableHasNoNewHeader_data()
    {
        QTest::addColumn<QVariant>("continuing");
        QTest::addColumn<int>("headers");
        QTest::newRow("true continues") << QVariant(true) << 1;
        QTest::newRow("false starts a table") << QVariant(false) << 2;
        QTest::newRow("empty starts a table") << QVariant() << 2;
    }

    void continuedTableHasNoNewHeader()
    {
        QFETCH(QVariant, continuing);
        QFETCH(int, headers);
        const QString format = QStringLiteral("<3in|>1440");
        const auto words = wordsOf([&](PrintEngine &engine) {
            engine.AddTable(format, QStringLiteral("Item Name|Price"), QStringLiteral(" "), QStringLiteral(" "),
                            QStringLiteral(" "));
            engine.AddTable(format, QStringLiteral("Item Name|Price"), QStringLiteral("Kettle|Rs 10.00"), {}, {},
                            continuing);
            engine.AddTable(format, QStringLiteral("Item Name|Price"), QStringLiteral("Toaster|Rs 7.50"), {}, {},
                            continuing);
        });
        QCOMPARE(countOf(words, QStringLiteral("Price")), 1 + 2 * (headers - 1));
        const PdfWord *kettle = findWord(words, QStringLiteral("Kettle"));
        const PdfWord *toaster = findWord(words, QStringLiteral("Toaster"));
        QVERIFY(kettle && toaster);
        QCOMPARE(kettle->xMin, toaster->xMin);
        const PdfWord *price = findWord(words, QStringLiteral("Price"));
        const PdfWord *head = findWord(words, QStringLiteral("Name"));
        if (headers == 1) {
            // Rows of one table follow at one pitch: header, the blank row, then the rows.
            const double pitch = toaster->yMin - kettle->yMin;
            QVERIFY(std::abs((kettle->yMin - head->yMin) - 2 * pitch) < kClose);
        }
        QVERIFY(std::abs(findWord(words, QStringLiteral("7.50"))->xMax - price->xMax) < 0.01);
    }

    // A table continued on a later page shows its header again there.
    void continuedTableOnANewPageRepeatsItsHeader()
    {
        int pages = 0;
        const auto words = wordsOf(
            [](PrintEngine &engine) {
                const QString format = QStringLiteral("<3in|>1440");
                engine.AddTable(format, QStringLiteral("Name|Price"), QStringLiteral("Kettle|10.00"));
                engine.NewPage();
                engine.AddTable(format, QStringLiteral("Name|Price"), QStringLiteral("Toaster|7.50"), {}, {}, true);
                engine.AddTable(format, QStringLiteral("Name|Price"), QStringLiteral("Iron|5.25"), {}, {}, true);
            },
            &pages);
        QCOMPARE(pages, 2);
        QCOMPARE(kv::test::wordTexts(words),
                 QStringList({u"Name"_s, u"Price"_s, u"Kettle"_s, u"10.00"_s, u"Name"_s, u"Price"_s, u"Toaster"_s,
                              u"7.50"_s, u"Iron"_s, u"5.25"_s}));
        QCOMPARE(findWord(words, QStringLiteral("Name"), 1)->page, 2);
    }

    // A table breaks between rows, its header heading every page it has
    // rows on, no row below the bottom margin: a table longer than a page,
    // and one that starts where one row fits and two do not, whose header
    // goes to the next page with its first row rather than stand alone at
    // the foot of the page.
    void tableRowsBreakAcrossPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("room"); // rows' room left above the bottom margin; 0: the table follows a heading
        QTest::newRow("longer than a page") << 90 << 0.0;
        QTest::newRow("starting where one row fits and two do not") << 4 << 1.5;
    }

    void tableRowsBreakAcrossPages()
    {
        QFETCH(int, rows);
        QFETCH(double, room);
        const QString format = QStringLiteral("<2in|>1in");
        QStringList body;
        for (int i = 1; i <= rows; ++i)
            body << QStringLiteral("R%1|%2").arg(i, 2, 10, QLatin1Char('0')).arg(i * 3);
        // A row's height, the header's alike: a table of a header and a row.
        double rowHeight = 0;
        {
            KeepingSink sink;
            PrintEngine engine(sink, letterPage());
            engine.StartDoc();
            const double top = engine.CurrentY();
            engine.AddTable(format, QStringLiteral("Head|Value"), QStringLiteral("R01|3"));
            rowHeight = (engine.CurrentY() - top) / 2;
            engine.EndDoc();
        }
        QVERIFY(rowHeight > 0);
        int pages = 0;
        const auto words = wordsOf(
            [&](PrintEngine &engine) {
                engine.Paragraph(QStringLiteral("Heading"));
                if (room > 0)
                    engine.setCurrentY(10 * kTwipsPerInch - room * rowHeight);
                engine.AddTable(format, QStringLiteral("Head|Value"), body.join(u';'));
            },
            &pages);
        QVERIFY(pages >= 2);
        QStringList read;
        std::vector<int> pagesWithRows;
        int page = 0;
        for (std::size_t w = 0; w < words.size(); ++w) {
            const PdfWord &word = words[w];
            QVERIFY2(word.yMax <= kBottom + kClose, qPrintable(word.text));
            if (word.page != page) {
                page = word.page;
                QVERIFY(word.text == QLatin1String("Head") || word.text == QLatin1String("Heading"));
            }
            // A header is followed on its page by a row.
            if (word.text == QLatin1String("Head")) {
                QVERIFY2(w + 2 < words.size() && words[w + 2].page == word.page
                             && words[w + 2].text.startsWith(u'R'),
                         qPrintable(QStringLiteral("the header alone on page %1").arg(word.page)));
            }
            if (word.text.startsWith(u'R')) {
                read << word.text;
                if (pagesWithRows.empty() || pagesWithRows.back() != word.page)
                    pagesWithRows.push_back(word.page);
            }
        }
        QCOMPARE(countOf(words, QStringLiteral("Head")), int(pagesWithRows.size()));
        if (room == 0)
            QCOMPARE(int(pagesWithRows.size()), pages);
        else
            QCOMPARE(pagesWithRows.front(), 2);
        QCOMPARE(read.size(), body.size());
        for (int i = 0; i < body.size(); ++i)
            QCOMPARE(read.at(i), body.at(i).section(u'|', 0, 0));
    }

    // A drawn picture is one picture in the file; a null one draws only
    // its box. A picture drawn many times, also as equal pictures decoded
    // anew for each box, is held once: the file is not that many times the
    // size of one drawing.
    void picturesInTheFile_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("fresh"); // each box its own equal picture
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("objects");
        QTest::newRow("thumbnail") << QSize(256, 192) << false << 1 << false << 1 << 1;
        QTest::newRow("thumbnail framed") << QSize(256, 192) << true << 1 << false << 1 << 1;
        QTest::newRow("null picture") << QSize() << true << 1 << false << 0 << 0;
        QTest::newRow("one picture fifty times") << QSize(256, 192) << false << 50 << false << 50 << 1;
        QTest::newRow("fifty equal decodes of one picture") << QSize(256, 192) << false << 50 << true << 50 << 1;
        QTest::newRow("a photograph fifty times, each made smaller") << QSize(1600, 1200) << true << 50 << false << 50 << 1;
    }

    void picturesInTheFile()
    {
        QFETCH(QSize, size);
        QFETCH(bool, frame);
        QFETCH(int, copies);
        QFETCH(bool, fresh);
        QFETCH(int, images);
        QFETCH(int, objects);
        // Noise, which compresses as little as a photograph's detail.
        const auto makePicture = [&size] {
            QImage picture;
            if (size.isValid()) {
                picture = QImage(size, QImage::Format_RGB32);
                quint32 state = 12345;
                for (int y = 0; y < size.height(); ++y) {
                    for (int x = 0; x < size.width(); ++x) {
                        state = state * 1664525u + 1013904223u;
                        picture.setPixel(x, y, state >> 8);
                    }
                }
            }
            return picture;
        };
        const QImage picture = makePicture();
        const auto draw = [&](int count) {
            const QString path = pdfPath();
            const bool written = kv::test::documentToPdf(path, [&](PrintEngine &engine) {
                engine.setFillColour(Qt::white);
                engine.Paragraph(QStringLiteral("Pictured"));
                for (int i = 0; i < count; ++i) {
                    if (i > 0 && i % 5 == 0)
                        engine.NewPage();
                    engine.DrawPicture(fresh ? makePicture() : picture, engine.CurrentX(),
                                       engine.CurrentY() + (i % 5) * 1440, 2000, 1320, 10, frame);
                }
            }).ok();
            return written ? path : QString();
        };
        const QString path = draw(copies);
        QVERIFY(!path.isEmpty());
        QCOMPARE(kv::test::PdfImageCount(path), images);
        QCOMPARE(kv::test::PdfImageObjectCount(path), objects);
        // The only text on any page (pages end in form feeds).
        QCOMPARE(kv::test::PdfText(path, false).remove(u'\f').trimmed(), QStringLiteral("Pictured"));
        if (copies > 1) {
            const QString once = draw(1);
            QVERIFY(!once.isEmpty());
            const qint64 onceBytes = QFileInfo(once).size();
            QVERIFY2(QFileInfo(path).size() < 2 * onceBytes,
                     qPrintable(QStringLiteral("%1 bytes against %2 for one").arg(QFileInfo(path).size()).arg(onceBytes)));
        }
    }

    // A picture keeps no more than 300 dots an inch of the box it is fitted
    // into, its shape kept; a smaller one keeps its own size.
    void pictureKeptAtPrintResolution_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSizeF>("box");
        QTest::newRow("photograph into an item's box") << QSize(3000, 2000) << QSizeF(2000, 1320);
        QTest::newRow("tall photograph") << QSize(1200, 4000) << QSizeF(2000, 1320);
        QTest::newRow("thumbnail") << QSize(256, 192) << QSizeF(2000, 1320);
    }

    void pictureKeptAtPrintResolution()
    {
        QFETCH(QSize, size);
        QFETCH(QSizeF, box);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        KeepingSink sink;
        PrintEngine engine(sink, letterPage());
        engine.StartDoc();
        engine.DrawPicture(picture, 1440, 1440, box.width(), box.height(), 10, true);
        engine.EndDoc();
        QCOMPARE(sink.pages.front()->pictureCount(), 1);
        const QSizeF fitted = QSizeF(size).scaled(box, Qt::KeepAspectRatio);
        const qint64 mostWide = std::min<qint64>(size.width(), qint64(std::ceil(fitted.width() / 1440 * 300)));
        const qint64 mostHigh = std::min<qint64>(size.height(), qint64(std::ceil(fitted.height() / 1440 * 300)));
        QVERIFY(sink.pages.front()->pictureBytes() <= mostWide * mostHigh * 4);
        QVERIFY(sink.pages.front()->pictureBytes() >= (mostWide - 1) * (mostHigh - 1) * 4);
    }

    // A text box wraps its text into its width and keeps only the lines its
    // height holds.
    void textBoxWrapsAndClips()
    {
        const QString text = QStringLiteral(
            "The kettle boils a litre of water in under three minutes and switches itself off when done, "
            "with a filter against scale and a window to read the level");
        const QRectF box(2000, 3000, 3000, 0);
        KeepingSink sink;
        PrintEngine engine(sink, letterPage());
        engine.StartDoc();
        engine.setFontSize(10);
        const QFont font = fontOf(FontKey{QStringLiteral("Arial"), 200, false});
        const QFontMetricsF metrics(font);
        const double height = 3 * metrics.lineSpacing() + metrics.lineSpacing() / 2;
        engine.TextBox(text, box.x(), box.y(), box.width(), height);
        engine.EndDoc();
        const auto placed = sink.pages.front()->placedTexts();
        QCOMPARE(int(placed.size()), 3);
        QString shown;
        for (const auto &line : placed) {
            QVERIFY(line.baseline.x() >= box.left());
            QVERIFY(line.baseline.y() < box.top() + height);
            QVERIFY(metrics.horizontalAdvance(line.text) <= box.width() + 1);
            shown += line.text + u' ';
        }
        QVERIFY(shown.size() < text.size());
        QVERIFY(text.startsWith(shown.trimmed()));
    }

    // A long line of text is wrapped a window of characters at a time; its
    // lines are the ones Qt's layout makes of the whole text.
    void longTextBreaksAsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::newRow("words") << words(20000, 1, 12) << 9360.0;
        QTest::newRow("words longer than a line") << words(20000, 1, 700) << 9360.0;
        QTest::newRow("one run") << QString(12000, u'W') << 9360.0;
        QTest::newRow("a narrow column") << words(12000, 1, 30) << 1500.0;
        QTest::newRow("pairs of surrogates") << QString::fromUtf8("\xf0\x9d\x90\x80").repeated(6000) << 9360.0;
    }
    void longTextBreaksAsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        const QFont font = fontOf(FontKey{QStringLiteral("Arial"), 200, false});
        const std::vector<TextLine> expected = wholeLayout(text, font, width);
        const std::vector<TextLine> lines = BreakLines(text, font, width);
        QVERIFY(expected.size() > 20);
        QCOMPARE(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i].text, expected[i].text);
            QVERIFY2(std::abs(lines[i].width - expected[i].width) < 0.01, qPrintable(QString::number(i)));
        }
    }

    // Of a text of megabytes only what a window would show is laid out: a
    // paragraph and a table cell print that much of it, a text box the lines
    // it holds. The bound is the one the windows take for a text of several
    // lines (platform/text/ShownText.h), not the engine's own name for it:
    // the print may not lay out more than a window shows.
    void hugeTextIsLaidOutToTheBound_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("blanks");
        QTest::newRow("paragraph, one run") << QStringLiteral("paragraph") << false;
        QTest::newRow("paragraph, words") << QStringLiteral("paragraph") << true;
        QTest::newRow("table cell") << QStringLiteral("cell") << false;
        QTest::newRow("text box") << QStringLiteral("box") << false;
    }
    void hugeTextIsLaidOutToTheBound()
    {
        QFETCH(QString, place);
        QFETCH(bool, blanks);
        QString text(10 * 1024 * 1024, u'W');
        if (blanks) {
            for (qsizetype i = 7; i < text.size(); i += 8)
                text[i] = u' ';
        }
        KeepingSink sink;
        PrintEngine engine(sink, letterPage());
        engine.StartDoc();
        engine.setFontSize(10);
        const double boxHeight = 2000;
        if (place == QLatin1String("paragraph"))
            engine.Paragraph(text);
        else if (place == QLatin1String("cell"))
            engine.AddTable(QStringLiteral("<5000|<1440"), QStringLiteral("Name|No.;"), text + QStringLiteral("|B-1;"));
        else
            engine.TextBox(text, 1440, 1440, 4000, boxHeight);
        engine.EndDoc();
        QVERIFY(sink.finished);
        const qsizetype letters = lettersPlaced(sink, u'W');
        if (place == QLatin1String("box")) {
            const QFontMetricsF metrics(fontOf(FontKey{QStringLiteral("Arial"), 200, false}));
            qsizetype lines = 0;
            for (const auto &placed : sink.pages.front()->placedTexts())
                lines += placed.text.contains(u'W') ? 1 : 0;
            QCOMPARE(lines, qsizetype(std::floor(boxHeight / metrics.lineSpacing())));
            QVERIFY(letters < 4000);
        } else {
            constexpr qsizetype shown = kv::text::kShownTextLength;
            static_assert(shown == 65535);
            const qsizetype laid = blanks ? shown - shown / 8 : shown;
            QCOMPARE(letters, laid);
        }
    }

    // The stop check is asked before every line: a long text stops where it
    // is, nothing more is laid out or asked, and the document is never
    // complete.
    void stopCheckEndsALayoutBetweenLines_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("paragraph") << QStringLiteral("paragraph");
        QTest::newRow("table cell") << QStringLiteral("cell");
        QTest::newRow("text box") << QStringLiteral("box");
    }
    void stopCheckEndsALayoutBetweenLines()
    {
        QFETCH(QString, place);
        const QString text = words(kMostLaidOut, 20, 400);
        KeepingSink sink;
        PrintEngine engine(sink, letterPage());
        int asked = 0;
        engine.setStopCheck([&asked] { return ++asked >= 5; });
        engine.StartDoc();
        if (place == QLatin1String("paragraph"))
            engine.Paragraph(text);
        else if (place == QLatin1String("cell"))
            engine.AddTable(QStringLiteral("<5000|<1440"), QString(), text + QStringLiteral("|B-1;"));
        else
            engine.TextBox(text, 1440, 1440, 4000, 8000);
        QVERIFY(engine.stopped());
        QCOMPARE(asked, 5);
        engine.Paragraph(QStringLiteral("After the stop"));
        engine.NewPage();
        engine.EndDoc();
        QCOMPARE(asked, 5);
        QVERIFY(!sink.finished);
        QVERIFY(sink.pages.empty());
    }
};

QTEST_MAIN(TestPrintEngine)
#include "tst_printengine.moc"
