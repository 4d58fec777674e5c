/*
 * Reads what the add-to-order dialog needs for one item: its row, its discount scheme and its
 * option sets. ReadOrderDialogData calls the readers in that order and stops at the first error.
 * An item that does not exist gives an empty optional, not an error.
 */
#include "catalogue-db/order/OrderItemData.h"

namespace kv::order {

Result<std::vector<ItemOptionSet>> ReadItemOptionSets(db::Database &db, qint64 itemCode)
{
    // Each linked set once, whatever the number of its links; its elements
    // sorted as the column compares (letter case ignored), ties in the order
    // they were added.
    auto rs = db.openRecordset(QStringLiteral("SELECT m.SetCode, m.SetName, m.SetLabel, d.SetElement "
                                              "FROM SetMaster m JOIN SetDetail d ON d.SetCode = m.SetCode "
                                              "WHERE m.SetCode IN (SELECT SetCode FROM SetUsed WHERE ItemCode = ?) "
                                              "ORDER BY d.SetCode, d.SetElement, d.rowid"),
                               {itemCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<ItemOptionSet> sets;
    for (; !rs->eof(); rs->moveNext()) {
        // Rows come sorted by SetCode, so comparing with the last set is enough to start a new
        // one. A set with no SetDetail rows does not appear at all, because of the inner join.
        const int code = rs->value(0).toInt();
        if (sets.empty() || sets.back().setCode != code)
            sets.push_back({code, rs->value(1).toString().trimmed(), rs->value(2).toString().trimmed(), {}});
        sets.back().elements << rs->value(3).toString().trimmed();
    }
    return sets;
}

Result<std::optional<OrderItem>> ReadOrderItem(db::Database &db, qint64 itemCode)
{
    auto rs = db.openRecordset(
        QStringLiteral("SELECT Code, ItemName, PartNo, Price, Discount FROM ItemMaster WHERE Code = ?"), {itemCode},
        db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    // No item with that code: an empty optional, not an error.
    if (rs->eof())
        return std::optional<OrderItem>();
    OrderItem item;
    item.code = rs->value(0).toLongLong();
    item.itemName = rs->value(1).toString().trimmed();
    item.partNo = rs->value(2).toString().trimmed();
    item.price = rs->value(3).toDouble();
    item.discountCode = rs->value(4).toInt();
    return std::optional<OrderItem>(item);
}

Result<std::optional<catalogue::DiscountScheme>> ReadItemScheme(db::Database &db, const OrderItem &item)
{
    // Discount code 0 means the item has no scheme, and the database is not read.
    if (item.discountCode == 0)
        return std::optional<catalogue::DiscountScheme>();
    // The scheme read is passed on as it is, whether it is an error, an empty optional or a
    // scheme.
    return catalogue::ReadDiscountScheme(db, item.discountCode);
}

Result<std::optional<OrderDialogData>> ReadOrderDialogData(db::Database &db, qint64 itemCode)
{
    auto item = ReadOrderItem(db, itemCode);
    if (!item)
        return item.error();
    if (!item.value())
        return std::optional<OrderDialogData>();
    OrderDialogData data;
    data.item = *item.value();
    auto scheme = ReadItemScheme(db, data.item);
    if (!scheme)
        return scheme.error();
    // The scheme may be an empty optional when the item has no discount; it is stored as such.
    data.scheme = std::move(scheme.value());
    auto sets = ReadItemOptionSets(db, itemCode);
    if (!sets)
        return sets.error();
    data.sets = std::move(sets.value());
    return std::optional<OrderDialogData>(std::move(data));
}

} // namespace kv::order
