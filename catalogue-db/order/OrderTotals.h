#pragma once

// The order form's amounts, without any window: the subtotal of the lines,
// the amounts that follow from it (other, taxes, other discount) and the
// total. Every amount is money held rounded to the cent (kv::RoundMoney), so
// each amount is made from the cents of the amounts it follows from, as the
// form shows them.
//
//   Other          = subtotal x other rate / 100
//   Taxes          = subtotal x tax rate / 100
//   Other Discount = subtotal x percentage / 100
//   Total          = Subtotal + Other + Taxes + Shipping - Other Discount
//
// The other discount is taken off the total: a discount never raises the
// price. The shipping amount is the catalogue's starting amount; nothing
// here recomputes it.

#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/order/OrderLines.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kv::order {

// The form's boxes (txtForm) that hold the amounts, and the boxes the buyer
// types into (0 to 9).
inline constexpr int kEntryFieldCount = 10;
inline constexpr int kSubtotalField = 10;
inline constexpr int kOtherField = 11;
inline constexpr int kTaxesField = 12;
inline constexpr int kShippingField = 13;
inline constexpr int kTotalField = 14;
inline constexpr int kOtherDiscountField = 15;

// The catalogue's figures as the form prices with them.
struct OrderRates {
    double otherRate = 0;    // percent, OFOTHERRATE as FormRate reads it
    double taxRate = 0;      // percent, OFTAXESRATE as FormRate reads it
    double shippingBase = 0; // OFSHIPPINGBASEAMT
    bool operator==(const OrderRates &) const = default;
};

// A stored rate as the form takes it: rounded to two decimals as money, so
// 2.345 prices as 2.35.
double FormRate(double stored);
OrderRates RatesOf(const catalogue::OrderFormFigures &figures);
// The catalogue's rates; nothing when the catalogue is not there.
Result<std::optional<OrderRates>> ReadOrderRates(db::Database &db, qint64 catalogCode);

// The other-discount percentage a box text stands for: its leading number,
// held between 0 and 100 (the box's own rule, catalogue::PercentageBoxText,
// holds it so when the box is left; this holds it also before).
double OtherDiscountPercentage(const QString &percentageText);

struct OrderAmounts {
    double subtotal = 0;
    double other = 0;
    double taxes = 0;
    double shipping = 0;
    double total = 0;
    double otherDiscount = 0;
    bool operator==(const OrderAmounts &) const = default;
};

// The amount in box `field` (kSubtotalField to kOtherDiscountField); nothing
// for any other box.
std::optional<double> AmountOfField(const OrderAmounts &amounts, int field);

// The amounts that follow from `amounts.subtotal` (other, taxes, other
// discount at `percentage`, held between 0 and 100); the others are left as
// they are.
OrderAmounts WithDependentAmounts(OrderAmounts amounts, const OrderRates &rates, double percentage);

// The totals of the form: the subtotal (the sum of the lines' amounts), the
// dependent amounts, `shipping` and the total.
OrderAmounts CalTotals(const std::vector<OrderLine> &lines, double shipping, const OrderRates &rates,
                       double percentage);

// A form as it is loaded, without lines: the shipping at the catalogue's
// starting amount and a total equal to it.
OrderAmounts InitialAmounts(const OrderRates &rates, double percentage);

} // namespace kv::order
