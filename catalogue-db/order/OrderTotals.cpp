/*
 * Turns the catalogue's stored figures into OrderRates and computes the form's amounts from the
 * lines. CalTotals sums the line amounts into the subtotal, and WithDependentAmounts derives
 * other, taxes and the other discount from that subtotal. The total is then formed from those
 * already rounded parts. AmountOfField maps a form box number to one of these amounts.
 */
#include "catalogue-db/order/OrderTotals.h"

#include "catalogue-db/Numbers.h"

#include <algorithm>

namespace kv::order {

double FormRate(double stored)
{
    return RoundMoney(stored);
}

OrderRates RatesOf(const catalogue::OrderFormFigures &figures)
{
    // Only the two rates go through FormRate; the shipping base is passed on as stored.
    return OrderRates{FormRate(figures.otherRate), FormRate(figures.taxesRate), figures.shipBaseAmount};
}

Result<std::optional<OrderRates>> ReadOrderRates(db::Database &db, qint64 catalogCode)
{
    auto texts = catalogue::ReadOrderFormFigures(db, int(catalogCode));
    // A failed read passes its error on. A catalogue that reads as nothing gives an empty
    // optional, not an error.
    if (!texts)
        return texts.error();
    if (!texts.value())
        return std::optional<OrderRates>();
    return std::optional<OrderRates>(RatesOf(catalogue::FiguresFromBoxes(*texts.value())));
}

double OtherDiscountPercentage(const QString &percentageText)
{
    // For example, a text whose leading number is 150 gives 100, and a negative one gives 0.
    return std::clamp(ReadLeadingNumber(percentageText), 0.0, 100.0);
}

std::optional<double> AmountOfField(const OrderAmounts &amounts, int field)
{
    switch (field) {
    case kSubtotalField:
        return amounts.subtotal;
    case kOtherField:
        return amounts.other;
    case kTaxesField:
        return amounts.taxes;
    case kShippingField:
        return amounts.shipping;
    case kTotalField:
        return amounts.total;
    case kOtherDiscountField:
        return amounts.otherDiscount;
    default:
        return std::nullopt;
    }
}

OrderAmounts WithDependentAmounts(OrderAmounts amounts, const OrderRates &rates, double percentage)
{
    const double s = amounts.subtotal;
    amounts.other = RoundMoney(s * rates.otherRate / 100.0);
    amounts.taxes = RoundMoney(s * rates.taxRate / 100.0);
    // Example: a subtotal of 80 at 12.5 percent gives an other discount of 10.00.
    amounts.otherDiscount = RoundMoney(s * std::clamp(percentage, 0.0, 100.0) / 100.0);
    return amounts;
}

OrderAmounts CalTotals(const std::vector<OrderLine> &lines, double shipping, const OrderRates &rates,
                       double percentage)
{
    double sum = 0;
    for (const OrderLine &line : lines)
        sum += line.amount;
    OrderAmounts amounts;
    amounts.subtotal = RoundMoney(sum);
    amounts.shipping = shipping;
    amounts = WithDependentAmounts(amounts, rates, percentage);
    // The total is summed from the rounded parts, so it agrees with the boxes. Subtotal 100, other
    // 2, taxes 19, shipping 5 and discount 10 give 116.
    amounts.total =
        RoundMoney(amounts.subtotal + amounts.other + amounts.taxes + amounts.shipping - amounts.otherDiscount);
    return amounts;
}

OrderAmounts InitialAmounts(const OrderRates &rates, double percentage)
{
    // With no lines, every derived amount is 0, so the total equals the rounded shipping base.
    return CalTotals({}, RoundMoney(rates.shippingBase), rates, percentage);
}

} // namespace kv::order
