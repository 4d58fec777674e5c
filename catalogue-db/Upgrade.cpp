/*
 * Checks whether each catalogue upgrade step still has work to do, and carries the steps out. Each
 * Needs function reads sqlite_master or LabelMaster. Each step function asks its Needs function
 * first, so a second run changes nothing. DatabaseNeedsUpgrade stops at the first check that fails
 * or says yes, and asks about the key only after that. UpgradeOpenDatabase runs the label and
 * index steps in one transaction, then sets the key outside it. It keeps the first error it meets.
 */
#include "catalogue-db/Upgrade.h"

#include "platform/db/DatabaseKey.h"

namespace kv::catalogue {

namespace {

// How many LabelMaster rows carry `label`; nothing when the file has no
// LabelMaster at all (a file that old needs the upgrade). A read that fails
// is the error.
Result<std::optional<int>> labelCount(db::Database &db, const char *label)
{
    // SQLite table names ignore case, so the name is compared with NOCASE; a count of 0 means the
    // file has no LabelMaster.
    const auto tables = db.scalar(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'LabelMaster' COLLATE NOCASE"));
    if (!tables)
        return db.lastError();
    if (tables->toInt() == 0)
        return std::optional<int>();
    // The label goes in as a bound parameter, not spliced into the SQL text.
    const auto n = db.scalar(QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = ?"),
                             {QString::fromLatin1(label)});
    if (!n)
        return db.lastError();
    return std::optional<int>(n->toInt());
}

} // namespace

Result<bool> NeedsItemNoRename(db::Database &db)
{
    const auto n = labelCount(db, "Part Number");
    if (!n)
        return n.error();
    // An empty optional (no LabelMaster) means the rename is needed; otherwise any "Part Number"
    // row means it is still to do: a count of 2 gives true, 0 gives false.
    return !n.value() || *n.value() > 0;
}

Result<bool> NeedsOtherDiscount(db::Database &db)
{
    const auto n = labelCount(db, "Other Discount");
    if (!n)
        return n.error();
    // The opposite test from the rename: here the step is needed while no row has the label, so a
    // count of 0 or a missing table gives true.
    return !n.value() || *n.value() <= 0;
}

Result<bool> NeedsItemListIndex(db::Database &db)
{
    // Only the index's name is checked; an index of that name on other columns counts as made.
    const auto n = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                             {QStringLiteral("ItemMaster_CategoryList")});
    if (!n)
        return db.lastError();
    return n->toInt() == 0;
}

Result<bool> DatabaseNeedsUpgrade(db::Database &db)
{
    // An error is returned as an error and a "yes" as true, from whichever check comes first in
    // this order; the later checks are then not read.
    for (auto needs : {NeedsOtherDiscount, NeedsItemNoRename, NeedsItemListIndex}) {
        const auto answer = needs(db);
        if (!answer || answer.value())
            return answer;
    }
    // Even with every step done, a file not protected by the key still needs the upgrade.
    return !db.isKeyed();
}

namespace {

Result<void> outcome(db::Database &db, bool ok)
{
    if (ok)
        return {};
    // A failed call that left no error of its own still comes back as ErrEngine with a general
    // message.
    if (db.lastError())
        return db.lastError();
    return Error{db::ErrEngine, QStringLiteral("The database could not be upgraded.")};
}

} // namespace

Result<void> RenamePartNumberLabel(db::Database &db)
{
    const auto needed = NeedsItemNoRename(db);
    if (!needed)
        return needed.error();
    if (!needed.value())
        return {};
    // Each catalogue's own caption (OrderLabel.LabelName) and the web labels
    // stay as they are: a catalogue that showed "Part Number" keeps showing it.
    const bool ok = db.execute(QStringLiteral("UPDATE LabelMaster SET LabelName = 'Item No' WHERE LabelName = 'Part Number'"))
                    && db.execute(QStringLiteral("UPDATE OrderLabel SET DefaultName = 'Item No' WHERE DefaultName = 'Part Number'"));
    // When the first UPDATE fails, the second never runs because of the &&, and outcome reports
    // the error of whichever one failed.
    return outcome(db, ok);
}

Result<void> AddOtherDiscountLabel(db::Database &db)
{
    const auto needed = NeedsOtherDiscount(db);
    if (!needed)
        return needed.error();
    if (!needed.value())
        return {};
    // Adds one OrderLabel row per catalogue in CatalogMaster, in Code order; with no catalogues,
    // only the LabelMaster row is added.
    const bool ok = db.execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES ('Other Discount')"))
                    && db.execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                                 "SELECT Code, 'Other Discount', 'Other Discount' FROM CatalogMaster ORDER BY Code"));
    return outcome(db, ok);
}

Result<void> AddItemListIndex(db::Database &db)
{
    const auto needed = NeedsItemListIndex(db);
    if (!needed)
        return needed.error();
    if (!needed.value())
        return {};
    // IF NOT EXISTS keeps this from failing if the index was made after the check above.
    return outcome(db, db.execute(QStringLiteral(
                           "CREATE INDEX IF NOT EXISTS ItemMaster_CategoryList ON ItemMaster(CategoryCode, ItemName, imagefile)")));
}

Result<void> SetDatabasePassword(db::Database &db)
{
    // The key comes from db::databaseKey(); when setPassword returns false, outcome turns that
    // into the database's error.
    return outcome(db, db.setPassword(db::databaseKey()));
}

Result<void> UpgradeOpenDatabase(db::Database &db)
{
    // Starts as success; each branch below replaces it only with the first failure.
    Result<void> result;
    {
        // The braces end the transaction object's scope before the key is set, so setPassword runs
        // after it.
        db::Transaction tx(db);
        // When no transaction could begin, no step runs, and the database's error is reported.
        if (!tx.isActive())
            result = outcome(db, false);
        else if (auto renamed = RenamePartNumberLabel(db); !renamed)
            result = renamed;
        else if (auto added = AddOtherDiscountLabel(db); !added)
            result = added;
        else if (auto indexed = AddItemListIndex(db); !indexed)
            result = indexed;
        else if (!tx.commit())
            result = outcome(db, false);
    }
    // The flag the caller kept may say "opened with the key" for a plaintext
    // file; what counts is whether the file itself is protected.
    if (!db.isKeyed()) {
        // The key is always tried when the file is unkeyed, but its error replaces result only
        // when everything before it succeeded.
        if (auto keyed = SetDatabasePassword(db); !keyed && result)
            result = keyed;
    }
    return result;
}

} // namespace kv::catalogue
