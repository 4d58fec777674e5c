#pragma once

// The lines of one catalogue's order, without any window: what the add-to-
// order dialog adds, the order form lists, totals, mails and prints. Each
// line keeps its number, texts and money as numbers and, beside them, what
// tells two lines apart (the item's code and the choices) and what a merge
// re-prices with (the list price and the item's discount ladder). Money is
// held rounded to the cent (kv::RoundMoney): each amount is made from the
// cents shown, and becomes text only when it is shown or written
// (LineTexts).
//
// - Adding: a quantity of 0 or less adds nothing. A line for the same item
//   code with the same choices (compared exactly, never the description
//   text) takes the new quantity: its quantity becomes the sum, shown as
//   plain decimal text ("3", "2.5"), its unit price the one of the ladder
//   step that holds the sum (the previous unit price stays when no step
//   holds it, as the quantity rule keeps the discount it applied before; a
//   line without a scheme keeps its price), and its amount is recomputed.
//   Otherwise a new line is appended: numbered one above the highest number
//   in use (so no two lines ever share a number, whatever was removed), unit
//   price the applied discount's unit price, quantity rounded to the cent
//   and shown as money ("2.00"), amount quantity x unit price.
// - Changing a quantity (the change-quantity dialog): 0 or less removes the
//   line, the others keep their numbers; otherwise the quantity becomes the
//   one given, shown plain, and the amount quantity x the unchanged unit
//   price.

#include "catalogue-db/DiscountLadder.h"
#include "catalogue-db/OrderData.h"
#include "catalogue-db/order/OrderItemData.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv::order {

struct OrderLine {
    int no = 0;          // the line's own number, never renumbered
    QString itemNo;      // the item's part number
    QString description; // item name, then ", " label " " choice for each set
    double unitPrice = 0; // money
    double quantity = 0;
    // A line as added shows its quantity as money ("2.00"); after a merge or
    // a change it shows it plain ("2").
    bool quantityAsMoney = true;
    double amount = 0;   // money

    qint64 itemCode = 0;
    QStringList choices; // the chosen element of each option set, in order

    // What a merge re-prices with.
    double listPrice = 0;
    discount::StoredLadder ladder;
    bool displayAsPrice = false;
    bool hasScheme = false;

    bool operator==(const OrderLine &) const = default;
};

// What the dialog's OK hands over.
struct NewLine {
    OrderItem item;
    std::optional<catalogue::DiscountScheme> scheme;
    QStringList setLabels; // the label of each option set shown, in order
    QStringList choices;   // the element chosen in each of those sets
    discount::AppliedDiscount discount; // what the quantity rule applied
    double quantity = 0;   // OrderedQuantity of the dialog's text
};

// "Shirt, Size L, Colour Red": the item name, then for each set ", ", its
// label, a blank and its choice. Labels and choices pair up by position; a
// label without a choice adds the label and a blank.
QString LineDescription(const QString &itemName, const QStringList &setLabels, const QStringList &choices);

// Quantity x unit price, as money.
double LineAmount(double quantity, double unitPrice);

// The unit price, as money, a discount gives an item of `listPrice`.
double UnitPriceOf(double listPrice, const discount::AppliedDiscount &discount);

// The line's quantity as the form shows it.
QString QuantityText(const OrderLine &line);
// The six texts of the form's line list, in column order: number, item
// number, description, unit price "0.00", quantity, amount "0.00".
QStringList LineTexts(const OrderLine &line);

enum class LineChange { None, Added, Merged, Changed, Removed };

struct LineOutcome {
    LineChange change = LineChange::None;
    int index = -1; // the line added, merged into or changed; the removed line's former place
    bool operator==(const LineOutcome &) const = default;
};

class OrderLines
{
public:
    const std::vector<OrderLine> &lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    const OrderLine &at(int index) const { return m_lines.at(std::size_t(index)); }

    // The number a new line takes: one above the highest in use, 1 for none.
    int nextNumber() const;

    // Adds or merges the line (see above).
    LineOutcome add(const NewLine &line);
    // The change-quantity dialog's outcome for line `index` (see above).
    // An index out of range changes nothing.
    LineOutcome changeQuantity(int index, double quantity);
    // Removes line `index`; the others keep their numbers.
    LineOutcome remove(int index);
    // Every line removed (Clear All).
    void clear() { m_lines.clear(); }

private:
    std::vector<OrderLine> m_lines;
};

} // namespace kv::order
