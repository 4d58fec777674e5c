#pragma once

// One order form's order, without any window: its lines, the catalogue's
// rates, the shipping, the other-discount percentage and the amounts that
// follow from them. Every change recomputes the amounts at once; the form's
// boxes show what the model holds, and an edit of a box is parsed once into
// it. Money stays a number here; it becomes text where it is shown or
// written (kv::FormatMoney).

#include "catalogue-db/order/OrderLines.h"
#include "catalogue-db/order/OrderTotals.h"

#include <vector>

namespace kv::order {

class OrderModel
{
public:
    OrderModel() = default;
    // A form as loaded: no lines, the shipping at the catalogue's starting
    // amount, no other discount.
    explicit OrderModel(const OrderRates &rates);

    const OrderRates &rates() const { return m_rates; }
    const std::vector<OrderLine> &lines() const { return m_lines.lines(); }
    const OrderLines &orderLines() const { return m_lines; }
    const OrderAmounts &amounts() const { return m_amounts; }
    double otherDiscountPercentage() const { return m_percentage; }

    // The lines' changes (OrderLines), each followed by the amounts.
    LineOutcome add(const NewLine &line);
    LineOutcome changeQuantity(int index, double quantity);
    LineOutcome remove(int index);

    // The other discount at `percentage`, held between 0 and 100.
    void setOtherDiscountPercentage(double percentage);

    // Clear All: no lines, the shipping back at the catalogue's starting
    // amount; the other-discount percentage stays.
    void clear();

private:
    void recompute();

    OrderLines m_lines;
    OrderRates m_rates;
    double m_shipping = 0;
    double m_percentage = 0;
    OrderAmounts m_amounts;
};

} // namespace kv::order
