#include "catalogue-db/OrderFormLists.h"
#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/order/OrderTotals.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::order;
using namespace Qt::StringLiterals;

namespace {

// Lines with only the amounts the totals read.
std::vector<OrderLine> linesOf(const QStringList &amounts)
{
    std::vector<OrderLine> lines;
    for (const QString &amount : amounts) {
        OrderLine line;
        line.amount = amount;
        lines.push_back(line);
    }
    return lines;
}

QStringList texts(const OrderAmounts &a)
{
    return {a.subtotal, a.other, a.taxes, a.shipping, a.otherDiscount, a.total};
}

} // namespace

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
    void clearAllRestoresTheShipping();
    void ratesAsTheFormReadsThem();
    void amountsByField();
};

void TestOrderTotals::totals_data()
{
    QTest::addColumn<QStringList>("amounts"); // of the lines
    QTest::addColumn<OrderRates>("rates");
    QTest::addColumn<QString>("shipping");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QStringList>("expected"); // subtotal, other, taxes, shipping, other discount, total

    QTest::newRow("other 2%, taxes 5%, shipping 10, discount 10%: discount taken off")
        << QStringList{u"60.00"_s, u"40.00"_s} << OrderRates{2, 5, 10} << u"10.00"_s << u"10.00"_s
        << QStringList{u"100.00"_s, u"2.00"_s, u"5.00"_s, u"10.00"_s, u"10.00"_s, u"107.00"_s};
    QTest::newRow("empty order: the total is the shipping")
        << QStringList{} << OrderRates{2, 5, 7.5} << u"7.50"_s << u"10.00"_s
        << QStringList{u"0.00"_s, u"0.00"_s, u"0.00"_s, u"7.50"_s, u"0.00"_s, u"7.50"_s};
    QTest::newRow("amounts rounded half away from zero")
        << QStringList{u"10.10"_s} << OrderRates{2.5, 0.05, 0} << u"0.00"_s << u"0.05"_s
        << QStringList{u"10.10"_s, u"0.25"_s, u"0.01"_s, u"0.00"_s, u"0.01"_s, u"10.35"_s};
    QTest::newRow("the total adds the rounded amounts")
        << QStringList{u"0.30"_s, u"0.30"_s, u"0.30"_s} << OrderRates{15, 15, 0} << u"0.00"_s << u"0.00"_s
        << QStringList{u"0.90"_s, u"0.14"_s, u"0.14"_s, u"0.00"_s, u"0.00"_s, u"1.18"_s};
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
    QCOMPARE(texts(CalTotals(linesOf(amounts), shipping, rates, percentage)), expected);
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
    const OrderAmounts a = CalTotals(linesOf({u"80.00"_s}), u"10.00"_s, OrderRates{0, 0, 10}, shown);
    QTEST(a.otherDiscount, "otherDiscount");
    QTEST(a.total, "total");
}

void TestOrderTotals::clearAllRestoresTheShipping()
{
    const OrderRates rates{2, 5, 12.5};
    const ClearedOrder cleared = ClearAll(rates, u"10.00"_s);
    for (const QString &entry : cleared.entries)
        QVERIFY(entry.isEmpty());
    QCOMPARE(texts(cleared.amounts),
             (QStringList{u"0.00"_s, u"0.00"_s, u"0.00"_s, u"12.50"_s, u"0.00"_s, u"12.50"_s}));
    QCOMPARE(cleared.percentage, u"10.00"_s);
    // As freshly loaded.
    QCOMPARE(cleared.amounts, InitialAmounts(rates, u"10.00"_s));
}

void TestOrderTotals::ratesAsTheFormReadsThem()
{
    QCOMPARE(FormRate(2.345), 2.35);
    QCOMPARE(FormRate(-1.005), -1.01);
    QCOMPARE(RatesOf(catalogue::OrderFormFigures{u"T"_s, 2.345, 7.004, 3.333}), (OrderRates{2.35, 7.0, 3.333}));

    QTemporaryDir dir;
    auto db = test::openKeyed(test::makeTemplate(dir.path()));
    QVERIFY(db);
    const int catalogue = test::addCatalog(*db, u"Home"_s);
    QVERIFY(db->execute(u"UPDATE CatalogMaster SET OFotherrate = 2.345, OFTaxesRate = 5, OFShippingBaseAmt = 10 "
                        "WHERE Code = ?"_s,
                        {catalogue}));
    const auto rates = ReadOrderRates(*db, catalogue);
    QVERIFY2(rates, qPrintable(rates.error().description));
    QVERIFY(rates->has_value());
    QCOMPARE(*rates.value(), (OrderRates{2.35, 5, 10}));
    const auto gone = ReadOrderRates(*db, catalogue + 100);
    QVERIFY(gone);
    QVERIFY(!gone->has_value());
}

void TestOrderTotals::amountsByField()
{
    OrderAmounts a;
    a.subtotal = u"1.00"_s;
    a.other = u"2.00"_s;
    a.taxes = u"3.00"_s;
    a.shipping = u"4.00"_s;
    a.total = u"5.00"_s;
    a.otherDiscount = u"6.00"_s;
    QStringList byField;
    for (int field = kSubtotalField; field <= kOtherDiscountField; ++field)
        byField << AmountOfField(a, field);
    QCOMPARE(byField, (QStringList{u"1.00"_s, u"2.00"_s, u"3.00"_s, u"4.00"_s, u"5.00"_s, u"6.00"_s}));
    QCOMPARE(AmountOfField(a, 9), QString());
    QCOMPARE(AmountOfField(a, 16), QString());
}

QTEST_GUILESS_MAIN(TestOrderTotals)
#include "tst_ordertotals.moc"
