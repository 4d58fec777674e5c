#include "catalogue-db/Upgrade.h"

#include "platform/db/DatabaseKey.h"

namespace kv::catalogue {

namespace {

// A failing count (a file without LabelMaster, say) answers that the file needs the upgrade.
std::optional<int> labelCount(db::Database &db, const char *label)
{
    const auto n = db.scalar(QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = ?"),
                             {QString::fromLatin1(label)});
    if (!n)
        return std::nullopt;
    return n->toInt();
}

} // namespace

bool NeedsItemNoRename(db::Database &db)
{
    const auto n = labelCount(db, "Part Number");
    return !n || *n > 0;
}

bool NeedsOtherDiscount(db::Database &db)
{
    const auto n = labelCount(db, "Other Discount");
    return !n || *n <= 0;
}

bool NeedsItemListIndex(db::Database &db)
{
    const auto n = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                             {QStringLiteral("ItemMaster_CategoryList")});
    return !n || n->toInt() == 0;
}

bool DatabaseNeedsUpgrade(db::Database &db)
{
    const bool otherDiscount = NeedsOtherDiscount(db);
    const bool itemNo = NeedsItemNoRename(db);
    const bool listIndex = NeedsItemListIndex(db);
    return otherDiscount || itemNo || listIndex || !db.isKeyed();
}

namespace {

Result<void> outcome(db::Database &db, bool ok)
{
    if (ok)
        return {};
    if (db.lastError())
        return db.lastError();
    return Error{db::ErrEngine, QStringLiteral("The database could not be upgraded.")};
}

} // namespace

Result<void> RenamePartNumberLabel(db::Database &db)
{
    if (!NeedsItemNoRename(db))
        return {};
    // Each catalogue's own caption (OrderLabel.LabelName) and the web labels
    // stay as they are: a catalogue that showed "Part Number" keeps showing it.
    const bool ok = db.execute(QStringLiteral("UPDATE LabelMaster SET LabelName = 'Item No' WHERE LabelName = 'Part Number'"))
                    && db.execute(QStringLiteral("UPDATE OrderLabel SET DefaultName = 'Item No' WHERE DefaultName = 'Part Number'"));
    return outcome(db, ok);
}

Result<void> AddOtherDiscountLabel(db::Database &db)
{
    if (!NeedsOtherDiscount(db))
        return {};
    const bool ok = db.execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES ('Other Discount')"))
                    && db.execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                                 "SELECT Code, 'Other Discount', 'Other Discount' FROM CatalogMaster ORDER BY Code"));
    return outcome(db, ok);
}

Result<void> AddItemListIndex(db::Database &db)
{
    if (!NeedsItemListIndex(db))
        return {};
    return outcome(db, db.execute(QStringLiteral(
                           "CREATE INDEX IF NOT EXISTS ItemMaster_CategoryList ON ItemMaster(CategoryCode, ItemName, imagefile)")));
}

Result<void> SetDatabasePassword(db::Database &db)
{
    return outcome(db, db.setPassword(db::databaseKey()));
}

Result<void> UpgradeOpenDatabase(db::Database &db)
{
    Result<void> result;
    {
        db::Transaction tx(db);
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
        if (auto keyed = SetDatabasePassword(db); !keyed && result)
            result = keyed;
    }
    return result;
}

} // namespace kv::catalogue
