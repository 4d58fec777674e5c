#pragma once

// The order form's amounts, without any window: the subtotal of the lines,
// the amounts that follow from it (other, taxes, other discount), the total,
// and what Clear All leaves. Every amount is money "0.00" (kv::FormatMoney)
// and is read back from that text wherever another amount is made from it,
// as the form reads its boxes.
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

// A stored rate as the form takes it: formatted "0.00" and read back, so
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
    QString subtotal = QStringLiteral("0.00");
    QString other = QStringLiteral("0.00");
    QString taxes = QStringLiteral("0.00");
    QString shipping = QStringLiteral("0.00");
    QString total = QStringLiteral("0.00");
    QString otherDiscount = QStringLiteral("0.00");
    bool operator==(const OrderAmounts &) const = default;
};

// The amount in box `field` (kSubtotalField to kOtherDiscountField); "" for
// any other box.
QString AmountOfField(const OrderAmounts &amounts, int field);

// The amounts that follow from `amounts.subtotal` (other, taxes, other
// discount); the others are left as they are.
OrderAmounts WithDependentAmounts(OrderAmounts amounts, const OrderRates &rates, const QString &percentageText);

// The totals of the form: the subtotal (the sum of the lines' amounts), the
// dependent amounts, `shipping` as the form shows it, and the total.
OrderAmounts CalTotals(const std::vector<OrderLine> &lines, const QString &shipping, const OrderRates &rates,
                       const QString &percentageText);

// A form as it is loaded, without lines: the shipping at the catalogue's
// starting amount and a total equal to it.
OrderAmounts InitialAmounts(const OrderRates &rates, const QString &percentageText);

// What Clear All leaves: the boxes 0 to 9 empty (the date included), no
// lines, the amounts of a form without lines with the shipping back at the
// catalogue's starting amount (so the total is that amount), and the
// percentage box as it was. Selecting the first shipping and payment choice
// again is the window's.
struct ClearedOrder {
    std::array<QString, kEntryFieldCount> entries;
    OrderAmounts amounts;
    QString percentage;
};
ClearedOrder ClearAll(const OrderRates &rates, const QString &percentageText);

} // namespace kv::order
