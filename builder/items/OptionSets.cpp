/*
 * Writes option sets and their elements. Sets go through the shared named-list rules with the
 * SetMaster description that optionSets() holds. Elements have no code column, so they are handled
 * here directly by SetDetail's rowid within their set, following the same order: text check,
 * transaction, existence or duplicate test, write, commit. The text functions give the messages
 * the manager and its dialogs show.
 */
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

const NamedList &optionSets()
{
    // Built once, on first use. On deletion the SetUsed links go first, then the SetDetail
    // elements, and DeleteNamed deletes the SetMaster row last; the in-use count joins ItemMaster,
    // so a link whose item row is gone counts for nothing.
    static const NamedList list{
        QStringLiteral("SetMaster"),
        QStringLiteral("SetCode"),
        QStringLiteral("SetName"),
        QStringLiteral("SetLabel"),
        {},
        // Links are removed with their item; one left behind by an older
        // file, whose item is gone, does not count as a use.
        QStringLiteral("SELECT COUNT(*) FROM SetUsed u JOIN ItemMaster i ON i.Code = u.ItemCode WHERE u.SetCode = ?"),
        {QStringLiteral("DELETE FROM SetUsed WHERE SetCode = ?"), QStringLiteral("DELETE FROM SetDetail WHERE SetCode = ?")},
        QStringLiteral("set name"),
        QStringLiteral("set label"),
    };
    return list;
}

// The element rows have no code; the engine's row id names them.
const QString otherElementsSql = QStringLiteral("SELECT SetElement FROM SetDetail WHERE SetCode = ? AND rowid <> ?");

// True when a SetMaster row has this code.
Result<bool> setExists(db::Database &db, int code)
{
    const auto count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM SetMaster WHERE SetCode = ?"), {code});
    if (!count)
        return db.lastError();
    return count->toInt() > 0;
}

} // namespace

Result<NameStore> CreateOptionSet(db::Database &db, const QString &name, const QString &label)
{
    return CreateNamed(db, optionSets(), name, label);
}

Result<NameCheck> ModifyOptionSet(db::Database &db, int code, const QString &name, const QString &label)
{
    return RenameNamed(db, optionSets(), code, name, label);
}

Result<DeleteCheck> DeleteOptionSet(db::Database &db, int code)
{
    return DeleteNamed(db, optionSets(), code);
}

Result<NameStore> AddSetElement(db::Database &db, int setCode, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (auto checked = CheckOrderDataText(trimmed, QStringLiteral("set element")); !checked)
        return checked.error();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    // The set is tested inside the transaction, so an element is never added to a set that was
    // deleted meanwhile; that case fails with recordDeletedError.
    const auto found = setExists(db, setCode);
    if (!found)
        return found.error();
    if (!found.value())
        return recordDeletedError();
    // With rowid 0 left out, every element of this set is compared; elements of other sets are not
    // read.
    const auto check = CheckName(db, trimmed, otherElementsSql, {setCode, 0});
    if (!check)
        return check.error();
    if (check.value() != NameCheck::Ok)
        return NameStore{check.value(), 0};
    if (!db.execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"), {setCode, trimmed}))
        return db.lastError();
    // The id is the SetDetail rowid, the same value ModifySetElement and DeleteSetElement take as
    // elementId.
    const int id = int(db.lastInsertRowId());
    if (!tx.commit())
        return db.lastError();
    return NameStore{NameCheck::Ok, id};
}

Result<NameCheck> ModifySetElement(db::Database &db, int setCode, int elementId, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (auto checked = CheckOrderDataText(trimmed, QStringLiteral("set element")); !checked)
        return checked.error();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    // The element's own rowid is left out, so its own text in another case is no duplicate.
    const auto check = CheckName(db, trimmed, otherElementsSql, {setCode, elementId});
    if (!check || check.value() != NameCheck::Ok)
        return check;
    // SetCode is matched too, so an element id of another set changes no row and fails as a
    // deleted record.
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
    // A single statement, run with no transaction; an id that is not in this set deletes nothing
    // and gives false.
    if (!db.execute(QStringLiteral("DELETE FROM SetDetail WHERE rowid = ? AND SetCode = ?"), {elementId, setCode}))
        return db.lastError();
    return db.changes() > 0;
}

} // namespace kv::items
