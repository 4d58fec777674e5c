/*
 * Reads the option sets, their elements, item-to-set links, discount schemes and an item's
 * shipping and scheme from the catalogue database. Each function opens one snapshot recordset with
 * its values bound and copies the rows into plain structs. When the recordset cannot be opened,
 * the database's last error becomes the failed Result. The category-wide readers also check the
 * recordset's own error after the loop. schemeOfRow is shared by both scheme readers and fills a
 * DiscountScheme from the named columns of the current row.
 */
#include "catalogue-db/OrderData.h"

#include "catalogue-db/Numbers.h"

namespace kv::catalogue {

namespace {

// Column names of ladder row i: row 0 gives To0 and Disc0, row 2 gives To2 and Disc2.
QString toField(int row) { return QStringLiteral("To%1").arg(row); }
QString discField(int row) { return QStringLiteral("Disc%1").arg(row); }

// Reads the current row by column name, so the recordset must stand on a row of a query that
// selects the DiscountMaster columns; both callers use SELECT *.
DiscountScheme schemeOfRow(db::Recordset &rs)
{
    DiscountScheme scheme;
    scheme.code = rs.value(QStringLiteral("DiscountCode")).toInt();
    scheme.name = rs.text(QStringLiteral("DiscountName")).trimmed();
    scheme.label = rs.text(QStringLiteral("DiscountLabel")).trimmed();
    scheme.displayAsPrice = rs.value(QStringLiteral("DisplayAsPrice")).toInt() != 0;
    for (int i = 0; i < discount::kLadderRows; ++i) {
        scheme.ladder.to[i] = rs.text(toField(i)).trimmed();
        const QVariant value = rs.value(discField(i));
        if (!value.isNull())
            scheme.ladder.value[i] = value.toDouble();
    }
    return scheme;
}

} // namespace

// ---- Option sets ----------------------------------------------------------

Result<std::vector<OptionSet>> ListOptionSets(db::Database &db)
{
    // Columns are read by position 0 to 2, so their order must match the SELECT list.
    auto rs = db.openRecordset(QStringLiteral("SELECT SetCode, SetName, SetLabel FROM SetMaster ORDER BY SetCode"),
                               {}, db::RecordsetType::Snapshot);
    // A null recordset means the query could not be opened; the database's last error is returned
    // as the failure.
    if (!rs)
        return db.lastError();
    std::vector<OptionSet> sets;
    for (; !rs->eof(); rs->moveNext())
        sets.push_back({rs->value(0).toInt(), rs->value(1).toString().trimmed(), rs->value(2).toString().trimmed()});
    return sets;
}

// rowid both orders the elements and becomes SetElement::id, narrowed to int by toInt.
Result<std::vector<SetElement>> ListSetElements(db::Database &db, int setCode)
{
    auto rs = db.openRecordset(
        QStringLiteral("SELECT rowid, SetElement FROM SetDetail WHERE SetCode = ? ORDER BY rowid"), {setCode},
        db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<SetElement> elements;
    for (; !rs->eof(); rs->moveNext())
        elements.push_back({rs->value(0).toInt(), rs->value(1).toString().trimmed()});
    return elements;
}

// The inner join is what leaves out links whose SetMaster row is gone. Ordering by the link's
// rowid, not the set's, keeps the order in which the links were added.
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

// Unlike ItemSetLinks, the name is kept untrimmed and rows are grouped by item Code. operator[]
// creates an item's list on its first row, so an item without links has no key.
Result<QHash<int, std::vector<ItemSetLink>>> ItemSetLinksOfCategory(db::Database &db, int categoryCode)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT u.ItemCode, m.SetCode, m.SetName FROM SetUsed u "
                                              "JOIN SetMaster m ON m.SetCode = u.SetCode "
                                              "WHERE u.ItemCode IN (SELECT Code FROM ItemMaster WHERE CategoryCode = ?) "
                                              "ORDER BY u.rowid"),
                               {categoryCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    QHash<int, std::vector<ItemSetLink>> links;
    for (; !rs->eof(); rs->moveNext())
        links[rs->value(0).toInt()].push_back({rs->value(1).toInt(), rs->value(2).toString()});
    // Checked after the loop, so a step that failed part-way is reported instead of returning the
    // rows read so far as success.
    if (rs->lastError())
        return rs->lastError();
    return links;
}

// The subquery picks each set linked by any item of the category. Through IN, a set linked by
// several items is still read once. Texts are appended under their SetCode in rowid order.
Result<QHash<int, QStringList>> SetElementsOfCategory(db::Database &db, int categoryCode)
{
    auto rs = db.openRecordset(
        QStringLiteral("SELECT SetCode, SetElement FROM SetDetail WHERE SetCode IN (SELECT u.SetCode FROM SetUsed u "
                       "JOIN ItemMaster i ON i.Code = u.ItemCode WHERE i.CategoryCode = ?) ORDER BY rowid"),
        {categoryCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    QHash<int, QStringList> elements;
    for (; !rs->eof(); rs->moveNext())
        elements[rs->value(0).toInt()] << rs->value(1).toString();
    if (rs->lastError())
        return rs->lastError();
    return elements;
}

// ---- Discount schemes -----------------------------------------------------

Result<std::vector<DiscountSchemeName>> ListDiscountSchemes(db::Database &db)
{
    auto rs = db.openRecordset(
        QStringLiteral("SELECT DiscountCode, DiscountName FROM DiscountMaster ORDER BY DiscountCode"), {},
        db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<DiscountSchemeName> names;
    for (; !rs->eof(); rs->moveNext())
        names.push_back({rs->value(0).toInt(), rs->value(1).toString().trimmed()});
    return names;
}

Result<std::optional<DiscountScheme>> ReadDiscountScheme(db::Database &db, int code)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM DiscountMaster WHERE DiscountCode = ?"), {code},
                               db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    // eof on the fresh recordset means no scheme has this code: an empty optional, not an error.
    if (rs->eof())
        return std::optional<DiscountScheme>();
    DiscountScheme scheme = schemeOfRow(*rs);
    scheme.code = code;
    return std::optional<DiscountScheme>(scheme);
}

// Discount > 0 leaves out items without a scheme (0). Through IN, a scheme shared by many items is
// read once.
Result<QHash<int, DiscountScheme>> DiscountSchemesOfCategory(db::Database &db, int categoryCode)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM DiscountMaster WHERE DiscountCode IN "
                                              "(SELECT Discount FROM ItemMaster WHERE CategoryCode = ? AND Discount > 0)"),
                               {categoryCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    QHash<int, DiscountScheme> schemes;
    for (; !rs->eof(); rs->moveNext()) {
        DiscountScheme scheme = schemeOfRow(*rs);
        // Replaces the trimmed label from schemeOfRow with the text as stored, blanks kept.
        scheme.label = rs->text(QStringLiteral("DiscountLabel"));
        // Keyed by the scheme's own DiscountCode column.
        schemes.insert(scheme.code, std::move(scheme));
    }
    if (rs->lastError())
        return rs->lastError();
    return schemes;
}

// ---- An item's order information ------------------------------------------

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
    // A Null Shipping leaves shippingText empty; a stored 12.5 becomes "12.5" through
    // FormatPlainDecimal.
    if (!shipping.isNull())
        info.shippingText = FormatPlainDecimal(shipping.toDouble());
    // A Null Discount reads as 0 through toInt, the same as no scheme.
    info.discountCode = rs->value(1).toInt();
    return std::optional<OrderInformation>(info);
}

} // namespace kv::catalogue
