#include "catalogue-db/order/OrderTotals.h"

#include "catalogue-db/Numbers.h"

#include <algorithm>

namespace kv::order {

namespace {

double read(const QString &money)
{
    return ReadLeadingNumber(money);
}

} // namespace

double FormRate(double stored)
{
    return ReadLeadingNumber(FormatMoney(stored));
}

OrderRates RatesOf(const catalogue::OrderFormFigures &figures)
{
    return OrderRates{FormRate(figures.otherRate), FormRate(figures.taxesRate), figures.shipBaseAmount};
}

Result<std::optional<OrderRates>> ReadOrderRates(db::Database &db, qint64 catalogCode)
{
    auto texts = catalogue::ReadOrderFormFigures(db, int(catalogCode));
    if (!texts)
        return texts.error();
    if (!texts.value())
        return std::optional<OrderRates>();
    return std::optional<OrderRates>(RatesOf(catalogue::FiguresFromBoxes(*texts.value())));
}

double OtherDiscountPercentage(const QString &percentageText)
{
    return std::clamp(ReadLeadingNumber(percentageText), 0.0, 100.0);
}

QString AmountOfField(const OrderAmounts &amounts, int field)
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
        return {};
    }
}

OrderAmounts WithDependentAmounts(OrderAmounts amounts, const OrderRates &rates, const QString &percentageText)
{
    const double s = read(amounts.subtotal);
    amounts.other = FormatMoney(s * rates.otherRate / 100.0);
    amounts.taxes = FormatMoney(s * rates.taxRate / 100.0);
    amounts.otherDiscount = FormatMoney(s * OtherDiscountPercentage(percentageText) / 100.0);
    return amounts;
}

OrderAmounts CalTotals(const std::vector<OrderLine> &lines, const QString &shipping, const OrderRates &rates,
                       const QString &percentageText)
{
    double sum = 0;
    for (const OrderLine &line : lines)
        sum += read(line.amount);
    OrderAmounts amounts;
    amounts.subtotal = FormatMoney(sum);
    amounts.shipping = shipping;
    amounts = WithDependentAmounts(amounts, rates, percentageText);
    amounts.total = FormatMoney(read(amounts.subtotal) + read(amounts.other) + read(amounts.taxes)
                                + read(amounts.shipping) - read(amounts.otherDiscount));
    return amounts;
}

OrderAmounts InitialAmounts(const OrderRates &rates, const QString &percentageText)
{
    return CalTotals({}, FormatMoney(rates.shippingBase), rates, percentageText);
}

ClearedOrder ClearAll(const OrderRates &rates, const QString &percentageText)
{
    ClearedOrder cleared;
    cleared.amounts = InitialAmounts(rates, percentageText);
    cleared.percentage = percentageText;
    return cleared;
}

} // namespace kv::order
