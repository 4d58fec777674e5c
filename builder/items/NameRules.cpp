/*
 * Implements the shared name rules and the create, rename and delete writes of a named list.
 * CheckName refuses an empty trimmed name, then NameTaken reads every name the given query returns
 * and compares each one trimmed and case-insensitively. CreateNamed and RenameNamed check the
 * texts first, then run the duplicate test and the write inside one db::Transaction; DeleteNamed
 * likewise tests existence and use before deleting the rows that go with the row and then the row
 * itself. Every early return after a transaction starts leaves it uncommitted.
 */
#include "builder/items/NameRules.h"

#include "catalogue-db/TextColumns.h"

namespace kv::items {

Result<bool> NameTaken(db::Database &db, const QString &sql, const QVariantList &params, const QString &name)
{
    auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    for (; !rs->eof(); rs->moveNext()) {
        // Each stored name is trimmed before the compare, so a name stored with blanks around it
        // still matches; `name` itself is compared as given, which CheckName passes already
        // trimmed.
        if (rs->value(0).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Result<NameCheck> CheckName(db::Database &db, const QString &trimmedName, const QString &sql,
                            const QVariantList &params)
{
    // An empty name is refused before any query runs.
    if (trimmedName.isEmpty())
        return NameCheck::Empty;
    const auto taken = NameTaken(db, sql, params, trimmedName);
    if (!taken)
        return taken.error();
    // For example, with "Sizes" stored, the name "SIZES" gives Duplicate and "Colours" gives Ok.
    return taken.value() ? NameCheck::Duplicate : NameCheck::Ok;
}

Error recordDeletedError()
{
    return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
}

Result<void> CheckOrderDataText(const QString &trimmed, const QString &what)
{
    return catalogue::CheckStoredText(trimmed, catalogue::kOrderDataNameLength, what);
}

namespace {

// The name and the label as they are stored, each refused as
// CheckOrderDataText refuses.
Result<void> checkNameAndLabel(const NamedList &list, const QString &trimmedName, const QString &label)
{
    if (auto name = CheckOrderDataText(trimmedName, list.nameWhat); !name)
        return name;
    return CheckOrderDataText(label.trimmed(), list.labelWhat);
}

// The names of every row but the one bound (0 leaves none out).
QString otherNamesSql(const NamedList &list)
{
    // Table and column names are put into the text with arg; only the code is bound. For the
    // option sets this gives "SELECT SetName FROM SetMaster WHERE SetCode <> ?".
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 <> ?").arg(list.nameColumn, list.table, list.codeColumn);
}

} // namespace

Result<NameStore> CreateNamed(db::Database &db, const NamedList &list, const QString &name, const QString &label)
{
    const QString trimmedName = name.trimmed();
    if (auto text = checkNameAndLabel(list, trimmedName, label); !text)
        return text.error();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto check = CheckName(db, trimmedName, otherNamesSql(list), {0});
    if (!check)
        return check.error();
    // A refusal is a result, not an error: code 0, nothing inserted, the transaction left
    // uncommitted.
    if (check.value() != NameCheck::Ok)
        return NameStore{check.value(), 0};
    QStringList columns{list.nameColumn, list.labelColumn};
    QStringList values{QStringLiteral("?"), QStringLiteral("?")};
    // Each column in nullOnCreate gets a literal NULL in VALUES rather than a bound value, so the
    // bound list stays at the name and the label.
    for (const QString &column : list.nullOnCreate) {
        columns << column;
        values << QStringLiteral("NULL");
    }
    if (!db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(list.table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                    {trimmedName, label.trimmed()}))
        return db.lastError();
    // The new code is taken from the last insert before the commit.
    const int code = int(db.lastInsertRowId());
    if (!tx.commit())
        return db.lastError();
    return NameStore{NameCheck::Ok, code};
}

Result<NameCheck> RenameNamed(db::Database &db, const NamedList &list, int code, const QString &name,
                              const QString &label)
{
    const QString trimmedName = name.trimmed();
    if (auto text = checkNameAndLabel(list, trimmedName, label); !text)
        return text.error();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto check = CheckName(db, trimmedName, otherNamesSql(list), {code});
    // Both a failed query and a refusal (Empty or Duplicate) are passed back as they are, and
    // nothing is written.
    if (!check || check.value() != NameCheck::Ok)
        return check;
    if (!db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                        .arg(list.table, list.nameColumn, list.labelColumn, list.codeColumn),
                    {trimmedName, label.trimmed(), code}))
        return db.lastError();
    // No changed row means no row has this code; this is tested after the name test, so a
    // duplicate name is reported first.
    if (db.changes() == 0)
        return recordDeletedError();
    if (!tx.commit())
        return db.lastError();
    return NameCheck::Ok;
}

Result<DeleteCheck> DeleteNamed(db::Database &db, const NamedList &list, int code)
{
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    const auto found =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(list.table, list.codeColumn), {code});
    if (!found)
        return db.lastError();
    // A missing row is reported before the in-use count is read.
    if (found->toInt() == 0)
        return DeleteCheck::Missing;
    const auto users = db.scalar(list.inUseSql, {code});
    if (!users)
        return db.lastError();
    if (users->toInt() > 0)
        return DeleteCheck::InUse;
    // The dependent DELETEs run in their listed order, each bound with the code alone; the first
    // failure returns before the row itself is deleted.
    for (const QString &sql : list.deleteWith) {
        if (!db.execute(sql, {code}))
            return db.lastError();
    }
    // The commit runs only when the delete succeeded; either failure gives the database's last
    // error.
    if (!db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(list.table, list.codeColumn), {code})
        || !tx.commit())
        return db.lastError();
    return DeleteCheck::Deleted;
}

} // namespace kv::items
