#include "builder/items/NameRules.h"

namespace kv::items {

Result<bool> NameTaken(db::Database &db, const QString &sql, const QVariantList &params, const QString &name)
{
    auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    for (; !rs->eof(); rs->moveNext()) {
        if (rs->value(0).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Result<NameCheck> CheckName(db::Database &db, const QString &trimmedName, const QString &sql,
                            const QVariantList &params)
{
    if (trimmedName.isEmpty())
        return NameCheck::Empty;
    const auto taken = NameTaken(db, sql, params, trimmedName);
    if (!taken)
        return taken.error();
    return taken.value() ? NameCheck::Duplicate : NameCheck::Ok;
}

Error recordDeletedError()
{
    return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
}

Result<NameCheck> RenameChecked(db::Database &db, int code, const QString &name, const QString &label,
                                const QString &otherNamesSql, const QString &updateSql)
{
    const QString trimmedName = name.trimmed();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto check = CheckName(db, trimmedName, otherNamesSql, {code});
    if (!check || check.value() != NameCheck::Ok)
        return check;
    if (!db.execute(updateSql, {trimmedName, label.trimmed(), code}))
        return db.lastError();
    if (db.changes() == 0)
        return recordDeletedError();
    if (!tx.commit())
        return db.lastError();
    return NameCheck::Ok;
}

} // namespace kv::items
