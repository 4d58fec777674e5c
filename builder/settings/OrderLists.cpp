#include "builder/settings/OrderLists.h"

namespace kv::settings {

namespace {

Error rowGoneError()
{
    return {db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
}

} // namespace

Result<void> RenameOrderLabel(db::Database &db, LabelTable table, int id, const QString &caption)
{
    if (!db.execute(QStringLiteral("UPDATE %1 SET LabelName = ? WHERE ID = ?").arg(catalogue::tableName(table)),
                    {caption, id}))
        return db.lastError();
    if (db.changes() == 0)
        return rowGoneError();
    return {};
}

bool IsStorableChoiceName(const QString &name)
{
    return !name.trimmed().isEmpty();
}

Result<int> AddOrderChoice(db::Database &db, ChoiceTable table, int catalogCode, const QString &name)
{
    if (!IsStorableChoiceName(name))
        return Error{db::ErrEngine, QStringLiteral("A choice needs a name.")};
    if (!db.execute(QStringLiteral("INSERT INTO %1 (CatalogCode, Name) VALUES (?, ?)").arg(catalogue::tableName(table)),
                    {catalogCode, name.trimmed()}))
        return db.lastError();
    return int(db.lastInsertRowId());
}

Result<bool> RenameOrderChoice(db::Database &db, ChoiceTable table, int id, const QString &name)
{
    if (!IsStorableChoiceName(name))
        return Error{db::ErrEngine, QStringLiteral("A choice needs a name.")};
    if (!db.execute(QStringLiteral("UPDATE %1 SET Name = ? WHERE ID = ?").arg(catalogue::tableName(table)),
                    {name.trimmed(), id}))
        return db.lastError();
    return db.changes() > 0;
}

Result<bool> DeleteOrderChoice(db::Database &db, ChoiceTable table, int id)
{
    if (!db.execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(catalogue::tableName(table)), {id}))
        return db.lastError();
    return db.changes() > 0;
}

int ChoiceIndexAfter(ChoiceChange change, int remembered, int selected)
{
    switch (change) {
    case ChoiceChange::Added:
        return 0;
    case ChoiceChange::Renamed:
        return selected;
    case ChoiceChange::Deleted:
        break;
    }
    return remembered;
}

} // namespace kv::settings
