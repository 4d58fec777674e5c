/*
 * Saves a quantity discount scheme's ladder into DiscountMaster and handles creating, renaming and
 * deleting schemes. Creation, rename and deletion hand one static description of the table to the
 * shared named-record helpers. The ladder save checks the boxes first through StoredLadderOf, then
 * writes every row and the flag in one UPDATE with bound values.
 */
#include "builder/items/DiscountSchemes.h"

namespace kv::items {

QString duplicateDiscountText() { return QStringLiteral("Discount Name is Duplicate..."); }
QString newDiscountTitle() { return QStringLiteral("New Discount"); }
QString editDiscountTitle() { return QStringLiteral("Edit Discount"); }
QString emptyDiscountNameText() { return QStringLiteral("Please Enter Name of Discount"); }
QString deleteDiscountQuestion() { return QStringLiteral(" Are you sure want to delete Discount ?"); }
QString deleteConfirmTitle() { return QStringLiteral("Delete Confirm"); }
QString discountInUseText() { return QStringLiteral(" Discount can't be deleted because Discount used by Items"); }
QString deleteDiscountTitle() { return QStringLiteral("Delete Discount"); }

namespace {

// Column names for ladder row `row`; for example, row 2 gives To2 and Disc2.
QString toField(int row) { return QStringLiteral("To%1").arg(row); }
QString discField(int row) { return QStringLiteral("Disc%1").arg(row); }

const NamedList &discountSchemes()
{
    // Built once, on the first call, and shared by create, rename and delete, so all three use the
    // same table, columns and in-use query.
    static const NamedList list{
        QStringLiteral("DiscountMaster"),
        QStringLiteral("DiscountCode"),
        QStringLiteral("DiscountName"),
        QStringLiteral("DiscountLabel"),
        // Bounds and values stay Null until the ladder is first saved; the
        // editor shows such a scheme as one open row with an empty value.
        {discField(0), discField(1), discField(2), discField(3), discField(4)},
        // Any item of any catalogue; the shared item recordset is not used,
        // so its current row stays where the item editor left it.
        QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE Discount = ?"),
        {},
        QStringLiteral("discount name"),
        QStringLiteral("discount label"),
    };
    return list;
}

} // namespace

Result<void> StoreDiscountLadder(db::Database &db, int code, const discount::LadderBoxes &boxes,
                                 bool displayAsPrice)
{
    const auto ladder = discount::StoredLadderOf(boxes, displayAsPrice);
    if (!ladder)
        return ladder.error();
    QStringList sets;
    QVariantList values;
    // Each row adds two assignments, so the values stay paired with the placeholders in order. A
    // row whose value has no number is written as 0.0, not Null.
    for (int i = 0; i < discount::kLadderRows; ++i) {
        sets << toField(i) + QStringLiteral(" = ?") << discField(i) + QStringLiteral(" = ?");
        values << ladder->to[i] << ladder->value[i].value_or(0.0);
    }
    sets << QStringLiteral("DisplayAsPrice = ?");
    // The flag is stored as -1 for true and 0 for false. The code must come after every SET value
    // because it fills the WHERE placeholder, which is last.
    values << (displayAsPrice ? -1 : 0) << code;
    if (!db.execute(QStringLiteral("UPDATE DiscountMaster SET %1 WHERE DiscountCode = ?")
                        .arg(sets.join(QStringLiteral(", "))),
                    values))
        return db.lastError();
    // No changed row means no scheme has this code, so it was deleted after the window read it.
    if (db.changes() == 0)
        return recordDeletedError();
    return {};
}

Result<NameStore> CreateDiscountScheme(db::Database &db, const QString &name, const QString &label)
{
    return CreateNamed(db, discountSchemes(), name, label);
}

Result<NameCheck> RenameDiscountScheme(db::Database &db, int code, const QString &name, const QString &label)
{
    return RenameNamed(db, discountSchemes(), code, name, label);
}

Result<DeleteCheck> DeleteDiscountScheme(db::Database &db, int code)
{
    return DeleteNamed(db, discountSchemes(), code);
}

} // namespace kv::items
