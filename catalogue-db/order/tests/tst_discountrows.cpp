/*
 * Data-driven Qt tests for the add-to-order dialog's discount list. They check the row texts
 * DiscountRows builds from a stored ladder, and that ParseDiscountRow reads each row back as the
 * matching DiscountSteps step. They also cover how malformed rows parse, which row
 * ApplyQuantityRule picks for a typed quantity, and the unit price a freshly opened dialog prices
 * with. Ladders come from the ladder helper, and rows use kCurrency unless a case gives its own
 * currency.
 */
#include "catalogue-db/DiscountLadder.h"
#include "catalogue-db/Numbers.h"
#include "catalogue-db/order/DiscountRows.h"
#include "catalogue-db/order/OrderLines.h"

#include <QTest>

using namespace kv;
using namespace kv::order;
using namespace Qt::StringLiterals;

namespace {

// A ladder of up to five steps: bounds (u"+"_s for the open top) and values.
discount::StoredLadder ladder(const QStringList &to, const QList<double> &values)
{
    discount::StoredLadder l;
    // Every one of kLadderRows rows is filled. Rows beyond those given get bound "0" and value 0,
    // and the expected lists show that such rows produce no step.
    for (int i = 0; i < discount::kLadderRows; ++i) {
        l.to[i] = to.value(i, u"0"_s);
        l.value[i] = values.value(i, 0.0);
    }
    return l;
}

// The range part padded to 15 characters, as the list lines the rows up.
QString padded(const QString &range)
{
    // This is the 15-character column width. The "not padded" case expects ranges of 15 or more
    // characters to appear with no blanks after them.
    return range + QString(15 - range.size(), QLatin1Char(' '));
}

const QString kCurrency = u"EUR"_s;

} // namespace

// Registers StoredLadder with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(discount::StoredLadder)

// The add-to-order dialog's discount list, its rows read back and the
// quantity rule that picks the step in force.
class TestDiscountRows : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void rowsReadBackAsTheirSteps_data();
    void rowsReadBackAsTheirSteps();
    void parseEdgeTexts_data();
    void parseEdgeTexts();
    void quantityRule_data();
    void quantityRule();
    void openingPricesWithTheFirstRow_data();
    void openingPricesWithTheFirstRow();
};

