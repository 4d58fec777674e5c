/*
 * Tests the order form's amounts: the subtotal from the lines, the other charge, taxes, shipping,
 * the other discount and the total as CalTotals computes them. It also covers how a typed
 * percentage is held to the range 0 to 100 and shown, and how OrderModel recomputes its amounts
 * after each add, quantity change, removal and clear. Lines are built from short "quantity x
 * price" texts through linesOf, and results are compared as FormatMoney texts through texts().
 * Rates come straight from OrderRates values, through FormRate and RatesOf, or from a catalogue
 * row in a fixture database.
 */
#include "catalogue-db/Numbers.h"
#include "catalogue-db/OrderFormLists.h"
#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/order/OrderModel.h"
#include "catalogue-db/order/OrderTotals.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::order;
using namespace Qt::StringLiterals;

namespace {

// Lines as the form holds them, each "quantity x unit price" ("3 x 20.00"),
// or a unit price alone for one of it, numbered from 1.
std::vector<OrderLine> linesOf(const QStringList &texts)
{
    std::vector<OrderLine> lines;
    for (const QString &text : texts) {
        // " x " splits quantity from price. Without it the whole text is the price and the
        // quantity is 1. The +3 below skips the separator, so "2.5 x 4.00" reads quantity 2.5 and
        // price 4.00.
        const qsizetype times = text.indexOf(u" x "_s);
        OrderLine line;
        // Line numbers start at 1 and follow the order of the texts.
        line.no = int(lines.size()) + 1;
        line.quantity = times < 0 ? 1 : ReadLeadingNumber(text.left(times));
        line.unitPrice = ReadLeadingNumber(times < 0 ? text : text.mid(times + 3));
        // The amount comes from LineAmount as the form would compute it, so the tests check
        // CalTotals and not this helper.
        line.amount = LineAmount(line.quantity, line.unitPrice);
        lines.push_back(line);
    }
    return lines;
}

// The amounts as the form's boxes show them.
QStringList texts(const OrderAmounts &a)
{
    QStringList out;
    // The order here is the order of the "expected" column: subtotal, other, taxes, shipping,
    // other discount, total.
    for (double amount : {a.subtotal, a.other, a.taxes, a.shipping, a.otherDiscount, a.total})
        out << FormatMoney(amount);
    return out;
}

} // namespace

// Needed so that OrderRates can be a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(OrderRates)

// The order form's amounts: subtotal, the amounts that follow from it, the
// total, the rates as the form reads them and what Clear All leaves.
class TestOrderTotals : public QObject
{
    Q_OBJECT

private slots:
    void totals_data();
    void totals();
    void percentageBoxThenTotals_data();
    void percentageBoxThenTotals();
    void modelFollowsEveryChange();
    void clearAllRestoresTheShipping();
    void ratesAsTheFormReadsThem();
    void amountsByField();
};

