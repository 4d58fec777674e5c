// The order print and the item viewer's page, written to PDF and read back:
// the order's lines with the blank rows that fill a short order to sixteen,
// the company lines, the terms and the totals; the item's page with and
// without its border.

#include "catalogue-db/testsupport/Pictures.h"
#include "viewer/print/ItemPrint.h"
#include "viewer/print/OrderPrint.h"
#include "viewer/print/tests/PrintTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::viewer;

namespace {

// An order whose every caption and text differs from the others. The item
// number's head is not "Item No", so the word "No" is the first column's head.
order::OrderDocument anOrder(int lines)
{
    order::OrderDocument o;
    const char *captions[] = {"Ship To:",     "Sold To",     "Notes:",          "Date",        "Telephone:",
                              "Fax:",         "PO Number:",  "Ship Via:",       "Item Code",   "Description",
                              "Unit Price",   "Quantity",    "Amount",          "Payment Method:", "Card Number",
                              "Expiration Date:", "Cardholder Name:", "Subtotal:", "Other",     "Taxes:",
                              "Shipping:",    "Total:",      "Other Discount",  "Terms"};
    for (size_t i = 0; i < o.captions.size(); ++i)
        o.captions[i] = QString::fromLatin1(captions[i]);
    const char *entries[] = {"12 Harbour Street", "Jane Buyer", "Leave at the door", "2024-05-01", "555-0199",
                             "555-0198", "PO-778", "Visa 4111", "12/27", "J Buyer"};
    for (size_t i = 0; i < o.entries.size(); ++i)
        o.entries[i] = QString::fromLatin1(entries[i]);
    // Subtotal, other, taxes, shipping, total, other discount.
    o.amounts = order::OrderAmounts{31.00, 2.00, 3.10, 4.00, 39.60, 1.50};
    o.shipVia = QStringLiteral("Courier");
    o.paymentMethod = QStringLiteral("Card");
    o.termsCaption = QStringLiteral("&Terms and Condition&s");
    for (int i = 1; i <= lines; ++i) {
        order::OrderLine line;
        line.no = i;
        line.itemNo = QStringLiteral("P-%1").arg(i);
        line.description = QStringLiteral("Widget %1, Colour Red").arg(i);
        line.unitPrice = i + 0.25;
        line.quantity = 2;
        line.amount = 2 * i + 0.5;
        o.lines.push_back(line);
    }
    o.company.name = QStringLiteral("Acme Tools");
    o.company.address = QStringLiteral("1 Long Road\nSpringfield");
    o.company.telephone = QStringLiteral("555-0100");
    o.company.fax = QStringLiteral("555-0101");
    o.company.email = QStringLiteral("sales@acme.test");
    o.company.internet = QStringLiteral("www.acme.test");
    o.terms = QStringLiteral("Payment within thirty days.");
    o.orderFormTitle = QStringLiteral("Spring Order");
    o.currency = QStringLiteral("Rs");
    return o;
}

int countWords(const std::vector<test::PdfWord> &words, const QString &text)
{
    return int(std::count_if(words.begin(), words.end(), [&](const test::PdfWord &w) { return w.text == text; }));
}

} // namespace

