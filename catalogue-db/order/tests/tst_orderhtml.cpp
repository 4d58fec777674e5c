#include "catalogue-db/order/OrderHtml.h"
#include "platform/FileErrors.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace kv;
using namespace kv::order;
using namespace Qt::StringLiterals;

namespace {

struct Cell {
    QString attributes;
    QString text;
};

QString attribute(const Cell &cell, const QString &name)
{
    const QRegularExpression re(name + u"\\s*=\\s*\"([^\"]*)\""_s);
    const auto m = re.match(cell.attributes);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A small tag scan: the cells that hold no table, in document order, with
// their attributes and the markup between their tags.
std::vector<Cell> innerCells(const QString &html)
{
    static const QRegularExpression tag(u"<(/?)(td|table)\\b([^>]*)>"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    struct Open {
        QString attributes;
        qsizetype contentStart;
        bool holdsTable;
    };
    std::vector<Open> open;
    std::vector<Cell> cells;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const bool isCell = m.captured(2).compare(u"td"_s, Qt::CaseInsensitive) == 0;
        if (!isCell) {
            if (!closing && !open.empty())
                open.back().holdsTable = true;
            continue;
        }
        if (!closing) {
            open.push_back({m.captured(3), m.capturedEnd(), false});
        } else if (!open.empty()) {
            const Open cell = open.back();
            open.pop_back();
            if (!cell.holdsTable)
                cells.push_back({cell.attributes, html.mid(cell.contentStart, m.capturedStart() - cell.contentStart)});
            else if (!open.empty())
                open.back().holdsTable = true;
        }
    }
    return cells;
}

// The file at `path` as it lies on the disk, a link not followed: its
// permission bits in octal, a space and its text.
QString onDisk(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return u"(missing)"_s;
    QFile file(path);
    if (!S_ISREG(info.st_mode) || !file.open(QIODevice::ReadOnly))
        return u"(not a file)"_s;
    return QString::number(info.st_mode & 07777, 8) + u' ' + QString::fromUtf8(file.readAll());
}

QStringList textsOf(const std::vector<Cell> &cells)
{
    QStringList out;
    for (const Cell &c : cells)
        out << c.text;
    return out;
}

// Every caption "L<i>", every entry box "F<i>", the amount of box i
// 100 + i: each text says where it came from.
OrderDocument namedInput()
{
    OrderDocument in;
    for (int i = 0; i < kFormCaptionCount; ++i)
        in.captions[std::size_t(i)] = u"L%1"_s.arg(i);
    for (int i = 0; i < kEntryFieldCount; ++i)
        in.entries[std::size_t(i)] = u"F%1"_s.arg(i);
    in.amounts = OrderAmounts{110, 111, 112, 113, 114, 115};
    in.shipVia = u"SV"_s;
    in.paymentMethod = u"PM"_s;
    return in;
}

OrderLine line(int no, const QString &description)
{
    OrderLine l;
    l.no = no;
    l.itemNo = u"P%1"_s.arg(no);
    l.description = description;
    l.unitPrice = 2;
    l.quantity = 1;
    l.amount = 2;
    return l;
}

const QStringList kHeadings{u"No."_s, u"Item No."_s, u"Description"_s, u"Price"_s, u"Quantity"_s, u"Amount"_s};

// The cells before the items table: the buyer grid and the spacer.
constexpr int kBuyerCells = 16;

} // namespace

// The order page: the templates' layout with every token replaced, the
// items table, the escaping of every inserted text, and its file.
class TestOrderHtml : public QObject
{
    Q_OBJECT

private slots:
    void everyTextInItsCell();
    void itemsTableRowsByPosition();
    void insertedTextsEscaped_data();
    void insertedTextsEscaped();
    void relabelledCaptionAndFixedHeadings();
    void replaceTokens_data();
    void replaceTokens();
    void orderFileIsPrivateAndReplaced();
    void orderFileOnlyInTheFolderGiven_data();
    void orderFileOnlyInTheFolderGiven();
    void aRefusedOrderKeepsTheEarlierOne_data();
    void aRefusedOrderKeepsTheEarlierOne();
    void aLinkAtTheOrdersNameIsReplaced();
};

void TestOrderHtml::everyTextInItsCell()
{
    const QString html = BuildOrderHtml(namedInput());
    QVERIFY(!html.contains(u"$$"_s));
    QVERIFY(html.contains(u"charset=utf-8"_s, Qt::CaseInsensitive));
    QVERIFY(!html.contains(u"windows-1252"_s, Qt::CaseInsensitive));

    const auto cells = innerCells(html);
    const QString nbsp = u"&nbsp;"_s;
    const QStringList expected = QStringList{
        // The buyer grid, row by row.
        u"L0"_s, u"L3"_s, u"L7"_s, u"F0"_s, u"F3"_s, u"SV"_s, u"L4"_s, u"L2"_s, u"F4"_s, u"F2"_s,
        u"L1"_s, u"L5"_s, u"F1"_s, u"F5"_s, u"L6"_s, u"F6"_s,
        // The spacer, the items table (headings only), the spacer.
        nbsp} + kHeadings + QStringList{nbsp,
        // The totals grid.
        u"L13"_s, u"PM"_s, u"L17"_s, u"110.00"_s, u"L14"_s, u"F7"_s, u"L18"_s, u"111.00"_s,
        u"L15"_s, u"F8"_s, u"L19"_s, u"112.00"_s, u"L16"_s, u"F9"_s, u"L20"_s, u"113.00"_s,
        nbsp, nbsp, u"L22"_s, u"115.00"_s, nbsp, nbsp, u"<b>L21</b>"_s, u"114.00"_s};
    QCOMPARE(textsOf(cells), expected);

    // The label cells, and only they, are of class alter0; the values that
    // span rows span the rows their neighbours fill.
    QStringList labels;
    QStringList spans;
    for (const Cell &c : cells) {
        if (attribute(c, u"class"_s) == u"alter0"_s)
            labels << c.text;
        if (!attribute(c, u"rowspan"_s).isEmpty())
            spans << c.text + u':' + attribute(c, u"rowspan"_s);
    }
    QCOMPARE(labels, (QStringList{u"L0"_s, u"L3"_s, u"L7"_s, u"L4"_s, u"L2"_s, u"L1"_s, u"L5"_s, u"L6"_s,
                                  u"L13"_s, u"L17"_s, u"L14"_s, u"L18"_s, u"L15"_s, u"L19"_s, u"L16"_s, u"L20"_s,
                                  u"L22"_s, u"<b>L21</b>"_s}));
    QCOMPARE(spans, (QStringList{u"F0:3"_s, u"F2:5"_s, u"F1:3"_s}));
    for (int i = 0; i < kBuyerCells; ++i)
        QCOMPARE(attribute(cells[std::size_t(i)], u"width"_s), u"33%"_s);
    for (std::size_t i = kBuyerCells + 8; i < cells.size(); ++i)
        QCOMPARE(attribute(cells[i], u"width"_s), u"25%"_s);
}

void TestOrderHtml::itemsTableRowsByPosition()
{
    OrderDocument in = namedInput();
    // Own numbers with gaps after removals.
    in.lines = {line(1, u"Lamp"_s), line(3, u"Shirt"_s), line(4, u"Cap"_s)};
    const QString table = OrderItemsTable(in.lines);
    QVERIFY(!table.contains(u'\n'));
    QVERIFY(BuildOrderHtml(in).contains(table));

    const auto cells = innerCells(table);
    QCOMPARE(cells.size(), std::size_t(6 * 4));
    const QStringList widths{u"10%"_s, u"15%"_s, u"30%"_s, u"15%"_s, u"15%"_s, u"15%"_s};
    for (int col = 0; col < 6; ++col) {
        QCOMPARE(cells[std::size_t(col)].text, kHeadings[col]);
        QCOMPARE(attribute(cells[std::size_t(col)], u"class"_s), u"heading"_s);
        QCOMPARE(attribute(cells[std::size_t(col)], u"width"_s), widths[col]);
    }
    const QStringList classes{u"alter1"_s, u"alter0"_s, u"alter1"_s};
    for (int row = 0; row < 3; ++row) {
        QStringList rowTexts;
        for (int col = 0; col < 6; ++col) {
            const Cell &c = cells[std::size_t(6 * (row + 1) + col)];
            QCOMPARE(attribute(c, u"class"_s), classes[row]);
            rowTexts << c.text;
        }
        const OrderLine &l = in.lines[std::size_t(row)];
        QCOMPARE(rowTexts, (QStringList{QString::number(row + 1), l.itemNo, l.description, u"2.00"_s, u"1.00"_s,
                                        u"2.00"_s}));
    }
}

void TestOrderHtml::insertedTextsEscaped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two lines") << u"12 Main St\nSpringfield"_s << u"12 Main St<br>Springfield"_s;
    QTest::newRow("CR LF and a lone CR") << u"a\r\nb\rc"_s << u"a<br>b<br>c"_s;
    QTest::newRow("markup") << u"<b>Tom & \"Jerry\" 'x'</b>"_s
                            << u"&lt;b&gt;Tom &amp; &quot;Jerry&quot; &#39;x&#39;&lt;/b&gt;"_s;
    QTest::newRow("a token typed stays as typed") << u"$$TOTAL$$ $$shiptoval$$"_s << u"$$TOTAL$$ $$shiptoval$$"_s;
    QTest::newRow("not ASCII") << u"Zürich €"_s << u"Zürich €"_s;
}

