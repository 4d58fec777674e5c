#pragma once

// The add-to-order dialog's discount list and its quantity rule, without any
// window. Each step of an item's discount scheme is listed as one text,
//     "1-10" padded with blanks to 15 characters, "=", "5.00", "%"
// (the currency text in place of "%" for a scheme of unit prices), shown in
// a fixed-width font so that the "=" signs line up. The quantity rule reads
// the steps back from those texts and picks the first one that holds the
// typed quantity. The steps come from catalogue-db's one discount ladder
// (DiscountSteps, StepForQuantity); nothing here prices on its own.

#include "catalogue-db/DiscountLadder.h"
#include "catalogue-db/OrderData.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kv::order {

// The width the range part ("lower-upper") is padded to with blanks; a
// longer range is left as it is.
inline constexpr int kDiscountRangeWidth = 15;

// One row of the list: `lower`, "-", `to` as stored and trimmed ("+" for the
// open top), blanks up to kDiscountRangeWidth, "=", `value` as money "0.00",
// then `currency` for a unit price (`displayAsPrice`) or "%".
QString DiscountRowText(double lower, const QString &to, double value, bool displayAsPrice, const QString &currency);

// The rows of a ladder, one per step in order, the last one the open top
// (DiscountSteps stops after the "+"; a ladder without one lists five).
QStringList DiscountRows(const discount::StoredLadder &ladder, bool displayAsPrice, const QString &currency);
QStringList DiscountRows(const catalogue::DiscountScheme &scheme, const QString &currency);

// A row read back from its text.
struct DiscountRow {
    discount::DiscountStep step; // lower, to (trimmed), upper ("+" reads 0), value
    bool unitPrice = false;      // the value is a unit price, not a percentage
    bool operator==(const DiscountRow &) const = default;
};

// Reads a row: the lower bound is the number before the first "-", the upper
// bound the text between that "-" and the first "=" after it (trimmed; "+"
// or anything else that is no number reads 0, so the step holds every
// quantity from its lower bound up); the value is the number between "=" and
// "%", or, when no "%" follows the "=", between "=" and the currency text
// (the row is then of unit prices; an empty currency text lets the value run
// to the end). Nothing for a text without "-" and "=" in that order.
std::optional<DiscountRow> ParseDiscountRow(const QString &text, const QString &currency);

// The quantity text as the dialog keeps it: a text that is empty once
// trimmed becomes "1"; any other stays as typed.
QString QuantityText(const QString &typed);
// The quantity a text orders: the leading number of QuantityText(typed)
// ("", "  " give 1; "abc" and "0" give 0).
double OrderedQuantity(const QString &typed);

// What the quantity rule leaves: the selected row of the list (-1: none) and
// the discount a line is priced with (none: 0 percent).
struct QuantityChoice {
    int row = -1;
    discount::AppliedDiscount discount;
    bool operator==(const QuantityChoice &) const = default;
};

// The quantity rule, run at opening (with "1" and the default choice) and
// whenever the quantity text changes: q = OrderedQuantity(quantityText); the
// first row whose step holds q (discount::StepForQuantity over the rows read
// back by ParseDiscountRow; a row that cannot be read holds nothing) becomes
// the selected row, and its value and kind the discount. When no row holds q
// (0, or above the last closed step) the previous choice stays as it was.
// Choosing a row by hand is no part of this: it changes nothing applied.
QuantityChoice ApplyQuantityRule(const QStringList &rows, const QString &quantityText, const QuantityChoice &previous,
                                 const QString &currency);

} // namespace kv::order
