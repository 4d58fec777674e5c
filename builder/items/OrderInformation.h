#pragma once

// Writing an item's order information for its dialog: the shipping base
// cost and the quantity discount scheme (ItemMaster.Shipping and .Discount),
// which the dialog's OK stores, and the item's links to option sets
// (SetUsed), which are added and removed at once; with the dialog's list of
// schemes. All by the item's Code; the caller re-reads any recordset it keeps
// on the item row. Reading them is shared by every program
// (catalogue-db/OrderData.h).

#include "catalogue-db/OrderData.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <optional>
#include <vector>

namespace kv::items {

QString noDiscountText(); // "[None]"

// The shipping cost a text stands for: the trimmed text, empty counting as 0.
// Nothing when the text is no number (two decimal points, a lone point).
std::optional<double> ShippingFromText(const QString &text);
// The refusal of such a text (kErrPriceNotNumber); its description is the
// message the dialog shows before it keeps the box and the row as they were.
Error shippingNotNumberError(const QString &text);

// Stores the shipping cost and the scheme into the item's row. A shipping
// text that is no number is refused and nothing is written; an item that is
// gone, or a scheme that is gone (deleted by another program since the list
// was read) and that the item does not name already, fails with
// db::ErrRecordDeleted, "Record is deleted.", and nothing is written.
Result<void> StoreOrderInformation(db::Database &db, int itemCode, const QString &shippingText, int discountCode);

// One entry of the dialog's discount list.
struct DiscountChoice {
    int code = 0;
    QString name;
};
// "[None]" carrying 0, then every scheme's name (trimmed; a missing name as
// "") in the order of the table.
Result<std::vector<DiscountChoice>> DiscountChoices(db::Database &db);
// The entry to select for an item's Discount: the one carrying that code, or
// "[None]" (index 0) when none does.
int DiscountChoiceIndex(const std::vector<DiscountChoice> &choices, int discountCode);

// The dialog lists the item's links with catalogue::ItemSetLinks.
// Adds a link, also when the item has one to this set already. A set or item
// that is gone fails with db::ErrRecordDeleted and nothing is added.
Result<void> AddItemSetLink(db::Database &db, int itemCode, int setCode);
// Removes the first link of the item to this set (one of two links to the
// same set). False when there was none.
Result<bool> RemoveItemSetLink(db::Database &db, int itemCode, int setCode);

} // namespace kv::items
