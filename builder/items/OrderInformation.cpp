#include "builder/items/OrderInformation.h"

#include "builder/items/ItemRecords.h"
#include "builder/items/NameRules.h"
#include "catalogue-db/Numbers.h"

namespace kv::items {

QString noDiscountText() { return QStringLiteral("[None]"); }

Result<std::optional<OrderInformation>> ReadOrderInformation(db::Database &db, int itemCode)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT Shipping, Discount FROM ItemMaster WHERE Code = ?"), {itemCode},
                               db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->eof())
        return std::optional<OrderInformation>();
    OrderInformation info;
    const QVariant shipping = rs->value(0);
    if (!shipping.isNull())
        info.shippingText = FormatPlainDecimal(shipping.toDouble());
    info.discountCode = rs->value(1).toInt();
    return std::optional<OrderInformation>(info);
}

std::optional<double> ShippingFromText(const QString &text)
{
    // The same numbers a price box takes.
    return PriceFromText(text);
}

Error shippingNotNumberError(const QString &text)
{
    return Error{kErrPriceNotNumber,
                 QStringLiteral("The shipping base cost \"%1\" is not a number. Please enter it as digits with at "
                                "most one decimal point.")
                     .arg(text.trimmed())};
}

Result<void> StoreOrderInformation(db::Database &db, int itemCode, const QString &shippingText, int discountCode)
{
    const auto shipping = ShippingFromText(shippingText);
    if (!shipping)
        return shippingNotNumberError(shippingText);
    if (!db.execute(QStringLiteral("UPDATE ItemMaster SET Shipping = ?, Discount = ? WHERE Code = ?"),
                    {*shipping, discountCode, itemCode}))
        return db.lastError();
    if (db.changes() == 0)
        return recordDeletedError();
    return {};
}

Result<std::vector<DiscountChoice>> DiscountChoices(db::Database &db)
{
    auto rs = db.openRecordset(
        QStringLiteral("SELECT DiscountCode, DiscountName FROM DiscountMaster ORDER BY DiscountCode"), {},
        db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<DiscountChoice> choices{{0, noDiscountText()}};
    for (; !rs->eof(); rs->moveNext())
        choices.push_back({rs->value(0).toInt(), rs->value(1).toString()});
    return choices;
}

int DiscountChoiceIndex(const std::vector<DiscountChoice> &choices, int discountCode)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].code == discountCode)
            return int(i);
    }
    return 0;
}

Result<std::vector<ItemSetLink>> ItemSetLinks(db::Database &db, int itemCode)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT m.SetCode, m.SetName FROM SetUsed u "
                                              "JOIN SetMaster m ON m.SetCode = u.SetCode "
                                              "WHERE u.ItemCode = ? ORDER BY u.rowid"),
                               {itemCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<ItemSetLink> links;
    for (; !rs->eof(); rs->moveNext())
        links.push_back({rs->value(0).toInt(), rs->value(1).toString().trimmed()});
    return links;
}

Result<void> AddItemSetLink(db::Database &db, int itemCode, int setCode)
{
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto found = db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM SetMaster WHERE SetCode = ?) "
                                                "* (SELECT COUNT(*) FROM ItemMaster WHERE Code = ?)"),
                                 {setCode, itemCode});
    if (!found)
        return db.lastError();
    if (found->toInt() == 0)
        return recordDeletedError();
    if (!db.execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {itemCode, setCode})
        || !tx.commit())
        return db.lastError();
    return {};
}

Result<bool> RemoveItemSetLink(db::Database &db, int itemCode, int setCode)
{
    if (!db.execute(QStringLiteral("DELETE FROM SetUsed WHERE rowid = (SELECT MIN(rowid) FROM SetUsed "
                                   "WHERE ItemCode = ? AND SetCode = ?)"),
                    {itemCode, setCode}))
        return db.lastError();
    return db.changes() > 0;
}

} // namespace kv::items
