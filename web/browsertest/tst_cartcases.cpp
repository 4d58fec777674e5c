// The web cart's pricing cases run through the catalogue viewer's order
// model (catalogue-db/order), read back from the order document the mail and
// the print lay out: the same file drives the browser test against the
// site's script, so the two carts price alike case for case.

#include "catalogue-db/Numbers.h"
#include "catalogue-db/order/DiscountRows.h"
#include "catalogue-db/order/OrderDocument.h"
#include "catalogue-db/order/OrderModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kv;
using namespace kv::order;

namespace {

// Reads the cases file whose path is built in as KV_CART_CASES; a missing file or bad JSON gives
// an empty object, which the data function's check on the number of cases then reports.
QJsonObject readCases()
{
    QFile file(QStringLiteral(KV_CART_CASES));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A value that is not an array gives an empty list, and elements that are not strings become empty
// texts.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list << v.toString();
    return list;
}

// Nothing when the item has no "scheme" key; the scheme takes the item's code as its own.
std::optional<catalogue::DiscountScheme> schemeOf(const QJsonObject &item)
{
    if (!item.contains(QStringLiteral("scheme")))
        return std::nullopt;
    const QJsonObject s = item.value(QStringLiteral("scheme")).toObject();
    catalogue::DiscountScheme scheme;
    scheme.code = item.value(QStringLiteral("code")).toInt();
    scheme.label = s.value(QStringLiteral("label")).toString();
    scheme.displayAsPrice = s.value(QStringLiteral("kind")).toString() == QStringLiteral("price");
    const QJsonArray to = s.value(QStringLiteral("to")).toArray();
    const QJsonArray value = s.value(QStringLiteral("value")).toArray();
    // Rows after the open top are stored with the bound 0, as the editor saves them.
    for (int i = 0; i < discount::kLadderRows; ++i) {
        // Every row of the ladder is filled: "to" ["5","10"] fills the first two rows, and the
        // rest get "0" as bound and 0.0 as value.
        scheme.ladder.to[std::size_t(i)] = i < to.size() ? to.at(i).toString() : QStringLiteral("0");
        scheme.ladder.value[std::size_t(i)] = i < value.size() ? value.at(i).toDouble() : 0.0;
    }
    return scheme;
}

// What the add-to-order dialog hands over for `typed` of `item`: the quantity
// rule run at opening with "1", then with the quantity typed.
NewLine newLine(const QJsonObject &item, const QStringList &choices, const QString &typed)
{
    NewLine line;
    line.item.code = item.value(QStringLiteral("code")).toInt();
    line.item.partNo = item.value(QStringLiteral("partNo")).toString();
    line.item.itemName = item.value(QStringLiteral("name")).toString();
    line.item.price = item.value(QStringLiteral("price")).toDouble();
    line.scheme = schemeOf(item);
    for (const QJsonValue &set : item.value(QStringLiteral("sets")).toArray())
        line.setLabels << set.toObject().value(QStringLiteral("name")).toString();
    line.choices = choices;
    // Without a scheme the line's discount keeps the value NewLine starts with.
    if (line.scheme) {
        const QStringList rows = DiscountRows(*line.scheme, QString());
        QuantityChoice choice = ApplyQuantityRule(rows, QStringLiteral("1"), {}, QString());
        // The second run is given the first run's choice, as the dialog keeps the state it set up
        // at opening.
        choice = ApplyQuantityRule(rows, typed, choice, QString());
        line.discount = choice.discount;
    }
    // The ordered quantity is read from the typed text apart from the rule, so it is counted even
    // when no scheme applies.
    line.quantity = OrderedQuantity(typed);
    return line;
}

} // namespace

class TestCartCases : public QObject
{
    Q_OBJECT
private slots:
    void pricesLikeTheWebCart_data();
    void pricesLikeTheWebCart();
};

