#pragma once

// The quantity discount ladder of a discount scheme, without any window or
// database: the rule the scheme editor keeps its five rows by, the form a
// ladder is stored in, and the step and unit price of an ordered quantity.
// The builder's scheme editor, the viewer's order and the web generator all
// price with these and nothing of their own.
//
// A ladder has five rows, each an upper quantity bound and a value. The bound
// "+" means no upper limit: that row is the open top and ends the ladder; the
// rows after it are stored with the bound 0 and keep their values. Each step
// starts one above the previous step's upper bound, the first at 1. A ladder
// whose five bounds are all numbers has no open top. The values are
// percentages off the item's price or, when the scheme says so, unit prices.
//
// A step that holds no quantity (an upper bound below where its step starts,
// such as one equal to the previous bound) is shown as the user typed it, but
// a ladder holding one is never stored: StoredLadderOf refuses it with the
// error kErrEmptyLadderStep, whose description names the row and the bound it
// needs and is the message the editor shows (its title: emptyStepTitle()). A
// step whose bound equals its start holds that one quantity and is stored.
// Ladders stored before that refusal may still hold an empty step; it matches
// no quantity, so the order passes on to the next step.
//
// The boxes show what was typed, and the ladder rule reads the leading number
// of each ("1e5" reads 1), but a ladder is stored only when every bound and
// value of its steps is a plain number (digits with at most one decimal
// point; kErrLadderNotNumber otherwise) and every value is a price of 0 or
// more or, for a percentage, from 0 to 100 (kErrLadderValueOutOfRange).

#include "platform/Result.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kv::discount {

inline constexpr int kLadderRows = 5;
inline constexpr int kErrEmptyLadderStep = 9101;
inline constexpr int kErrLadderNotNumber = 9103;
inline constexpr int kErrLadderValueOutOfRange = 9104;

QString openTopText();    // "+"
QString emptyStepTitle(); // "Item Discounts"

// One row of the scheme editor as its three boxes show it.
struct LadderBox {
    QString from;         // lower bound: shown only, never stored
    QString to;           // upper bound: a number, "+" or empty
    QString value;        // a number or empty
    bool enabled = false; // of the row's upper-bound and value boxes
    bool operator==(const LadderBox &) const = default;
};
using LadderBoxes = std::array<LadderBox, kLadderRows>;

// The rows of an editor that shows no scheme yet: row 0 from "1" up to "+"
// and enabled, the other rows empty and disabled.
LadderBoxes InitialLadderBoxes();

// The ladder rule, run after a scheme is shown and whenever an upper-bound
// box loses the focus; it treats all five rows in order:
// - While the ladder is open, a row whose upper bound is "+" or empty becomes
//   the open top: its bound reads "+", the row is enabled and the ladder
//   closes. A later row whose bound reads below the previous row's is raised
//   to the previous bound plus 1 (its enabling stays as it was); otherwise it
//   is enabled. Row 0 holding a number stays as it is. An upper bound equal
//   to the previous one is kept here (an empty step, which StoredLadderOf
//   refuses).
// - Once the ladder has closed, a row's bound is emptied and the row
//   disabled; its value stays.
// - Lower bounds: row 0 starts at "1", every later row one above the
//   previous row's bound, until the row after the open top, from which on
//   they are empty.
// Numbers are read from the texts with ReadLeadingNumber and written with
// FormatPlainDecimal (catalogue-db/Numbers.h): "1.2.3" reads 1.2, and 1.2
// plus 1 is written "2.2". Values are never touched.
LadderBoxes ApplyLadderRule(LadderBoxes boxes);

// The ladder as DiscountMaster stores it in To0..To4 and Disc0..Disc4.
struct StoredLadder {
    // "+", or a number as text; as read, trimmed, a Null bound read as "".
    std::array<QString, kLadderRows> to;
    // Nothing for a Null value (a scheme never saved since it was created).
    std::array<std::optional<double>, kLadderRows> value;
    bool operator==(const StoredLadder &) const = default;
};

// The boxes once a stored ladder is shown in them: each row's bound and
// value as text ("" for Null), then the ladder rule. The enabling the rule
// leaves alone is taken from `shown`, the rows the editor showed before.
LadderBoxes ShowStoredLadder(const LadderBoxes &shown, const StoredLadder &ladder);

// What a save stores from the boxes as the ladder rule left them: a bound of
// "+" stays "+", any other bound is its number (so an emptied row after the
// open top stores 0); every value is its number, an empty box 0. Refuses,
// naming the row, a step's bound or value that is not a plain number, a value
// out of range for `displayAsPrice` (unit prices: 0 or more; percentages: 0
// to 100) and a step that holds no quantity (see above). The rows after the
// open top are no steps: a value of theirs that would be refused is stored as
// 0, since the editor shows them disabled and nothing prices with them.
Result<StoredLadder> StoredLadderOf(const LadderBoxes &boxes, bool displayAsPrice);

// The step of the ladder whose upper bound reads below its lower bound, or
// nothing; what StoredLadderOf refuses, for an editor that warns as soon as
// the bound is left.
std::optional<int> EmptyStep(const LadderBoxes &boxes);
// The refusal of that step: kErrEmptyLadderStep with the message.
Error emptyStepError(const LadderBoxes &boxes, int row);

// ---- Pricing ------------------------------------------------------------

// One step of a stored ladder, as the order lists and applies it.
struct DiscountStep {
    double lower = 1;
    QString to;       // the upper bound as stored, trimmed: a number or "+"
    double upper = 0; // the number read from `to`; 0 for "+"
    double value = 0;
    // Holds every quantity from `lower` up: the open top, and (as the order
    // has always read the bounds) any bound that reads 0 or less.
    bool open() const { return upper <= 0; }
    bool operator==(const DiscountStep &) const = default;
};

// The steps of a stored ladder in order, the last one the open top; a ladder
// without an open top has five. A bound stored empty (Null) counts as the
// open top. Each step's lower bound is the previous bound plus 1, the first
// 1; a Null value reads 0.
std::vector<DiscountStep> DiscountSteps(const StoredLadder &ladder);

// The first step that holds the quantity: lower <= quantity <= upper, or
// lower <= quantity for an open step. Nothing when none does (0, or a
// quantity above the last bound of a ladder without an open top); the order
// then keeps the discount it applied before.
std::optional<int> StepForQuantity(const std::vector<DiscountStep> &steps, double quantity);

// The discount an order line is priced with; none is 0 percent.
struct AppliedDiscount {
    double value = 0;
    bool unitPrice = false; // the scheme's DisplayAsPrice
    bool operator==(const AppliedDiscount &) const = default;
};

// The unit price of a line: the value itself for a unit-price discount,
// otherwise the list price less the value in percent. Not rounded; the
// order shows it as money ("0.00", FormatMoney).
double UnitPrice(double listPrice, const AppliedDiscount &discount);

} // namespace kv::discount
