#include "builder/items/OptionSets.h"

namespace kv::items {

QString duplicateSetText() { return QStringLiteral("Set Name is Duplicate..."); }
QString duplicateElementText() { return QStringLiteral("Set Element is Duplicate..."); }
QString newSetTitle() { return QStringLiteral("New Set"); }
QString emptySetNameText() { return QStringLiteral("Please Enter Name of Set"); }
QString emptyElementText() { return QStringLiteral("Please Enter Name of Element"); }
QString deleteSetQuestion() { return QStringLiteral(" Are you sure want to delete Set ?"); }
QString deleteElementQuestion() { return QStringLiteral("Are you sure want to delete Element"); }
QString setInUseText() { return QStringLiteral(" Set can't be deleted because set used by Items"); }
QString deleteSetTitle() { return QStringLiteral("Delete Set"); }
QString addSetTitle() { return QStringLiteral("Add Set"); }

namespace {

const QString otherSetNamesSql = QStringLiteral("SELECT SetName FROM SetMaster WHERE SetCode <> ?");
// The element rows have no code; the engine's row id names them.
const QString otherElementsSql = QStringLiteral("SELECT SetElement FROM SetDetail WHERE SetCode = ? AND rowid <> ?");

Result<bool> exists(db::Database &db, const QString &sql, const QVariantList &params)
{
    const auto count = db.scalar(sql, params);
    if (!count)
        return db.lastError();
    return count->toInt() > 0;
}

Result<bool> setExists(db::Database &db, int code)
{
    return exists(db, QStringLiteral("SELECT COUNT(*) FROM SetMaster WHERE SetCode = ?"), {code});
}

OptionSet setOfRow(db::Recordset &rs)
{
    return {rs.value(0).toInt(), rs.value(1).toString().trimmed(), rs.value(2).toString().trimmed()};
}

} // namespace

Result<std::vector<OptionSet>> ListOptionSets(db::Database &db)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT SetCode, SetName, SetLabel FROM SetMaster ORDER BY SetCode"),
                               {}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<OptionSet> sets;
    for (; !rs->eof(); rs->moveNext())
        sets.push_back(setOfRow(*rs));
    return sets;
}

Result<std::optional<OptionSet>> ReadOptionSet(db::Database &db, int code)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT SetCode, SetName, SetLabel FROM SetMaster WHERE SetCode = ?"),
                               {code}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->eof())
        return std::optional<OptionSet>();
    return std::optional<OptionSet>(setOfRow(*rs));
}

Result<NameStore> CreateOptionSet(db::Database &db, const QString &name, const QString &label)
{
    const QString trimmedName = name.trimmed();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto check = CheckName(db, trimmedName, otherSetNamesSql, {0});
    if (!check)
        return check.error();
    if (check.value() != NameCheck::Ok)
        return NameStore{check.value(), 0};
    if (!db.execute(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES (?, ?)"),
                    {trimmedName, label.trimmed()}))
        return db.lastError();
    const int code = int(db.lastInsertRowId());
    if (!tx.commit())
        return db.lastError();
    return NameStore{NameCheck::Ok, code};
}

Result<NameCheck> ModifyOptionSet(db::Database &db, int code, const QString &name, const QString &label)
{
    return RenameChecked(db, code, name, label, otherSetNamesSql,
                         QStringLiteral("UPDATE SetMaster SET SetName = ?, SetLabel = ? WHERE SetCode = ?"));
}

Result<DeleteCheck> DeleteOptionSet(db::Database &db, int code)
{
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto found = setExists(db, code);
    if (!found)
        return found.error();
    if (!found.value())
        return DeleteCheck::Missing;
    // Links are removed with their item; one left behind by an older file,
    // whose item is gone, does not count as a use.
    const auto used = exists(db,
                             QStringLiteral("SELECT COUNT(*) FROM SetUsed u JOIN ItemMaster i ON i.Code = u.ItemCode "
                                            "WHERE u.SetCode = ?"),
                             {code});
    if (!used)
        return used.error();
    if (used.value())
        return DeleteCheck::InUse;
    if (!db.execute(QStringLiteral("DELETE FROM SetUsed WHERE SetCode = ?"), {code})
        || !db.execute(QStringLiteral("DELETE FROM SetDetail WHERE SetCode = ?"), {code})
        || !db.execute(QStringLiteral("DELETE FROM SetMaster WHERE SetCode = ?"), {code}) || !tx.commit())
        return db.lastError();
    return DeleteCheck::Deleted;
}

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

Result<NameStore> AddSetElement(db::Database &db, int setCode, const QString &text)
{
    const QString trimmed = text.trimmed();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto found = setExists(db, setCode);
    if (!found)
        return found.error();
    if (!found.value())
        return recordDeletedError();
    const auto check = CheckName(db, trimmed, otherElementsSql, {setCode, 0});
    if (!check)
        return check.error();
    if (check.value() != NameCheck::Ok)
        return NameStore{check.value(), 0};
    if (!db.execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"), {setCode, trimmed}))
        return db.lastError();
    const int id = int(db.lastInsertRowId());
    if (!tx.commit())
        return db.lastError();
    return NameStore{NameCheck::Ok, id};
}

Result<NameCheck> ModifySetElement(db::Database &db, int setCode, int elementId, const QString &text)
{
    const QString trimmed = text.trimmed();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto check = CheckName(db, trimmed, otherElementsSql, {setCode, elementId});
    if (!check || check.value() != NameCheck::Ok)
        return check;
    if (!db.execute(QStringLiteral("UPDATE SetDetail SET SetElement = ? WHERE rowid = ? AND SetCode = ?"),
                    {trimmed, elementId, setCode}))
        return db.lastError();
    if (db.changes() == 0)
        return recordDeletedError();
    if (!tx.commit())
        return db.lastError();
    return NameCheck::Ok;
}

Result<bool> DeleteSetElement(db::Database &db, int setCode, int elementId)
{
    if (!db.execute(QStringLiteral("DELETE FROM SetDetail WHERE rowid = ? AND SetCode = ?"), {elementId, setCode}))
        return db.lastError();
    return db.changes() > 0;
}

} // namespace kv::items
