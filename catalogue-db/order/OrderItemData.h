#pragma once

// What the add-to-order dialog reads of one item: its order row (name, part
// number, list price, discount scheme), its scheme with the ladder, and its
// option sets with their choices. Every query binds its values; an item that
// is not there reads as nothing, which differs from a read that failed.

#include "catalogue-db/OrderData.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv::order {

// One option set of an item as the dialog shows it: a label and a list.
struct ItemOptionSet {
    int setCode = 0;
    QString name;         // trimmed
    QString label;        // trimmed; the caption beside the list and the description's word
    QStringList elements; // trimmed, alphabetical (letter case ignored, as the column compares)
    bool operator==(const ItemOptionSet &) const = default;
};

// The sets linked to the item, in set-code order, each with its elements in
// alphabetical order. A set linked twice is listed once; a set without
// elements is left out (the dialog would show an empty list for it).
Result<std::vector<ItemOptionSet>> ReadItemOptionSets(db::Database &db, qint64 itemCode);

// The item's row as an order line needs it.
struct OrderItem {
    qint64 code = 0;
    QString itemName;     // trimmed; "" for Null
    QString partNo;       // trimmed; "" for Null
    double price = 0;     // the list price; 0 for Null
    int discountCode = 0; // the item's discount scheme; 0: none
    bool operator==(const OrderItem &) const = default;
};

// Nothing when no item has this code.
Result<std::optional<OrderItem>> ReadOrderItem(db::Database &db, qint64 itemCode);

// The item's discount scheme (catalogue::ReadDiscountScheme): nothing when the
// item has none (code 0) or its code names no scheme.
Result<std::optional<catalogue::DiscountScheme>> ReadItemScheme(db::Database &db, const OrderItem &item);

// Everything the dialog is filled from, read in one go.
struct OrderDialogData {
    OrderItem item;
    std::optional<catalogue::DiscountScheme> scheme;
    std::vector<ItemOptionSet> sets;
};

// Nothing when no item has this code.
Result<std::optional<OrderDialogData>> ReadOrderDialogData(db::Database &db, qint64 itemCode);

} // namespace kv::order
