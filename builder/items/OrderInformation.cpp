/*
 * Stores an item's order settings and manages its option-set links. StoreOrderInformation reads
 * the shipping text as a price is read, then tests the discount scheme and updates the item inside
 * one transaction. DiscountChoices builds the scheme list the dialog shows, and
 * DiscountChoiceIndex finds an item's scheme in it. AddItemSetLink and RemoveItemSetLink add and
 * remove one SetUsed row at a time.
 */
#include "builder/items/OrderInformation.h"

#include "builder/items/ItemRecords.h"
#include "builder/items/NameRules.h"

namespace kv::items {

QString noDiscountText() { return QStringLiteral("[None]"); }

std::optional<double> ShippingFromText(const QString &text)
{
    // The same numbers a price box takes.
    return PriceFromText(text);
}

Error shippingNotNumberError(const QString &text)
{
    // Uses the price box's error code, kErrPriceNotNumber; the message quotes the text trimmed.
    return Error{kErrPriceNotNumber,
                 QStringLiteral("The shipping base cost \"%1\" is not a number. Please enter it as digits with at "
                                "most one decimal point.")
                     .arg(text.trimmed())};
}

Result<void> StoreOrderInformation(db::Database &db, int itemCode, const QString &shippingText, int discountCode)
{
    const auto shipping = ShippingFromText(shippingText);
    // Text that is no number is refused before any transaction starts.
    if (!shipping)
        return shippingNotNumberError(shippingText);
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    // The list offered the scheme when it was read; another builder may have
    // deleted it since, and the item would then name no scheme. An item that
    // names a missing scheme already (an older file) keeps it: the wizard
    // stores back what it read.
    if (discountCode != 0) {
        // The sum is nonzero when the scheme exists or the item already names it. For example,
        // with scheme 5 deleted, an item whose Discount is 5 gives 0 + 1 and is stored, while an
        // item whose Discount is 3 gives 0 + 0 and fails.
        const auto found = db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM DiscountMaster WHERE DiscountCode = ?) "
                                                    "+ (SELECT COUNT(*) FROM ItemMaster WHERE Code = ? AND Discount = ?)"),
                                     {discountCode, itemCode, discountCode});
        if (!found)
            return db.lastError();
        if (found->toInt() == 0)
            return recordDeletedError();
    }
    if (!db.execute(QStringLiteral("UPDATE ItemMaster SET Shipping = ?, Discount = ? WHERE Code = ?"),
                    {*shipping, discountCode, itemCode}))
        return db.lastError();
    // No changed row means no item has this code.
    if (db.changes() == 0)
        return recordDeletedError();
    if (!tx.commit())
        return db.lastError();
    return {};
}

Result<std::vector<DiscountChoice>> DiscountChoices(db::Database &db)
{
    const auto schemes = catalogue::ListDiscountSchemes(db);
    if (!schemes)
        return schemes.error();
    // Entry 0 is always [None] with code 0, ahead of the schemes in the order ListDiscountSchemes
    // gives them.
    std::vector<DiscountChoice> choices{{0, noDiscountText()}};
    for (const catalogue::DiscountSchemeName &scheme : schemes.value())
        choices.push_back({scheme.code, scheme.name});
    return choices;
}

int DiscountChoiceIndex(const std::vector<DiscountChoice> &choices, int discountCode)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].code == discountCode)
            return int(i);
    }
    // A code not in the list, such as a deleted scheme's, falls back to index 0, [None].
    return 0;
}

Result<void> AddItemSetLink(db::Database &db, int itemCode, int setCode)
{
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    // The product is zero when either the set or the item is missing: with the set present (1) and
    // the item gone (0) it gives 0 and the link is refused.
    const auto found = db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM SetMaster WHERE SetCode = ?) "
                                                "* (SELECT COUNT(*) FROM ItemMaster WHERE Code = ?)"),
                                 {setCode, itemCode});
    if (!found)
        return db.lastError();
    if (found->toInt() == 0)
        return recordDeletedError();
    // A pair that is already linked gets another row.
    if (!db.execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {itemCode, setCode})
        || !tx.commit())
        return db.lastError();
    return {};
}

Result<bool> RemoveItemSetLink(db::Database &db, int itemCode, int setCode)
{
    // Only the oldest matching row goes, so a pair linked twice keeps one link.
    if (!db.execute(QStringLiteral("DELETE FROM SetUsed WHERE rowid = (SELECT MIN(rowid) FROM SetUsed "
                                   "WHERE ItemCode = ? AND SetCode = ?)"),
                    {itemCode, setCode}))
        return db.lastError();
    // False when the item and the set had no link.
    return db.changes() > 0;
}

} // namespace kv::items
