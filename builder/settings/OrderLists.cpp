/*
 * Writes one catalogue's order-form captions and its payment and shipping choice rows, binding
 * every value and splicing in only the table name chosen by the enum. Each writer checks its text
 * before it touches the database. A row that is gone comes back as ErrRecordDeleted from
 * RenameOrderLabel and AddOrderChoice, but as false from RenameOrderChoice and DeleteOrderChoice.
 * ChoiceIndexAfter touches no database: it only works out where the dialog's list should stand
 * after a change.
 */
#include "builder/settings/OrderLists.h"

#include "catalogue-db/TextColumns.h"

namespace kv::settings {

namespace {

// The single error for a caption row or a catalogue that is gone.
Error rowGoneError()
{
    return {db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
}

Result<void> checkChoiceName(const QString &name)
{
    // The length is measured on the trimmed text, the same text that is stored. A 27-character
    // name with one blank at each end counts 25 and passes.
    return catalogue::CheckStoredText(name.trimmed(), catalogue::kOrderChoiceLength, QStringLiteral("choice"));
}

} // namespace

Result<void> RenameOrderLabel(db::Database &db, LabelTable table, int id, const QString &caption)
{
    // The caption is checked untrimmed because it is stored exactly as given.
    if (auto checked = catalogue::CheckStoredText(caption, catalogue::kOrderCaptionLength, QStringLiteral("caption"));
        !checked)
        return checked;
    if (!db.execute(QStringLiteral("UPDATE %1 SET LabelName = ? WHERE ID = ?").arg(catalogue::tableName(table)),
                    {caption, id}))
        return db.lastError();
    // A successful update that changed no row is reported as a deleted record, not as success.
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
    if (auto checked = checkChoiceName(name); !checked)
        return checked.error();
    // The existence check and the insert share one transaction. Every return before commit()
    // leaves the row uncommitted.
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    // Another program may have deleted the catalogue meanwhile; the engine
    // would refuse the row in its own words.
    const auto found = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE Code = ?"), {catalogCode});
    if (!found)
        return db.lastError();
    if (found->toInt() == 0)
        return rowGoneError();
    if (!db.execute(QStringLiteral("INSERT INTO %1 (CatalogCode, Name) VALUES (?, ?)").arg(catalogue::tableName(table)),
                    {catalogCode, name.trimmed()}))
        return db.lastError();
    // The ID is read before commit, while it is still this connection's last insert.
    const int id = int(db.lastInsertRowId());
    if (!tx.commit())
        return db.lastError();
    return id;
}

Result<bool> RenameOrderChoice(db::Database &db, ChoiceTable table, int id, const QString &name)
{
    if (!IsStorableChoiceName(name))
        return Error{db::ErrEngine, QStringLiteral("A choice needs a name.")};
    if (auto checked = checkChoiceName(name); !checked)
        return checked.error();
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
    // With remembered 3 and selected 2: Added gives 0, Renamed gives 2, Deleted gives 3.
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
