/*
 * Wraps OrderLines with the catalogue's rates, the shipping and the other-discount percentage.
 * After each change it recomputes the amounts through CalTotals, so amounts() reflects the lines
 * and settings held.
 */
#include "catalogue-db/order/OrderModel.h"

#include "catalogue-db/Numbers.h"

#include <algorithm>

namespace kv::order {

OrderModel::OrderModel(const OrderRates &rates) : m_rates(rates), m_shipping(RoundMoney(rates.shippingBase))
{
    // Computing at once means a new form's total already equals its rounded shipping base.
    recompute();
}

LineOutcome OrderModel::add(const NewLine &line)
{
    const LineOutcome outcome = m_lines.add(line);
    recompute();
    return outcome;
}

LineOutcome OrderModel::changeQuantity(int index, double quantity)
{
    const LineOutcome outcome = m_lines.changeQuantity(index, quantity);
    recompute();
    return outcome;
}

LineOutcome OrderModel::remove(int index)
{
    const LineOutcome outcome = m_lines.remove(index);
    recompute();
    return outcome;
}

void OrderModel::setOtherDiscountPercentage(double percentage)
{
    // The percentage is clamped here as well, so otherDiscountPercentage() reads back between 0
    // and 100.
    m_percentage = std::clamp(percentage, 0.0, 100.0);
    recompute();
}

void OrderModel::clear()
{
    m_lines.clear();
    m_shipping = RoundMoney(m_rates.shippingBase);
    recompute();
}

void OrderModel::recompute()
{
    m_amounts = CalTotals(m_lines.lines(), m_shipping, m_rates, m_percentage);
}

} // namespace kv::order