void TestCartCases::pricesLikeTheWebCart_data()
{
    QTest::addColumn<QJsonObject>("items");
    QTest::addColumn<QJsonObject>("pricingCase");
    const QJsonObject all = readCases();
    const QJsonArray cases = all.value(QStringLiteral("cases")).toArray();
    // Fewer than three cases fails the test, which also catches a file that could not be read.
    QVERIFY2(cases.size() >= 3, "the cases file is missing or holds too few cases");
    for (const QJsonValue &c : cases) {
        const QJsonObject pricingCase = c.toObject();
        // Each row is named after its case and carries the whole items map, which its actions look
        // up by key.
        QTest::newRow(qPrintable(pricingCase.value(QStringLiteral("name")).toString()))
            << all.value(QStringLiteral("items")).toObject() << pricingCase;
    }
}

void TestCartCases::pricesLikeTheWebCart()
{
    QFETCH(QJsonObject, items);
    QFETCH(QJsonObject, pricingCase);

    const QJsonObject r = pricingCase.value(QStringLiteral("rates")).toObject();
    // The web has no other-discount box: its percentage stays 0.
    OrderModel model(OrderRates{FormRate(r.value(QStringLiteral("other")).toDouble()),
                                FormRate(r.value(QStringLiteral("tax")).toDouble()),
                                r.value(QStringLiteral("shipping")).toDouble()});
    // The actions are replayed in order, each naming one kind by its key; the keys are tried in
    // the order add, change, remove, empty, and an action with none of them fails the case.
    for (const QJsonValue &a : pricingCase.value(QStringLiteral("actions")).toArray()) {
        const QJsonObject action = a.toObject();
        const QString typed = action.value(QStringLiteral("quantity")).toString();
        if (action.contains(QStringLiteral("add"))) {
            const QString key = action.value(QStringLiteral("add")).toString();
            QVERIFY2(items.contains(key), qPrintable(key));
            model.add(newLine(items.value(key).toObject(), strings(action.value(QStringLiteral("choices"))), typed));
        } else if (action.contains(QStringLiteral("change"))) {
            // A changed quantity is the leading number of the typed text, given for the line index
            // the action names.
            model.changeQuantity(action.value(QStringLiteral("change")).toInt(), ReadLeadingNumber(typed));
        } else if (action.contains(QStringLiteral("remove"))) {
            model.remove(action.value(QStringLiteral("remove")).toInt());
        } else if (action.contains(QStringLiteral("empty"))) {
            model.clear();
        } else {
            QFAIL("an action the cases file does not know");
        }
    }

    // The lines and amounts are put into an order document, so what is compared is what the mail
    // and the print lay out.
    OrderDocument order;
    order.lines = model.lines();
    order.amounts = model.amounts();

    QList<QStringList> got;
    for (const OrderLine &line : order.lines)
        got << LineTexts(line);
    QList<QStringList> expected;
    for (const QJsonValue &row : pricingCase.value(QStringLiteral("lines")).toArray())
        expected << strings(row);
    // The lines are compared as whole lists, so a line missing, added or in another order fails as
    // well as a wrong text.
    QCOMPARE(got, expected);

    const QJsonObject t = pricingCase.value(QStringLiteral("totals")).toObject();
    QCOMPARE(FieldText(order, kSubtotalField), t.value(QStringLiteral("subtotal")).toString());
    QCOMPARE(FieldText(order, kOtherField), t.value(QStringLiteral("other")).toString());
    QCOMPARE(FieldText(order, kTaxesField), t.value(QStringLiteral("taxes")).toString());
    QCOMPARE(FieldText(order, kShippingField), t.value(QStringLiteral("shipping")).toString());
    QCOMPARE(FieldText(order, kTotalField), t.value(QStringLiteral("total")).toString());
    QCOMPARE(FieldText(order, kOtherDiscountField), QStringLiteral("0.00"));
}

QTEST_GUILESS_MAIN(TestCartCases)
#include "tst_cartcases.moc"