void TestOrderHtml::insertedTextsEscaped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    OrderDocument in = namedInput();
    in.entries[0] = typed;             // Ship To
    in.captions[21] = typed;          // the total's caption
    in.paymentMethod = typed;
    in.lines = {line(1, typed)};
    const auto cells = innerCells(BuildOrderHtml(in));
    const QStringList texts = textsOf(cells);
    QCOMPARE(texts[3], shown);                   // below the Ship To caption
    QCOMPARE(texts[kBuyerCells + 1 + 6 + 2], shown); // the line's description
    QVERIFY(texts.contains(u"<b>"_s + shown + u"</b>"_s));
    QCOMPARE(texts[texts.indexOf(u"L13"_s) + 1], shown);
}

void TestOrderHtml::relabelledCaptionAndFixedHeadings()
{
    OrderDocument in = namedInput();
    in.captions[1] = u"Bill To"_s;
    in.captions[8] = u"Part"_s; // the column captions do not reach the page
    in.lines = {line(1, u"Lamp"_s)};
    const auto cells = innerCells(BuildOrderHtml(in));
    QCOMPARE(cells[10].text, u"Bill To"_s);
    QCOMPARE(attribute(cells[10], u"class"_s), u"alter0"_s);
    QCOMPARE(textsOf(cells).mid(kBuyerCells + 1, 6), kHeadings);
}

