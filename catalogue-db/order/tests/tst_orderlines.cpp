/*
 * Tests OrderLines, the lines an order builds up, by replaying scripted steps on one list. A fixed
 * table gives five items, three with discount schemes. request stands in for the add-to-order
 * dialog: it builds the scheme's discount rows, applies the quantity rule first to "1" and then to
 * the typed quantity, and fills a NewLine. run turns each step into an add, changeQuantity or
 * remove call, and texts writes each line through LineTexts joined by "|" so a case compares whole
 * rows. Further tests check the outcomes the calls report, the numbering and LineDescription.
 */
#include "catalogue-db/order/DiscountRows.h"
#include "catalogue-db/order/OrderLines.h"

#include <QTest>

#include <map>

using namespace kv;
using namespace kv::order;
using namespace Qt::StringLiterals;

namespace {

const QString kCurrency = u"$"_s;

struct Product {
    OrderItem item;
    std::optional<catalogue::DiscountScheme> scheme;
};

// Fills all discount::kLadderRows steps; steps past the given lists get "0" and 0.0. In the cases,
// asPrice true makes a step's value the unit price, and false a percentage off: the shirt at 12
// falls in the step up to 20, 10 off 20.00 gives 18.00.
catalogue::DiscountScheme scheme(const QStringList &to, const QList<double> &values, bool asPrice)
{
    catalogue::DiscountScheme s;
    s.displayAsPrice = asPrice;
    for (int i = 0; i < discount::kLadderRows; ++i) {
        s.ladder.to[i] = to.value(i, u"0"_s);
        s.ladder.value[i] = values.value(i, 0.0);
    }
    return s;
}

// The items the cases order. "lookalike" has the shirt's name but is
// another item.
const std::map<QString, Product> &products()
{
    // Each item gives code, name, part number, list price and discount code; the lamp's null part
    // number leaves the item-no column empty.
    static const std::map<QString, Product> all{
        {u"shirt"_s, {{1, u"Shirt"_s, u"SH"_s, 20, 1}, scheme({u"10"_s, u"20"_s, u"+"_s}, {0, 10, 20}, false)}},
        {u"lookalike"_s, {{2, u"Shirt"_s, u"SH2"_s, 20, 0}, std::nullopt}},
        {u"lamp"_s, {{3, u"Lamp"_s, QString(), 12.5, 0}, std::nullopt}},
        {u"bulk"_s,
         {{4, u"Bolt"_s, u"B"_s, 1, 2},
          scheme({u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"50"_s}, {0.9, 0.8, 0.7, 0.6, 0.5}, true)}},
        {u"trade"_s, {{5, u"Chair"_s, u"CH"_s, 99, 3}, scheme({u"5"_s, u"+"_s}, {12.5, 11}, true)}},
    };
    return all;
}

// The dialog's OK for `product` with one choice per set ("-" for none) and
// the quantity as typed: the quantity rule runs at opening on "1", then on
// the typed text.
NewLine request(const QString &product, const QString &choice, const QString &quantity)
{
    // std::map::at throws for a product name not in the table.
    const Product &p = products().at(product);
    const QStringList rows = p.scheme ? DiscountRows(*p.scheme, kCurrency) : QStringList();
    // The first pass gives the choice the dialog opens with, which the second pass takes as the
    // choice before the typed quantity.
    QuantityChoice choiceMade = ApplyQuantityRule(rows, u"1"_s, QuantityChoice{}, kCurrency);
    choiceMade = ApplyQuantityRule(rows, quantity, choiceMade, kCurrency);
    NewLine line;
    line.item = p.item;
    line.scheme = p.scheme;
    // "-" gives no labels and no choices, so the description is the bare name.
    if (choice != u"-"_s) {
        line.setLabels = QStringList{u"Size"_s};
        line.choices = QStringList{choice};
    }
    line.discount = choiceMade.discount;
    line.quantity = OrderedQuantity(quantity);
    return line;
}

// Runs "add <product> <choice> <quantity>", "change <index> <quantity>",
// "cancel <index>" (the change-quantity dialog left with its starting
// quantity) and "remove <index>" in turn.
OrderLines run(const QStringList &steps)
{
    // Steps split on single spaces, so each needs all its words; an unknown first word is ignored.
    // Indexes are positions in the list, not line numbers.
    OrderLines lines;
    for (const QString &step : steps) {
        const QStringList w = step.split(u' ');
        if (w[0] == u"add"_s)
            lines.add(request(w[1], w[2], w[3]));
        else if (w[0] == u"change"_s)
            lines.changeQuantity(w[1].toInt(), w[2].toDouble());
        else if (w[0] == u"cancel"_s)
            lines.changeQuantity(w[1].toInt(), lines.at(w[1].toInt()).quantity);
        else if (w[0] == u"remove"_s)
            lines.remove(w[1].toInt());
    }
    return lines;
}

QStringList texts(const OrderLines &lines)
{
    QStringList out;
    for (const OrderLine &l : lines.lines())
        out << LineTexts(l).join(u'|');
    return out;
}

} // namespace