void TestDiscountRows::rows_data()
{
    QTest::addColumn<discount::StoredLadder>("stored");
    QTest::addColumn<bool>("asPrice");
    QTest::addColumn<QStringList>("expected");

    // A lone open step covers everything from 1 upward and is shown as "1-+".
    QTest::newRow("first bound open")
        << ladder({u"+"_s}, {5}) << false << QStringList{padded(u"1-+"_s) + u"=5.00%"_s};
    // Each step after the first starts one above the previous bound: 1-10, then 11-20, then 21-+.
    // Percent values show two decimals followed by "%".
    QTest::newRow("10, 20, open")
        << ladder({u"10"_s, u"20"_s, u"+"_s}, {5, 10, 15}) << false
        << QStringList{padded(u"1-10"_s) + u"=5.00%"_s, padded(u"11-20"_s) + u"=10.00%"_s, padded(u"21-+"_s) + u"=15.00%"_s};
    // With asPrice set, each value is a unit price followed by the currency text instead of "%".
    QTest::newRow("unit prices carry the currency")
        << ladder({u"10"_s, u"+"_s}, {12.5, 11}) << true
        << QStringList{padded(u"1-10"_s) + u"=12.50EUR"_s, padded(u"11-+"_s) + u"=11.00EUR"_s};
    QTest::newRow("five closed steps, no open top")
        << ladder({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, {1, 2, 3, 4, 5}) << false
        << QStringList{padded(u"1-1"_s) + u"=1.00%"_s, padded(u"2-2"_s) + u"=2.00%"_s, padded(u"3-3"_s) + u"=3.00%"_s,
                       padded(u"4-4"_s) + u"=4.00%"_s, padded(u"5-5"_s) + u"=5.00%"_s};
    // Here the value 2.005 is expected as 2.01, and the second range starts one above the 13-digit
    // bound.
    QTest::newRow("a range of 15 or more is not padded")
        << ladder({u"1234567890123"_s, u"+"_s}, {2.005, 3}) << false
        << QStringList{u"1-1234567890123=2.01%"_s, u"1234567890124-+=3.00%"_s};
    // The next lower bound is the stored bound plus 1, so 2.5 gives 3.5 rather than the next whole
    // number.
    QTest::newRow("decimal bound adds 1 to the stored number")
        << ladder({u"2.5"_s, u"+"_s}, {1, 2}) << false << QStringList{padded(u"1-2.5"_s) + u"=1.00%"_s, padded(u"3.5-+"_s) + u"=2.00%"_s};
}

void TestDiscountRows::rows()
{
    QFETCH(discount::StoredLadder, stored);
    QFETCH(bool, asPrice);
    QFETCH(QStringList, expected);
    // Both overloads must give the same rows: one takes the ladder and flag directly, the other
    // takes a scheme holding the same ladder and flag.
    QCOMPARE(DiscountRows(stored, asPrice, kCurrency), expected);
    catalogue::DiscountScheme scheme;
    scheme.ladder = stored;
    scheme.displayAsPrice = asPrice;
    QCOMPARE(DiscountRows(scheme, kCurrency), expected);
}

void TestDiscountRows::rowsReadBackAsTheirSteps_data()
{
    QTest::addColumn<discount::StoredLadder>("stored");
    QTest::addColumn<bool>("asPrice");
    QTest::addColumn<QString>("currency");

    QTest::newRow("percentages") << ladder({u"10"_s, u"20"_s, u"+"_s}, {5, 10, 15}) << false << kCurrency;
    QTest::newRow("unit prices") << ladder({u"10"_s, u"20"_s, u"+"_s}, {12.5, 11.25, 9}) << true << kCurrency;
    // The currency is made of digits and a point, yet each row must still read back to its own
    // value and step.
    QTest::newRow("currency of digits and a point") << ladder({u"4"_s, u"+"_s}, {3, 2}) << true << u"1.5$"_s;
    QTest::newRow("empty currency") << ladder({u"4"_s, u"+"_s}, {3, 2}) << true << QString();
    QTest::newRow("open first step") << ladder({u"+"_s}, {7}) << true << kCurrency;
}

void TestDiscountRows::rowsReadBackAsTheirSteps()
{
    QFETCH(discount::StoredLadder, stored);
    QFETCH(bool, asPrice);
    QFETCH(QString, currency);
    // Round trip: the list has one row per step. Each row must parse back to exactly the step at
    // its index and report whether it shows a unit price.
    const auto steps = discount::DiscountSteps(stored);
    const QStringList rows = DiscountRows(stored, asPrice, currency);
    QCOMPARE(rows.size(), qsizetype(steps.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const auto row = ParseDiscountRow(rows[i], currency);
        QVERIFY2(row, qPrintable(rows[i]));
        QCOMPARE(row->step, steps[std::size_t(i)]);
        QCOMPARE(row->unitPrice, asPrice);
    }
}

void TestDiscountRows::parseEdgeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("lower");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("unitPrice");

    // A row needs a dash and, after it, an equals sign. If either is missing or they come in the
    // other order, the row reads as nothing.
    QTest::newRow("no dash") << u"1 10=5.00%"_s << false << 0.0 << u""_s << 0.0 << 0.0 << false;
    QTest::newRow("no equals") << u"1-10 5.00%"_s << false << 0.0 << u""_s << 0.0 << 0.0 << false;
    QTest::newRow("equals before the dash") << u"1=10-5.00%"_s << false << 0.0 << u""_s << 0.0 << 0.0 << false;
    // A bound that is not a number still reads. Its text is kept in "to", and upper is 0, the
    // reading the case name calls open.
    QTest::newRow("bound that is no number reads as open") << u"3-abc=2.00%"_s << true << 3.0 << u"abc"_s << 0.0 << 2.0
                                                           << false;
    // A price row that lacks the currency still reads, as a unit price with value 4.5.
    QTest::newRow("currency missing from a price row") << u"1-5=4.50"_s << true << 1.0 << u"5"_s << 5.0 << 4.5 << true;
}

void TestDiscountRows::parseEdgeTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    const auto row = ParseDiscountRow(text, kCurrency);
    QCOMPARE(bool(row), read);
    if (!row)
        return;
    QTEST(row->step.lower, "lower");
    QTEST(row->step.to, "to");
    QTEST(row->step.upper, "upper");
    QTEST(row->step.value, "value");
    QTEST(row->unitPrice, "unitPrice");
}