void TestOrderHtml::replaceTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every occurrence") << u"a$$X$$b$$X$$"_s << u"a1b1"_s;
    QTest::newRow("letter case ignored") << u"$$x$$ $$Yy$$"_s << u"1 $$Y$$"_s;
    QTest::newRow("an inserted value is not scanned again") << u"$$YY$$"_s << u"$$Y$$"_s;
    QTest::newRow("an unknown token stays") << u"$$Z$$"_s << u"$$Z$$"_s;
    QTest::newRow("a stray dollar before a token") << u"$$$X$$"_s << u"$1"_s;
    QTest::newRow("adjacent tokens") << u"$$X$$$$X$$"_s << u"11"_s;
    QTest::newRow("unclosed") << u"$$X"_s << u"$$X"_s;
    QTest::newRow("longer name that starts alike") << u"$$XVAL$$"_s << u"v"_s;
}

void TestOrderHtml::replaceTokens()
{
    QFETCH(QString, text);
    const QHash<QString, QString> values{{u"X"_s, u"1"_s}, {u"YY"_s, u"$$Y$$"_s}, {u"Y"_s, u"no"_s},
                                         {u"XVAL"_s, u"v"_s}};
    QTEST(ReplaceTokens(text, values), "expected");
}

void TestOrderHtml::orderFileIsPrivateAndReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = BuildOrderHtml(namedInput());
    OrderDocument second = namedInput();
    second.entries[0] = u"Zürich €"_s;
    const QString secondHtml = BuildOrderHtml(second);

    for (const QString &html : {first, secondHtml}) {
        const auto written = WriteOrderFile(dir.path(), html);
        QVERIFY2(written, qPrintable(written.error().description));
        QCOMPARE(written.value(), QDir(dir.path()).filePath(u"Order.html"_s));
        QCOMPARE(onDisk(written.value()), u"600 "_s + html);
        // Nothing else is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Order.html"_s});
    }

    QVERIFY(RemoveOrderFile(dir.path()));
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(u"Order.html"_s)));
    QVERIFY(RemoveOrderFile(dir.path())); // nothing to remove
}

