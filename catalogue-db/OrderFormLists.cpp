/*
 * Reads a catalogue's order labels and its payment or shipping choices in ID order. Also holds the
 * small rules the order forms apply to them: finding a caption, keeping a remembered list position
 * in range and tidying the percentage box. The table is chosen by enum through tableName; only the
 * catalogue Code is bound.
 */
#include "catalogue-db/OrderFormLists.h"

#include "catalogue-db/Numbers.h"

#include <algorithm>

namespace kv::catalogue {

QString tableName(LabelTable table)
{
    // Every value but Web maps to OrderLabel.
    return table == LabelTable::Web ? QStringLiteral("WebOrderLabel") : QStringLiteral("OrderLabel");
}

QString tableName(ChoiceTable table)
{
    return table == ChoiceTable::Ship ? QStringLiteral("ShipChoices") : QStringLiteral("PaymentChoices");
}

Result<std::vector<OrderLabel>> ReadOrderLabels(db::Database &db, LabelTable table, int catalogCode)
{
    // The table name comes from the two above, never from the caller's text.
    auto rs = db.openRecordset(QStringLiteral("SELECT ID, LabelName, DefaultName FROM %1 WHERE CatalogCode = ? "
                                              "ORDER BY ID")
                                   .arg(tableName(table)),
                               {catalogCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<OrderLabel> labels;
    for (; !rs->eof(); rs->moveNext())
        labels.push_back({rs->value(0).toInt(), rs->value(1).toString(), rs->value(2).toString()});
    return labels;
}

Result<std::vector<OrderChoice>> ReadOrderChoices(db::Database &db, ChoiceTable table, int catalogCode)
{
    auto rs = db.openRecordset(
        QStringLiteral("SELECT ID, Name FROM %1 WHERE CatalogCode = ? ORDER BY ID").arg(tableName(table)),
        {catalogCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<OrderChoice> choices;
    for (; !rs->eof(); rs->moveNext())
        choices.push_back({rs->value(0).toInt(), rs->value(1).toString()});
    return choices;
}

QString CaptionFor(const std::vector<OrderLabel> &labels, const QString &designText)
{
    // A linear search that stops at the first match, so with duplicate DefaultNames the row with
    // the lowest ID wins for a list from ReadOrderLabels.
    const auto found = std::find_if(labels.begin(), labels.end(), [&](const OrderLabel &label) {
        return label.defaultName.compare(designText, Qt::CaseInsensitive) == 0;
    });
    return found == labels.end() ? designText : found->labelName;
}

int PositionInList(int remembered, int count)
{
    // Returning early keeps clamp's upper bound, count - 1, from falling below its lower bound.
    // Remembered 7 with count 3 gives 2; remembered -4 gives 0.
    if (count <= 0)
        return -1;
    return std::clamp(remembered, 0, count - 1);
}

QString PercentageBoxText(const QString &text)
{
    if (text.isEmpty())
        return text;
    // "150x" reads as 150 and is held at 100, "-3" becomes 0, and FormatMoney writes the result.
    const double value = std::clamp(ReadLeadingNumber(text), 0.0, 100.0);
    return FormatMoney(value);
}

} // namespace kv::catalogue
