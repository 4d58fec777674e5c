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

} // namespace kv::items