void TestOrderTotals::totals_data()
{
    QTest::addColumn<QStringList>("amounts"); // of the lines: "quantity x unit price", or a unit price for one
    QTest::addColumn<OrderRates>("rates");
    QTest::addColumn<QString>("shipping");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QStringList>("expected"); // subtotal, other, taxes, shipping, other discount, total

    // The rates are other %, taxes % and shipping amount. 60 + 40 = 100; other 2% = 2; taxes 5% of
    // the subtotal = 5; discount 10% = 10; total 100 + 2 + 5 + 10 − 10 = 107.
    QTest::newRow("other 2%, taxes 5%, shipping 10, discount 10%: discount taken off")
        << QStringList{u"60.00"_s, u"40.00"_s} << OrderRates{2, 5, 10} << u"10.00"_s << u"10.00"_s
        << QStringList{u"100.00"_s, u"2.00"_s, u"5.00"_s, u"10.00"_s, u"10.00"_s, u"107.00"_s};
    QTest::newRow("empty order: the total is the shipping")
        << QStringList{} << OrderRates{2, 5, 7.5} << u"7.50"_s << u"10.00"_s
        << QStringList{u"0.00"_s, u"0.00"_s, u"0.00"_s, u"7.50"_s, u"0.00"_s, u"7.50"_s};
    // 10.10 × 2.5% = 0.2525 gives 0.25. Both 0.05% amounts are 0.00505, which gives 0.01. Total
    // 10.10 + 0.25 + 0.01 − 0.01 = 10.35.
    QTest::newRow("amounts rounded half away from zero")
        << QStringList{u"10.10"_s} << OrderRates{2.5, 0.05, 0} << u"0.00"_s << u"0.05"_s
        << QStringList{u"10.10"_s, u"0.25"_s, u"0.01"_s, u"0.00"_s, u"0.01"_s, u"10.35"_s};
    // 15% of 0.90 is 0.135, which rounds to 0.14. Adding the rounded amounts gives 0.90 + 0.14 +
    // 0.14 = 1.18; the unrounded sum would give 1.17.
    QTest::newRow("the total adds the rounded amounts")
        << QStringList{u"0.30"_s, u"0.30"_s, u"0.30"_s} << OrderRates{15, 15, 0} << u"0.00"_s << u"0.00"_s
        << QStringList{u"0.90"_s, u"0.14"_s, u"0.14"_s, u"0.00"_s, u"0.00"_s, u"1.18"_s};
    // 3 × 20 + 2.5 × 4 = 70; other 1.40; taxes 3.50; discount 7; total 77.90. The shipping stays
    // 10 whatever the quantities.
    QTest::newRow("several of each line: the shipping stays the starting amount")
        << QStringList{u"3 x 20.00"_s, u"2.5 x 4.00"_s} << OrderRates{2, 5, 10} << u"10.00"_s << u"10.00"_s
        << QStringList{u"70.00"_s, u"1.40"_s, u"3.50"_s, u"10.00"_s, u"7.00"_s, u"77.90"_s};
    QTest::newRow("a hundred of one line: the shipping once")
        << QStringList{u"100 x 1.01"_s} << OrderRates{0, 0, 12.5} << u"12.50"_s << u"0.00"_s
        << QStringList{u"101.00"_s, u"0.00"_s, u"0.00"_s, u"12.50"_s, u"0.00"_s, u"113.50"_s};
    // 12 × 16 + 7 × 2.5 + 40 × 0.25 = 219.50; other 4.39; taxes at 4% 8.78; total 232.67.
    QTest::newRow("three lines of many: a catalogue without shipping adds none")
        << QStringList{u"12 x 16.00"_s, u"7 x 2.50"_s, u"40 x 0.25"_s} << OrderRates{2, 4, 0} << u"0.00"_s
        << u"0.00"_s << QStringList{u"219.50"_s, u"4.39"_s, u"8.78"_s, u"0.00"_s, u"0.00"_s, u"232.67"_s};
    // 150 is held to 100, so the discount equals the subtotal: 50 − 50 + 5 = 5.
    QTest::newRow("percentage not yet left: held to 100")
        << QStringList{u"50.00"_s} << OrderRates{0, 0, 5} << u"5.00"_s << u"150"_s
        << QStringList{u"50.00"_s, u"0.00"_s, u"0.00"_s, u"5.00"_s, u"50.00"_s, u"5.00"_s};
    QTest::newRow("percentage that is no number: none")
        << QStringList{u"50.00"_s} << OrderRates{0, 0, 0} << u"0.00"_s << u"abc"_s
        << QStringList{u"50.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"50.00"_s};
}

void TestOrderTotals::totals()
{
    QFETCH(QStringList, amounts);
    QFETCH(OrderRates, rates);
    QFETCH(QString, shipping);
    QFETCH(QString, percentage);
    QFETCH(QStringList, expected);
    // Shipping and percentage go in as texts, just as the form's boxes hold them, through
    // ReadLeadingNumber and OtherDiscountPercentage.
    QCOMPARE(texts(CalTotals(linesOf(amounts), ReadLeadingNumber(shipping), rates, OtherDiscountPercentage(percentage))),
             expected);
}

void TestOrderTotals::percentageBoxThenTotals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("otherDiscount");
    QTest::addColumn<QString>("total");

    QTest::newRow("150 shows 100.00") << u"150"_s << u"100.00"_s << u"80.00"_s << u"10.00"_s;
    QTest::newRow("-5 shows 0.00") << u"-5"_s << u"0.00"_s << u"0.00"_s << u"90.00"_s;
    QTest::newRow("12.5 shows 12.50") << u"12.5"_s << u"12.50"_s << u"10.00"_s << u"80.00"_s;
}

void TestOrderTotals::percentageBoxThenTotals()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    // Leaving the box rewrites it, then the totals run with what it shows.
    const QString shown = catalogue::PercentageBoxText(typed);
    QCOMPARE(shown, box);
    // Subtotal 80 and shipping 10. At 100% the total is 10, at 0% it is 90, and at 12.5% the
    // discount is 10 and the total 80.
    const OrderAmounts a = CalTotals(linesOf({u"80.00"_s}), 10.0, OrderRates{0, 0, 10}, OtherDiscountPercentage(shown));
    QTEST(FormatMoney(a.otherDiscount), "otherDiscount");
    QTEST(FormatMoney(a.total), "total");
}

