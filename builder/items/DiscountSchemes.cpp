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

QString toField(int row) { return QStringLiteral("To%1").arg(row); }
QString discField(int row) { return QStringLiteral("Disc%1").arg(row); }

// The names of every scheme but `exceptCode` (0 leaves none out).
const QString otherNamesSql = QStringLiteral("SELECT DiscountName FROM DiscountMaster WHERE DiscountCode <> ?");

Result<bool> schemeExists(db::Database &db, int code)
{
    const auto found = db.scalar(QStringLiteral("SELECT COUNT(*) FROM DiscountMaster WHERE DiscountCode = ?"), {code});
    if (!found)
        return db.lastError();
    return found->toInt() > 0;
}

} // namespace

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
    if (rs->eof())
        return std::optional<DiscountScheme>();
    DiscountScheme scheme;
    scheme.code = code;
    scheme.name = rs->text(QStringLiteral("DiscountName")).trimmed();
    scheme.label = rs->text(QStringLiteral("DiscountLabel")).trimmed();
    scheme.displayAsPrice = rs->value(QStringLiteral("DisplayAsPrice")).toInt() != 0;
    for (int i = 0; i < discount::kLadderRows; ++i) {
        scheme.ladder.to[i] = rs->text(toField(i)).trimmed();
        const QVariant value = rs->value(discField(i));
        if (!value.isNull())
            scheme.ladder.value[i] = value.toDouble();
    }
    return std::optional<DiscountScheme>(scheme);
}

Result<int> FindDiscountScheme(db::Database &db, const QString &name)
{
    const QString wanted = name.trimmed();
    auto rs = db.openRecordset(
        QStringLiteral("SELECT DiscountCode, DiscountName FROM DiscountMaster ORDER BY DiscountCode"), {},
        db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    for (; !rs->eof(); rs->moveNext()) {
        if (rs->value(1).toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return rs->value(0).toInt();
    }
    return 0;
}

Result<void> StoreDiscountLadder(db::Database &db, int code, const discount::LadderBoxes &boxes,
                                 bool displayAsPrice)
{
    const auto ladder = discount::StoredLadderOf(boxes);
    if (!ladder)
        return ladder.error();
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < discount::kLadderRows; ++i) {
        sets << toField(i) + QStringLiteral(" = ?") << discField(i) + QStringLiteral(" = ?");
        values << ladder->to[i] << ladder->value[i].value_or(0.0);
    }
    sets << QStringLiteral("DisplayAsPrice = ?");
    values << (displayAsPrice ? -1 : 0) << code;
    if (!db.execute(QStringLiteral("UPDATE DiscountMaster SET %1 WHERE DiscountCode = ?")
                        .arg(sets.join(QStringLiteral(", "))),
                    values))
        return db.lastError();
    if (db.changes() == 0)
        return recordDeletedError();
    return {};
}

Result<NameStore> CreateDiscountScheme(db::Database &db, const QString &name, const QString &label)
{
    const QString trimmedName = name.trimmed();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto check = CheckName(db, trimmedName, otherNamesSql, {0});
    if (!check)
        return check.error();
    if (check.value() != NameCheck::Ok)
        return NameStore{check.value(), 0};
    // Bounds and values stay Null until the ladder is first saved; the
    // editor shows such a scheme as one open row with an empty value.
    if (!db.execute(QStringLiteral("INSERT INTO DiscountMaster (DiscountName, DiscountLabel, Disc0, Disc1, Disc2, "
                                   "Disc3, Disc4) VALUES (?, ?, NULL, NULL, NULL, NULL, NULL)"),
                    {trimmedName, label.trimmed()}))
        return db.lastError();
    const int code = int(db.lastInsertRowId());
    if (!tx.commit())
        return db.lastError();
    return NameStore{NameCheck::Ok, code};
}

Result<NameCheck> RenameDiscountScheme(db::Database &db, int code, const QString &name, const QString &label)
{
    return RenameChecked(db, code, name, label, otherNamesSql,
                         QStringLiteral("UPDATE DiscountMaster SET DiscountName = ?, DiscountLabel = ? "
                                        "WHERE DiscountCode = ?"));
}

Result<DeleteCheck> DeleteDiscountScheme(db::Database &db, int code)
{
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto exists = schemeExists(db, code);
    if (!exists)
        return exists.error();
    if (!exists.value())
        return DeleteCheck::Missing;
    // Any item of any catalogue; the shared item recordset is not used, so
    // its current row stays where the item editor left it.
    const auto users = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE Discount = ?"), {code});
    if (!users)
        return db.lastError();
    if (users->toInt() > 0)
        return DeleteCheck::InUse;
    if (!db.execute(QStringLiteral("DELETE FROM DiscountMaster WHERE DiscountCode = ?"), {code}) || !tx.commit())
        return db.lastError();
    return DeleteCheck::Deleted;
}

} // namespace kv::items
