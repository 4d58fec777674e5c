/*
 * Turns discount ladder steps into the list's fixed-width texts and reads them back, so the
 * quantity rule works from exactly what the dialog shows. DiscountRows formats each step from
 * DiscountSteps with DiscountRowText. ParseDiscountRow splits a text at the first "-" and the "="
 * after it. ApplyQuantityRule parses every row and lets StepForQuantity choose the first step that
 * holds the ordered quantity.
 */
#include "catalogue-db/order/DiscountRows.h"

#include "catalogue-db/Numbers.h"

namespace kv::order {

QString DiscountRowText(double lower, const QString &to, double value, bool displayAsPrice, const QString &currency)
{
    // For lower 1, to "10 " and 5 percent: "1-10" is padded with blanks to 15 characters, then
    // "=5.00%" is appended.
    const QString range = FormatPlainDecimal(lower) + QLatin1Char('-') + to.trimmed();
    return range.leftJustified(kDiscountRangeWidth, QLatin1Char(' ')) + QLatin1Char('=') + FormatMoney(value)
           + (displayAsPrice ? currency : QStringLiteral("%"));
}

QStringList DiscountRows(const discount::StoredLadder &ladder, bool displayAsPrice, const QString &currency)
{
    QStringList rows;
    for (const discount::DiscountStep &step : discount::DiscountSteps(ladder))
        rows << DiscountRowText(step.lower, step.to, step.value, displayAsPrice, currency);
    return rows;
}

QStringList DiscountRows(const catalogue::DiscountScheme &scheme, const QString &currency)
{
    return DiscountRows(scheme.ladder, scheme.displayAsPrice, currency);
}

std::optional<DiscountRow> ParseDiscountRow(const QString &text, const QString &currency)
{
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    // The "=" is searched for only after the dash, so an "=" that comes before it does not count.
    const qsizetype equals = text.indexOf(QLatin1Char('='), dash + 1);
    if (equals < 0)
        return std::nullopt;
    DiscountRow row;
    row.step.lower = ReadLeadingNumber(text.left(dash));
    row.step.to = text.mid(dash + 1, equals - dash - 1).trimmed();
    row.step.upper = ReadLeadingNumber(row.step.to);
    const QString rest = text.mid(equals + 1);
    // A "%" anywhere after "=" makes this a percentage row; otherwise it is a unit-price row. For
    // "1-10 =5.00$" with currency "$", rest is "5.00$", end is 4, and the value is 5.00.
    qsizetype end = rest.indexOf(QLatin1Char('%'));
    if (end < 0) {
        row.unitPrice = true;
        end = currency.isEmpty() ? rest.size() : rest.indexOf(currency);
        // When the currency text is not found, the value runs to the end of the row.
        if (end < 0)
            end = rest.size();
    }
    row.step.value = ReadLeadingNumber(rest.left(end));
    return row;
}

QString QuantityText(const QString &typed)
{
    // Only an empty or all-blank text is changed; " 3 " stays as typed, blanks included.
    return typed.trimmed().isEmpty() ? QStringLiteral("1") : typed;
}

double OrderedQuantity(const QString &typed)
{
    return ReadLeadingNumber(QuantityText(typed));
}

QuantityChoice ApplyQuantityRule(const QStringList &rows, const QString &quantityText, const QuantityChoice &previous,
                                 const QString &currency)
{
    // A row that cannot be read gets a step no quantity reaches, so the
    // steps keep the rows' positions.
    std::vector<discount::DiscountStep> steps;
    std::vector<bool> unitPrice;
    steps.reserve(std::size_t(rows.size()));
    for (const QString &text : rows) {
        const auto row = ParseDiscountRow(text, currency);
        discount::DiscountStep never;
        never.lower = 1;
        never.upper = 0.5;
        steps.push_back(row ? row->step : never);
        // unitPrice is filled in step with steps, so the same index reads both.
        unitPrice.push_back(row && row->unitPrice);
    }
    // The index found in steps is also the row's index in rows, because an unreadable row still
    // adds a step.
    const auto found = discount::StepForQuantity(steps, OrderedQuantity(quantityText));
    // When no row holds the quantity, the previous choice is returned as it was, including its
    // selected row.
    if (!found)
        return previous;
    return QuantityChoice{*found, discount::AppliedDiscount{steps[std::size_t(*found)].value,
                                                            unitPrice[std::size_t(*found)]}};
}

} // namespace kv::order