void TestOrderTotals::modelFollowsEveryChange()
{
    // Other 2 %, taxes 5 %, shipping 10; a lamp at 1.005 prices at 1.01.
    OrderModel order(OrderRates{2, 5, 10});
    QCOMPARE(texts(order.amounts()), (QStringList{u"0.00"_s, u"0.00"_s, u"0.00"_s, u"10.00"_s, u"0.00"_s, u"10.00"_s}));
    NewLine lamp;
    lamp.item = OrderItem{7, u"Lamp"_s, u"L-7"_s, 1.005, 0};
    lamp.quantity = 100;
    QCOMPARE(order.add(lamp), (LineOutcome{LineChange::Added, 0}));
    QCOMPARE(order.lines().at(0).unitPrice, 1.01);
    // 100 × 1.01 = 101; other 2.02; taxes 5.05; total 118.07. The price is rounded before it is
    // multiplied, so 100 × 1.005 would not give this subtotal.
    QCOMPARE(texts(order.amounts()),
             (QStringList{u"101.00"_s, u"2.02"_s, u"5.05"_s, u"10.00"_s, u"0.00"_s, u"118.07"_s}));
    // The model holds the percentage to 100 when it is set. The discount of 101 brings the total
    // down to 17.07.
    order.setOtherDiscountPercentage(150);
    QCOMPARE(order.otherDiscountPercentage(), 100.0);
    QCOMPARE(texts(order.amounts()),
             (QStringList{u"101.00"_s, u"2.02"_s, u"5.05"_s, u"10.00"_s, u"101.00"_s, u"17.07"_s}));
    order.setOtherDiscountPercentage(10);
    QCOMPARE(order.changeQuantity(0, 50), (LineOutcome{LineChange::Changed, 0}));
    // 50 × 1.01 = 50.50; taxes 2.525 rounds to 2.53; discount 10% = 5.05; total 50.50 + 1.01 +
    // 2.53 + 10 − 5.05 = 58.99.
    QCOMPARE(texts(order.amounts()),
             (QStringList{u"50.50"_s, u"1.01"_s, u"2.53"_s, u"10.00"_s, u"5.05"_s, u"58.99"_s}));
    QCOMPARE(order.remove(0), (LineOutcome{LineChange::Removed, 0}));
    // The whole OrderAmounts is compared here, not only its texts, so no leftover unrounded value
    // can hide behind two decimals.
    QCOMPARE(order.amounts(), InitialAmounts(order.rates(), 10));
}

void TestOrderTotals::clearAllRestoresTheShipping()
{
    const OrderRates rates{2, 5, 12.5};
    OrderModel order(rates);
    NewLine lamp;
    lamp.item = OrderItem{7, u"Lamp"_s, u"L-7"_s, 4, 0};
    lamp.quantity = 3;
    order.add(lamp);
    order.setOtherDiscountPercentage(10);
    // Clearing drops the lines and brings back the shipping from the rates (12.50), but it does
    // not reset the percentage.
    order.clear();
    QVERIFY(order.lines().empty());
    QCOMPARE(texts(order.amounts()),
             (QStringList{u"0.00"_s, u"0.00"_s, u"0.00"_s, u"12.50"_s, u"0.00"_s, u"12.50"_s}));
    // The percentage stays.
    QCOMPARE(order.otherDiscountPercentage(), 10.0);
    // As freshly loaded.
    QCOMPARE(order.amounts(), InitialAmounts(rates, 10));
}

void TestOrderTotals::ratesAsTheFormReadsThem()
{
    // Rates are rounded to two decimals, half away from zero, on both sides of zero.
    QCOMPARE(FormRate(2.345), 2.35);
    QCOMPARE(FormRate(-1.005), -1.01);
    // RatesOf rounds the other and taxes rates (7.004 gives 7.0) but keeps the shipping amount
    // unrounded (3.333).
    QCOMPARE(RatesOf(catalogue::OrderFormFigures{u"T"_s, 2.345, 7.004, 3.333}), (OrderRates{2.35, 7.0, 3.333}));

    QTemporaryDir dir;
    auto db = test::openKeyed(test::makeTemplate(dir.path()));
    QVERIFY(db);
    const int catalogue = test::addCatalog(*db, u"Home"_s);
    // The three CatalogMaster columns give other rate, taxes rate and shipping base. 2.345 is read
    // back as 2.35.
    QVERIFY(db->execute(u"UPDATE CatalogMaster SET OFotherrate = 2.345, OFTaxesRate = 5, OFShippingBaseAmt = 10 "
                        "WHERE Code = ?"_s,
                        {catalogue}));
    const auto rates = ReadOrderRates(*db, catalogue);
    QVERIFY2(rates, qPrintable(rates.error().description));
    QVERIFY(rates->has_value());
    QCOMPARE(*rates.value(), (OrderRates{2.35, 5, 10}));
    // A catalogue code with no row is not an error: the read succeeds and holds no rates.
    const auto gone = ReadOrderRates(*db, catalogue + 100);
    QVERIFY(gone);
    QVERIFY(!gone->has_value());
}

void TestOrderTotals::amountsByField()
{
    OrderAmounts a;
    a.subtotal = 1;
    a.other = 2;
    a.taxes = 3;
    a.shipping = 4;
    a.total = 5;
    a.otherDiscount = 6;
    QList<double> byField;
    // The field numbers run from kSubtotalField to kOtherDiscountField in the order subtotal,
    // other, taxes, shipping, total, other discount. value_or(-1) makes a field without an amount
    // show up as a mismatch.
    for (int field = kSubtotalField; field <= kOtherDiscountField; ++field)
        byField << AmountOfField(a, field).value_or(-1);
    QCOMPARE(byField, (QList<double>{1, 2, 3, 4, 5, 6}));
    // Numbers outside that range give no amount.
    QVERIFY(!AmountOfField(a, 9));
    QVERIFY(!AmountOfField(a, 16));
}

QTEST_GUILESS_MAIN(TestOrderTotals)
#include "tst_ordertotals.moc"