// The order lines: adding, merging, numbering, changing and removing.
class TestOrderLines : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void outcomes();
    void description_data();
    void description();
};

void TestOrderLines::lines_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected"); // no|item no|description|unit price|quantity|amount

    QTest::newRow("a new line: 0.00 quantity, priced by its step")
        << QStringList{u"add shirt L 12"_s}
        << QStringList{u"1|SH|Shirt, Size L|18.00|12.00|216.00"_s};
    QTest::newRow("same item and choice merge, re-priced by the total's step")
        << QStringList{u"add shirt L 5"_s, u"add shirt L 7"_s}
        << QStringList{u"1|SH|Shirt, Size L|18.00|12|216.00"_s};
    QTest::newRow("quantities 1 and 2 give 3, plain")
        << QStringList{u"add lamp - 1"_s, u"add lamp - 2"_s}
        << QStringList{u"1||Lamp|12.50|3|37.50"_s};
    QTest::newRow("a merge writes decimals plainly")
        << QStringList{u"add lamp - 1"_s, u"add lamp - 1.5"_s}
        << QStringList{u"1||Lamp|12.50|2.5|31.25"_s};
    QTest::newRow("same description, another item: two lines")
        << QStringList{u"add shirt L 1"_s, u"add lookalike L 1"_s}
        << QStringList{u"1|SH|Shirt, Size L|20.00|1.00|20.00"_s, u"2|SH2|Shirt, Size L|20.00|1.00|20.00"_s};
    QTest::newRow("another choice: two lines")
        << QStringList{u"add shirt L 1"_s, u"add shirt M 2"_s}
        << QStringList{u"1|SH|Shirt, Size L|20.00|1.00|20.00"_s, u"2|SH|Shirt, Size M|20.00|2.00|40.00"_s};
    QTest::newRow("quantity 0 adds nothing") << QStringList{u"add shirt L 0"_s} << QStringList{};
    QTest::newRow("quantity 0 leaves a line alike as it was")
        << QStringList{u"add lamp - 2"_s, u"add lamp - 0"_s} << QStringList{u"1||Lamp|12.50|2.00|25.00"_s};
    // Number 2 is removed and the new line gets 4, not 2; the lines left keep 1 and 3.
    QTest::newRow("remove the middle of three, then add: number 4")
        << QStringList{u"add shirt L 1"_s, u"add shirt M 1"_s, u"add lamp - 1"_s, u"remove 1"_s, u"add bulk - 1"_s}
        << QStringList{u"1|SH|Shirt, Size L|20.00|1.00|20.00"_s, u"3||Lamp|12.50|1.00|12.50"_s,
                       u"4|B|Bolt|0.90|1.00|0.90"_s};
    // After the lamp is removed the shirt sits at index 0 but keeps its number 2 through the
    // merge.
    QTest::newRow("a merge after a removal keeps the line's number")
        << QStringList{u"add lamp - 1"_s, u"add shirt L 1"_s, u"remove 0"_s, u"add shirt L 1"_s}
        << QStringList{u"2|SH|Shirt, Size L|20.00|2|40.00"_s};
    QTest::newRow("unit-price step whatever the list price")
        << QStringList{u"add trade - 2"_s} << QStringList{u"1|CH|Chair|12.50|2.00|25.00"_s};
    // 45 + 10 = 55 passes the last step, up to 50, and the ladder has no "+", so the unit price
    // stays 0.50: 55 × 0.50 = 27.50.
    QTest::newRow("a merged total that no step holds keeps the unit price")
        << QStringList{u"add bulk - 45"_s, u"add bulk - 10"_s} << QStringList{u"1|B|Bolt|0.50|55|27.50"_s};
    // 5 + 20 = 25 falls in the step up to 30, at 0.70: 25 × 0.70 = 17.50.
    QTest::newRow("a merged total in a lower-priced step")
        << QStringList{u"add bulk - 5"_s, u"add bulk - 20"_s} << QStringList{u"1|B|Bolt|0.70|25|17.50"_s};
    QTest::newRow("change: plain quantity, unit price unchanged")
        << QStringList{u"add shirt L 1"_s, u"change 0 12"_s} << QStringList{u"1|SH|Shirt, Size L|20.00|12|240.00"_s};
    QTest::newRow("change dialog cancelled: 1.00 becomes 1")
        << QStringList{u"add lamp - 1"_s, u"cancel 0"_s} << QStringList{u"1||Lamp|12.50|1|12.50"_s};
    QTest::newRow("change to 0 removes; the others keep their numbers")
        << QStringList{u"add shirt L 1"_s, u"add shirt M 1"_s, u"add lamp - 1"_s, u"change 1 0"_s}
        << QStringList{u"1|SH|Shirt, Size L|20.00|1.00|20.00"_s, u"3||Lamp|12.50|1.00|12.50"_s};
    QTest::newRow("change below 0 removes")
        << QStringList{u"add lamp - 1"_s, u"change 0 -1"_s} << QStringList{};
    // Index 3 is past the only line, and both the change and the remove leave the list as it was.
    QTest::newRow("change of a line that is not there")
        << QStringList{u"add lamp - 1"_s, u"change 3 5"_s, u"remove 3"_s}
        << QStringList{u"1||Lamp|12.50|1.00|12.50"_s};
}