class TestOrderPrint : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void order_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("blankRows");
        QTest::newRow("empty order") << 0 << 16;
        QTest::newRow("one line") << 1 << 15;
        QTest::newRow("four lines") << 4 << 12;
        QTest::newRow("five lines") << 5 << 0;
    }
    void order()
    {
        QFETCH(int, lines);
        QFETCH(int, blankRows);
        const QString pdf = printOrder(anOrder(lines), QStringLiteral("order%1.pdf").arg(lines));
        const QString text = test::PdfText(pdf);
        const auto words = test::PdfWords(pdf);

        // The company block, bold and without labels, before the title.
        const QStringList block = {QStringLiteral("Acme Tools"), QStringLiteral("1 Long Road"), QStringLiteral("Springfield"),
                                   QStringLiteral("555-0100"), QStringLiteral("555-0101"), QStringLiteral("sales@acme.test"),
                                   QStringLiteral("www.acme.test"), QStringLiteral("Spring Order")};
        qsizetype at = 0;
        for (const QString &line : block) {
            const qsizetype found = text.indexOf(line, at);
            QVERIFY2(found >= at, qPrintable(line));
            at = found;
        }
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Date 2024-05-01"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("PO Number: PO-778"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Ship To:\\s+Sold To"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Ship Via:\\s+Notes:"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Courier\\s+Leave at the door"))));

        // The lines under "No", the blank rows after them with no second
        // header; an order without lines has its blank rows under "Sr.".
        QCOMPARE(countWords(words, QStringLiteral("No")), lines > 0 ? 1 : 0);
        QCOMPARE(countWords(words, QStringLiteral("Sr.")), lines == 0 && blankRows > 0 ? 1 : 0);
        for (int i = 1; i <= lines; ++i)
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("%1\\s+P-%1\\s+Widget %1, Colour Red\\s+Rs %1\\.25\\s+2\\.00\\s+Rs %2\\.50")
                                                          .arg(i)
                                                          .arg(2 * i))),
                     qPrintable(text));

        // Totals with the currency text, the payment beside them.
        for (const char *total : {"Rs 31.00", "Rs 2.00", "Rs 1.50", "Rs 3.10", "Rs 4.00", "Rs 39.60"})
            QVERIFY2(text.contains(QLatin1String(total)), total);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Payment Method: Card\\s+Subtotal:\\s+Rs 31\\.00"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Card Number Visa 4111\\s+Other\\s+Rs 2\\.00"))));
        // "Other Discount" may wrap in its column.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Expiration Date: 12/27\\s+Other\\s+(Discount\\s+)?Rs 1\\.50"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Cardholder Name: J Buyer\\s+Taxes:\\s+Rs 3\\.10"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Shipping:\\s+Rs 4\\.00"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total:\\s+Rs 39\\.60"))));

        // The terms under their button's caption without its access keys.
        QVERIFY(text.contains(QStringLiteral("Terms and Conditions")));
        QVERIFY(!text.contains(QLatin1Char('&')));
        QVERIFY(text.indexOf(QStringLiteral("Payment within thirty days.")) > text.indexOf(QStringLiteral("Terms and Conditions")));
        const qsizetype confirm = text.indexOf(QStringLiteral("I/We hereby confirm the above order and agree to the Terms."));
        QVERIFY(confirm > text.indexOf(QStringLiteral("Payment within thirty days.")));
        QVERIFY(text.indexOf(QStringLiteral("Customer's Signature")) > confirm);
    }

    // Sixteen rows when there are fewer than five lines. The five-line order
    // gives a row's height (from one line to the next), the head row's
    // height (from "No" to the first line) and the gap from the last row to
    // the totals; the blank rows then take sixteen rows under the "Sr."
    // header with no lines, fifteen after 1 line and twelve after 4.
    void blankRowsFillToSixteen()
    {
        const auto wordsOf = [this](int lines) {
            return test::PdfWords(printOrder(anOrder(lines), QStringLiteral("rows%1.pdf").arg(lines)));
        };
        const auto y = [](const std::vector<test::PdfWord> &words, const char *text) {
            const test::PdfWord *word = test::findWord(words, QLatin1String(text));
            return word && word->page == 1 ? word->yMin : -1000.0;
        };
        const auto five = wordsOf(5);
        const double row = y(five, "P-2") - y(five, "P-1");
        const double head = y(five, "P-1") - y(five, "No");
        const double gap = y(five, "Subtotal:") - y(five, "P-5") - row;
        QVERIFY2(row > 5 && head >= row && gap > -0.5, qPrintable(QStringLiteral("%1 %2 %3").arg(row).arg(head).arg(gap)));
        QCOMPARE(y(five, "Sr."), -1000.0);

        const auto empty = wordsOf(0);
        const double emptyRows = (y(empty, "Subtotal:") - y(empty, "Sr.") - head - gap) / row;
        QVERIFY2(qAbs(emptyRows - 16) < 0.1, qPrintable(QString::number(emptyRows)));

        const auto one = wordsOf(1);
        QCOMPARE(y(one, "Sr."), -1000.0);
        const double oneRows = (y(one, "Subtotal:") - y(one, "P-1") - row - gap) / row;
        QVERIFY2(qAbs(oneRows - 15) < 0.1, qPrintable(QString::number(oneRows)));

        const auto four = wordsOf(4);
        QCOMPARE(y(four, "Sr."), -1000.0);
        const double fourRows = (y(four, "Subtotal:") - y(four, "P-4") - row - gap) / row;
        QVERIFY2(qAbs(fourRows - 12) < 0.1, qPrintable(QString::number(fourRows)));
    }

    void printingTwiceGivesTheSameDocument()
    {
        const order::OrderDocument order = anOrder(2);
        QCOMPARE(test::PdfText(printOrder(order, QStringLiteral("a.pdf"))), test::PdfText(printOrder(order, QStringLiteral("b.pdf"))));
    }

    void itemPage_data()
    {
        QTest::addColumn<bool>("border");
        QTest::addColumn<bool>("picture");
        QTest::newRow("border, picture") << true << true;
        QTest::newRow("no border, no picture") << false << false;
    }
    void itemPage()
    {
        QFETCH(bool, border);
        QFETCH(bool, picture);
        ItemPrintData item;
        item.companyName = QStringLiteral("Acme Tools");
        item.address = QStringLiteral("1 Long Road\r\nSpringfield");
        item.telephone = QStringLiteral("Tel : 555-0100");
        item.fax = QStringLiteral("Fax: 555-0101");
        item.email = QStringLiteral("Email: sales@acme.test");
        item.internetAddress = QStringLiteral("Internet: www.acme.test");
        item.catalogueName = QStringLiteral("Garden");
        item.categoryName = QStringLiteral("Tools");
        item.itemName = QStringLiteral("Spade");
        item.partNo = QStringLiteral("SP-1");
        item.price = QStringLiteral("Rs 12.50");
        item.itemText = QStringLiteral("A spade with an ash handle.");
        if (picture)
            item.picture = QImage(QSize(600, 400), QImage::Format_RGB32);
        item.picture.fill(Qt::darkBlue);
        item.printBorder = border;

        print::RecordedDocument document(test::letterPage());
        {
            print::PrintEngine engine(document, test::letterPage());
            BuildItemPrint(engine, item);
        }
        QCOMPARE(document.pageCount(), 1);
        const QString pdf = m_dir.filePath(QStringLiteral("item%1.pdf").arg(border));
        QVERIFY(test::recordedToPdf(document, pdf));
        const QString text = test::PdfText(pdf);
        const QStringList lines = {QStringLiteral("Acme Tools"), QStringLiteral("1 Long Road Springfield"),
                                   QStringLiteral("Tel : 555-0100   Fax: 555-0101"),
                                   QStringLiteral("Email: sales@acme.test   Internet: www.acme.test"),
                                   QStringLiteral("Garden - Tools"), QStringLiteral("Spade"), QStringLiteral("SP-1     Rs 12.50"),
                                   QStringLiteral("A spade with an ash handle.")};
        qsizetype at = 0;
        for (const QString &line : lines) {
            QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (QString &part : parts)
                part = QRegularExpression::escape(part);
            const QRegularExpression spaced(parts.join(QStringLiteral("\\s+")));
            const auto match = spaced.match(text, at);
            QVERIFY2(match.hasMatch(), qPrintable(line + QStringLiteral(" in ") + text));
            at = match.capturedStart();
        }
        QCOMPARE(test::PdfImageCount(pdf), picture ? 1 : 0);

        // The border frames the printable area: left of the left margin,
        // where nothing else is drawn, the page is dark low down only with it.
        QImage page(1224, 1584, QImage::Format_RGB32); // two pixels a point
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            document.paintPage(painter, 0);
        }
        int dark = 0;
        for (int y = 1200; y < 1360; ++y)
            for (int x = 80; x < 143; ++x)
                dark += qGray(page.pixel(x, y)) < 200;
        QCOMPARE(dark > 0, border);
    }

private:
    QString printOrder(const order::OrderDocument &order, const QString &name)
    {
        const QString pdf = m_dir.filePath(name);
        // A legal page: the whole lines table stands on the first page
        // whatever the fonts' sizes.
        print::PageSetup tall = test::letterPage();
        tall.height = 14 * print::kTwipsPerInch;
        const auto written =
            test::printToPdf(pdf, [&order](print::PrintEngine &engine) { BuildOrderPrint(engine, order); }, tall);
        if (!written)
            qWarning("PDF not written: %s", qPrintable(written.error().description));
        return pdf;
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestOrderPrint)
#include "tst_orderprint.moc"