void TestOrderHtml::orderFileOnlyInTheFolderGiven_data()
{
    QTest::addColumn<QString>("folder"); // "<dir>/" stands for the test's folder
    QTest::newRow("a missing folder") << u"<dir>/gone"_s;
    // What a private folder that could not be made once handed on: the
    // card data must not land in the working folder.
    QTest::newRow("no folder") << QString();
    QTest::newRow("a relative folder") << u"orders"_s;
}

void TestOrderHtml::orderFileOnlyInTheFolderGiven()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(working); });
    QVERIFY(QDir().mkpath(u"orders"_s));

    const auto written = WriteOrderFile(folder.replace(u"<dir>"_s, dir.path()), u"<html></html>"_s);
    QVERIFY(!written);
    QVERIFY(written.error().number != 0);
    QVERIFY(!written.error().description.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(dir.filePath(u"orders"_s)).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestOrderHtml::aRefusedOrderKeepsTheEarlierOne_data()
{
    QTest::addColumn<int>("step");   // the writer's step refused (platform/WriteCalls.h); -1: the disk refuses
    QTest::addColumn<int>("cause");  // its errno
    using platform::writecalls::Step;
    QTest::newRow("a full disk as the file is made") << int(Step::Open) << ENOSPC;
    QTest::newRow("a failing disk as it is written") << int(Step::Write) << EIO;
    QTest::newRow("a file-size limit the page crosses") << -1 << EFBIG;
}

// An order the disk refuses is said, naming the order file and the cause;
// the earlier order stays as it was, still private, and nothing else is left
// in the folder (the card data least of all).
void TestOrderHtml::aRefusedOrderKeepsTheEarlierOne()
{
    QFETCH(int, step);
    QFETCH(int, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString earlier = BuildOrderHtml(namedInput());
    const auto first = WriteOrderFile(dir.path(), earlier);
    QVERIFY2(first, qPrintable(first.error().description));
    OrderDocument next = namedInput();
    next.entries[0] = u"4111 1111 1111 1111"_s;
    const QString nextHtml = BuildOrderHtml(next);
    const QString target = QDir(dir.path()).filePath(u"Order.html"_s);

    QString said;
    if (step < 0) {
        // Room for the earlier page, not for one more byte.
        const auto run = test::runWithFileSizeLimit(earlier.toUtf8().size(), [&](QString &report) {
            const auto written = WriteOrderFile(dir.path(), nextHtml + QString(4096, u' '));
            report = written ? u"written"_s : written.error().description;
            return 0;
        });
        QVERIFY2(run.exited, qPrintable(run.report));
        said = run.report;
    } else {
        platform::writecalls::setHook([step, cause](platform::writecalls::Step at, const QString &) {
            return int(at) == step ? cause : 0;
        });
        const auto written = WriteOrderFile(dir.path(), nextHtml);
        platform::writecalls::setHook({});
        said = written ? u"written"_s : written.error().description;
    }
    QCOMPARE(said, fileErrorText(target, cause, FileAccess::Write));
    QCOMPARE(onDisk(target), u"600 "_s + earlier);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{u"Order.html"_s});
}

// A link put at the order's name is replaced by the order itself: what it
// led to is never written with the card data.
void TestOrderHtml::aLinkAtTheOrdersNameIsReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString elsewhere = dir.filePath(u"elsewhere.html"_s);
    {
        QFile file(elsewhere);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("someone else's") == 14);
    }
    const QString folder = dir.filePath(u"private"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(u"Order.html"_s);
    QVERIFY(QFile::link(elsewhere, target));

    const QString html = BuildOrderHtml(namedInput());
    const auto written = WriteOrderFile(folder, html);
    QVERIFY2(written, qPrintable(written.error().description));
    QCOMPARE(onDisk(target), u"600 "_s + html);
    QFile other(elsewhere);
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("someone else's"));
}

QTEST_GUILESS_MAIN(TestOrderHtml)
#include "tst_orderhtml.moc"
