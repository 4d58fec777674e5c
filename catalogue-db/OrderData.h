#pragma once

// What an order is made from, as every program reads it: the option sets
// (SetMaster) with their elements (SetDetail), an item's links to sets
// (SetUsed), the quantity discount schemes (DiscountMaster) with their
// labels and ladders, and an item's shipping base cost and scheme. Sets and
// schemes belong to no catalogue. Every query binds its values; a row that is
// not there reads as nothing, which differs from a read that failed. The
// builder's dialogs write these rows (builder/items).

#include "catalogue-db/DiscountLadder.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv::catalogue {

// ---- Option sets ----------------------------------------------------------

struct OptionSet {
    int code = 0;
    QString name;  // trimmed
    QString label; // trimmed; what the viewer shows beside the set's choices
};

// Every set in creation order.
Result<std::vector<OptionSet>> ListOptionSets(db::Database &db);

// One choice of a set. The id names the row while the database stays open
// (the element rows have no code of their own); the set manager's list
// carries it beside the text.
struct SetElement {
    int id = 0;
    QString text; // trimmed
};

// The set's elements in the order they were added.
Result<std::vector<SetElement>> ListSetElements(db::Database &db, int setCode);

// One link of an item to a set.
struct ItemSetLink {
    int setCode = 0;
    QString setName; // trimmed
};
// The item's links in the order they were added; a link whose set is gone is
// left out, a set linked twice is listed twice.
Result<std::vector<ItemSetLink>> ItemSetLinks(db::Database &db, int itemCode);

// The links of every item of the category `categoryCode`, by item Code, each
// item's in the order they were added (as ItemSetLinks), but every text as
// stored, untrimmed: the web site writes the names as they were typed.
Result<QHash<int, std::vector<ItemSetLink>>> ItemSetLinksOfCategory(db::Database &db, int categoryCode);

// The elements' texts of every set an item of the category links to, by set
// Code, each set's in the order they were added (as ListSetElements), as
// stored, untrimmed.
Result<QHash<int, QStringList>> SetElementsOfCategory(db::Database &db, int categoryCode);

// ---- Discount schemes -----------------------------------------------------

struct DiscountSchemeName {
    int code = 0;
    QString name; // trimmed; a missing name reads ""
};

// Every scheme in the order of the table (creation order).
Result<std::vector<DiscountSchemeName>> ListDiscountSchemes(db::Database &db);

struct DiscountScheme {
    int code = 0;
    QString name;  // trimmed
    QString label; // trimmed
    bool displayAsPrice = false;
    discount::StoredLadder ladder; // a scheme never saved has Null bounds and values
};

// Nothing when no scheme has this code.
Result<std::optional<DiscountScheme>> ReadDiscountScheme(db::Database &db, int code);

// The schemes the items of the category `categoryCode` use, by scheme code;
// the label as stored, untrimmed, for the web site as above.
Result<QHash<int, DiscountScheme>> DiscountSchemesOfCategory(db::Database &db, int categoryCode);

// ---- An item's order information ------------------------------------------

struct OrderInformation {
    QString shippingText; // the stored number as text; "" for Null
    int discountCode = 0; // 0: none
};

// The item's shipping base cost and discount scheme (ItemMaster.Shipping and
// .Discount); nothing when no item has this Code.
Result<std::optional<OrderInformation>> ReadOrderInformation(db::Database &db, int itemCode);

} // namespace kv::catalogue