void TestOrderLines::lines()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QCOMPARE(texts(run(steps)), expected);
}

void TestOrderLines::outcomes()
{
    OrderLines lines;
    QCOMPARE(lines.nextNumber(), 1);
    // Each outcome names what happened and the index of the line concerned; a zero-quantity add
    // gives the default outcome.
    QCOMPARE(lines.add(request(u"lamp"_s, u"-"_s, u"1"_s)), (LineOutcome{LineChange::Added, 0}));
    QCOMPARE(lines.add(request(u"shirt"_s, u"L"_s, u"1"_s)), (LineOutcome{LineChange::Added, 1}));
    QCOMPARE(lines.add(request(u"shirt"_s, u"L"_s, u"1"_s)), (LineOutcome{LineChange::Merged, 1}));
    QCOMPARE(lines.add(request(u"shirt"_s, u"L"_s, u"0"_s)), (LineOutcome{}));
    QCOMPARE(lines.changeQuantity(0, 3), (LineOutcome{LineChange::Changed, 0}));
    QCOMPARE(lines.changeQuantity(0, 0), (LineOutcome{LineChange::Removed, 0}));
    QCOMPARE(lines.count(), 1);
    // Only the shirt, number 2, is left after the lamp is removed, so the next number is 3.
    QCOMPARE(lines.nextNumber(), 3);

    // What a merge re-prices with travels with the line.
    const OrderLine &shirt = lines.at(0);
    QCOMPARE(shirt.itemCode, qint64(1));
    QCOMPARE(shirt.choices, QStringList{u"L"_s});
    QCOMPARE(shirt.listPrice, 20.0);
    QVERIFY(shirt.hasScheme);
    QCOMPARE(shirt.ladder, products().at(u"shirt"_s).scheme->ladder);

    // Clearing also starts the numbering again at 1.
    lines.clear();
    QVERIFY(lines.isEmpty());
    QCOMPARE(lines.nextNumber(), 1);
}

void TestOrderLines::description_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no sets") << QStringList{} << QStringList{} << u"Shirt"_s;
    QTest::newRow("two sets") << QStringList{u"Size"_s, u"Colour"_s} << QStringList{u"L"_s, u"Red"_s}
                              << u"Shirt, Size L, Colour Red"_s;
    // A label with no choice still adds ", Size " with its trailing space.
    QTest::newRow("a set without its choice") << QStringList{u"Size"_s} << QStringList{} << u"Shirt, Size "_s;
}

void TestOrderLines::description()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, choices);
    QTEST(LineDescription(u"Shirt"_s, labels, choices), "expected");
}

QTEST_GUILESS_MAIN(TestOrderLines)
#include "tst_orderlines.moc"