void TestDiscountRows::quantityRule_data()
{
    QTest::addColumn<discount::StoredLadder>("stored");
    QTest::addColumn<bool>("asPrice");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("row");      // -1: the previous choice stays
    QTest::addColumn<double>("value"); // of the row chosen
    QTest::addColumn<int>("unreadable"); // a row whose text no longer reads, or -1

    const auto percent = ladder({u"10"_s, u"20"_s, u"+"_s}, {5, 10, 15});
    QTest::newRow("10 in the first step") << percent << false << u"10"_s << 0 << 5.0 << -1;
    QTest::newRow("11 in the second") << percent << false << u"11"_s << 1 << 10.0 << -1;
    QTest::newRow("500 in the open top") << percent << false << u"500"_s << 2 << 15.0 << -1;
    // Both quantity 0 and a text with no number leave the previous choice as it was.
    QTest::newRow("0 keeps the previous") << percent << false << u"0"_s << -1 << 0.0 << -1;
    QTest::newRow("no number keeps the previous") << percent << false << u"abc"_s << -1 << 0.0 << -1;
    // A blank text reads as quantity 1, so the first step is chosen.
    QTest::newRow("empty text reads 1") << percent << false << u"  "_s << 0 << 5.0 << -1;
    // Only the leading number counts: "12.5kg" is 12.5, which lies inside 11-20.
    QTest::newRow("leading number of the text") << percent << false << u"12.5kg"_s << 1 << 10.0 << -1;
    // 10.5 is above the first bound of 10 and below the second step's lower bound of 11, so no
    // step holds it and the previous choice stays.
    QTest::newRow("between two closed steps") << ladder({u"10"_s, u"20"_s, u"+"_s}, {5, 10, 15}) << false << u"10.5"_s << -1
                                              << 0.0 << -1;
    QTest::newRow("open first step holds 1") << ladder({u"+"_s}, {7}) << true << u"1"_s << 0 << 7.0 << -1;
    QTest::newRow("open first step holds 9999") << ladder({u"+"_s}, {7}) << true << u"9999"_s << 0 << 7.0 << -1;
    // 6 lies beyond the last closed step and there is no open top, so nothing changes.
    QTest::newRow("above the last closed step") << ladder({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, {1, 2, 3, 4, 5}) << false
                                                << u"6"_s << -1 << 0.0 << -1;
    QTest::newRow("unit price step") << ladder({u"10"_s, u"+"_s}, {12.5, 11}) << true << u"3"_s << 0 << 12.5 << -1;
    // A row that does not read holds no quantity; the others keep their places.
    QTest::newRow("unreadable first row holds nothing") << percent << false << u"5"_s << -1 << 0.0 << 0;
    // With row 0 garbled, 15 still picks row 1. Row indices stay those of the full list, not of
    // the readable rows only.
    QTest::newRow("unreadable first row, the second holds 15") << percent << false << u"15"_s << 1 << 10.0 << 0;
}

void TestDiscountRows::quantityRule()
{
    QFETCH(discount::StoredLadder, stored);
    QFETCH(bool, asPrice);
    QFETCH(QString, quantity);
    QFETCH(int, row);
    QFETCH(double, value);
    QFETCH(int, unreadable);
    QStringList rows = DiscountRows(stored, asPrice, kCurrency);
    if (unreadable >= 0)
        rows[unreadable] = u"garbled"_s;
    // A choice no row of this list would give, to see it kept.
    const QuantityChoice previous{7, discount::AppliedDiscount{42, !asPrice}};
    // The previous choice has row 7 and value 42 with the opposite flag. A kept choice is
    // therefore told apart from any row this list could give.
    const QuantityChoice chosen = ApplyQuantityRule(rows, quantity, previous, kCurrency);
    if (row < 0) {
        // Comparing the whole choice proves that neither the row nor the discount was touched.
        QCOMPARE(chosen, previous);
    } else {
        QCOMPARE(chosen.row, row);
        // The applied discount must carry the chosen row's value together with the row's
        // unit-price flag.
        QCOMPARE(chosen.discount, (discount::AppliedDiscount{value, asPrice}));
    }
}

void TestDiscountRows::openingPricesWithTheFirstRow_data()
{
    QTest::addColumn<discount::StoredLadder>("stored");
    QTest::addColumn<bool>("asPrice");
    QTest::addColumn<double>("listPrice");
    QTest::addColumn<QString>("unitPrice");

    // 10 percent off a list price of 20 gives a unit price of 18.00.
    QTest::newRow("10 percent off 20") << ladder({u"10"_s, u"+"_s}, {10, 20}) << false << 20.0 << u"18.00"_s;
    // A unit-price step replaces the list price entirely, so 99 plays no part.
    QTest::newRow("unit price 12.5 whatever the list price") << ladder({u"10"_s, u"+"_s}, {12.5, 11}) << true << 99.0
                                                             << u"12.50"_s;
    // An all-default ladder stands for an item without steps. The rows stay empty, and the default
    // discount leaves the list price.
    QTest::newRow("no steps: the list price") << discount::StoredLadder{} << false << 20.0 << u"20.00"_s;
}

void TestDiscountRows::openingPricesWithTheFirstRow()
{
    QFETCH(discount::StoredLadder, stored);
    QFETCH(bool, asPrice);
    QFETCH(double, listPrice);
    // The dialog opens with u"1"_s and no discount, and OK prices at once.
    const QStringList rows = stored == discount::StoredLadder{} ? QStringList()
                                                                 : DiscountRows(stored, asPrice, kCurrency);
    // The starting choice is a default QuantityChoice, the state before any rule has run.
    const QuantityChoice opened = ApplyQuantityRule(rows, u"1"_s, QuantityChoice{}, kCurrency);
    // Quantity 1 must land in the first row whenever there are rows, and at -1 when the list is
    // empty.
    QCOMPARE(opened.row, rows.isEmpty() ? -1 : 0);
    // The unit price is compared as the money text the form would show.
    QTEST(FormatMoney(UnitPriceOf(listPrice, opened.discount)), "unitPrice");
}

// Runs the tests with a core application only, without any widgets.
QTEST_GUILESS_MAIN(TestDiscountRows)
#include "tst_discountrows.moc"
