#include "catalogue-db/order/OrderLines.h"

#include "catalogue-db/Numbers.h"

#include <algorithm>

namespace kv::order {

QString LineDescription(const QString &itemName, const QStringList &setLabels, const QStringList &choices)
{
    QString description = itemName;
    for (qsizetype i = 0; i < setLabels.size(); ++i)
        description += QStringLiteral(", ") + setLabels.at(i) + QLatin1Char(' ') + choices.value(i);
    return description;
}

QString LineAmount(double quantity, const QString &unitPriceText)
{
    return FormatMoney(quantity * ReadLeadingNumber(unitPriceText));
}

double LineQuantity(const OrderLine &line)
{
    return ReadLeadingNumber(line.quantity);
}

QString UnitPriceText(double listPrice, const discount::AppliedDiscount &discount)
{
    return FormatMoney(discount::UnitPrice(listPrice, discount));
}

int OrderLines::nextNumber() const
{
    double highest = 0;
    for (const OrderLine &line : m_lines)
        highest = std::max(highest, ReadLeadingNumber(line.no));
    return int(highest) + 1;
}

LineOutcome OrderLines::add(const NewLine &line)
{
    if (!(line.quantity > 0))
        return {};
    const auto same = std::find_if(m_lines.begin(), m_lines.end(), [&](const OrderLine &existing) {
        return existing.itemCode == line.item.code && existing.choices == line.choices;
    });
    if (same != m_lines.end()) {
        const double total = LineQuantity(*same) + line.quantity;
        if (same->hasScheme) {
            const auto steps = discount::DiscountSteps(same->ladder);
            if (const auto step = discount::StepForQuantity(steps, total))
                same->unitPrice = UnitPriceText(
                    same->listPrice, discount::AppliedDiscount{steps[std::size_t(*step)].value, same->displayAsPrice});
        }
        same->quantity = FormatPlainDecimal(total);
        same->amount = LineAmount(total, same->unitPrice);
        return {LineChange::Merged, int(same - m_lines.begin())};
    }

    OrderLine added;
    added.no = QString::number(nextNumber());
    added.itemNo = line.item.partNo;
    added.description = LineDescription(line.item.itemName, line.setLabels, line.choices);
    added.unitPrice = UnitPriceText(line.item.price, line.discount);
    added.quantity = FormatMoney(line.quantity);
    added.amount = LineAmount(ReadLeadingNumber(added.quantity), added.unitPrice);
    added.itemCode = line.item.code;
    added.choices = line.choices;
    added.listPrice = line.item.price;
    if (line.scheme) {
        added.ladder = line.scheme->ladder;
        added.displayAsPrice = line.scheme->displayAsPrice;
        added.hasScheme = true;
    }
    m_lines.push_back(std::move(added));
    return {LineChange::Added, count() - 1};
}

LineOutcome OrderLines::changeQuantity(int index, double quantity)
{
    if (index < 0 || index >= count())
        return {};
    if (!(quantity > 0))
        return remove(index);
    OrderLine &line = m_lines[std::size_t(index)];
    line.quantity = FormatPlainDecimal(quantity);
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
