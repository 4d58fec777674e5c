/*
 * Builds and edits the order's lines. Free helpers make a line's description, unit price, amount
 * and column texts, and OrderLines holds the vector that add, changeQuantity and remove change.
 * add either merges into a line with the same item code and choices, re-pricing it from the ladder
 * stored on that line, or appends a new numbered line priced from the applied discount. Each
 * change reports what happened and at which index in a LineOutcome. A refused input returns the
 * default outcome, None at index -1, and leaves the lines untouched.
 */
#include "catalogue-db/order/OrderLines.h"

#include "catalogue-db/Numbers.h"

#include <algorithm>

namespace kv::order {

namespace {

// A quantity as its plain text reads: a sum of decimals (0.1 + 0.2) is held
// as the decimal the buyer sees, so a later merge compares it with a step's
// bound as shown.
double shownQuantity(double quantity)
{
    // The sum is turned into plain decimal text and its leading number is read back, so the held
    // double is the number that text shows rather than the raw binary sum.
    return ReadLeadingNumber(FormatPlainDecimal(quantity));
}

} // namespace

QString LineDescription(const QString &itemName, const QStringList &setLabels, const QStringList &choices)
{
    QString description = itemName;
    for (qsizetype i = 0; i < setLabels.size(); ++i)
        description += QStringLiteral(", ") + setLabels.at(i) + QLatin1Char(' ') + choices.value(i);
    return description;
}

double LineAmount(double quantity, double unitPrice)
{
    return RoundMoney(quantity * unitPrice);
}

double UnitPriceOf(double listPrice, const discount::AppliedDiscount &discount)
{
    return RoundMoney(discount::UnitPrice(listPrice, discount));
}

QString QuantityText(const OrderLine &line)
{
    return line.quantityAsMoney ? FormatMoney(line.quantity) : FormatPlainDecimal(line.quantity);
}

QStringList LineTexts(const OrderLine &line)
{
    return {QString::number(line.no), line.itemNo, line.description, FormatMoney(line.unitPrice), QuantityText(line),
            FormatMoney(line.amount)};
}

int OrderLines::nextNumber() const
{
    int highest = 0;
    for (const OrderLine &line : m_lines)
        highest = std::max(highest, line.no);
    return highest + 1;
}

LineOutcome OrderLines::add(const NewLine &line)
{
    // The test is a negated comparison, so a NaN quantity is refused as well as 0 and negatives.
    if (!(line.quantity > 0))
        return {};
    const auto same = std::find_if(m_lines.begin(), m_lines.end(), [&](const OrderLine &existing) {
        return existing.itemCode == line.item.code && existing.choices == line.choices;
    });
    if (same != m_lines.end()) {
        // The merged quantity is priced and its amount computed from this unrounded sum; only the
        // stored quantity takes its shown form.
        const double total = same->quantity + line.quantity;
        if (same->hasScheme) {
            const auto steps = discount::DiscountSteps(same->ladder);
            // The ladder and display flag come from the existing line as first added, not from the
            // new line's scheme. When no step holds the total, the unit price stays as it was.
            if (const auto step = discount::StepForQuantity(steps, total))
                same->unitPrice = UnitPriceOf(
                    same->listPrice, discount::AppliedDiscount{steps[std::size_t(*step)].value, same->displayAsPrice});
        }
        same->quantity = shownQuantity(total);
        same->quantityAsMoney = false;
        same->amount = LineAmount(total, same->unitPrice);
        return {LineChange::Merged, int(same - m_lines.begin())};
    }

    OrderLine added;
    added.no = nextNumber();
    added.itemNo = line.item.partNo;
    added.description = LineDescription(line.item.itemName, line.setLabels, line.choices);
    added.unitPrice = UnitPriceOf(line.item.price, line.discount);
    // The quantity as added is shown as money, and priced as shown.
    added.quantity = RoundMoney(line.quantity);
    added.quantityAsMoney = true;
    // The amount uses the quantity already rounded to the cent, so it matches the quantity shown.
    added.amount = LineAmount(added.quantity, added.unitPrice);
    added.itemCode = line.item.code;
    added.choices = line.choices;
    added.listPrice = line.item.price;
    if (line.scheme) {
        added.ladder = line.scheme->ladder;
        added.displayAsPrice = line.scheme->displayAsPrice;
        added.hasScheme = true;
    }
    m_lines.push_back(std::move(added));
    // count() - 1 is the index of the line just pushed to the end.
    return {LineChange::Added, count() - 1};
}

LineOutcome OrderLines::changeQuantity(int index, double quantity)
{
    if (index < 0 || index >= count())
        return {};
    if (!(quantity > 0))
        return remove(index);
    OrderLine &line = m_lines[std::size_t(index)];
    line.quantity = shownQuantity(quantity);
    line.quantityAsMoney = false;
    // The amount uses the quantity as given, not its shown form.
    line.amount = LineAmount(quantity, line.unitPrice);
    return {LineChange::Changed, index};
}

LineOutcome OrderLines::remove(int index)
{
    if (index < 0 || index >= count())
        return {};
    m_lines.erase(m_lines.begin() + index);
    return {LineChange::Removed, index};
}

} // namespace kv::order
