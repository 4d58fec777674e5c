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

bool DatabaseNeedsUpgrade(db::Database &db)
{
    const bool otherDiscount = NeedsOtherDiscount(db);
    const bool itemNo = NeedsItemNoRename(db);
    return otherDiscount || itemNo || !db.isKeyed();
}

int RenamePartNumberLabel(db::Database &db)
{
    if (!NeedsItemNoRename(db))
        return kUpgradeDone;
    // Each catalogue's own caption (OrderLabel.LabelName) and the web labels
    // stay as they are: a catalogue that showed "Part Number" keeps showing it.
    const bool ok = db.execute(QStringLiteral("UPDATE LabelMaster SET LabelName = 'Item No' WHERE LabelName = 'Part Number'"))
                    && db.execute(QStringLiteral("UPDATE OrderLabel SET DefaultName = 'Item No' WHERE DefaultName = 'Part Number'"));
    return ok ? kUpgradeDone : kUpgradeFailed;
}

int AddOtherDiscountLabel(db::Database &db)
{
    if (!NeedsOtherDiscount(db))
        return kUpgradeDone;
    const bool ok = db.execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES ('Other Discount')"))
                    && db.execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                                 "SELECT Code, 'Other Discount', 'Other Discount' FROM CatalogMaster ORDER BY Code"));
    return ok ? kUpgradeDone : kUpgradeFailed;
}

int SetDatabasePassword(db::Database &db)
{
    return db.setPassword(db::databaseKey()) ? kUpgradeDone : kUpgradeFailed;
}

int UpgradeOpenDatabase(db::Database &db)
{
    int result = kUpgradeFailed;
    {
        db::Transaction tx(db);
        if (tx.isActive() && RenamePartNumberLabel(db) == kUpgradeDone && AddOtherDiscountLabel(db) == kUpgradeDone
            && tx.commit())
            result = kUpgradeDone;
    }
    // The flag the caller kept may say "opened with the key" for a plaintext
    // file; what counts is whether the file itself is protected.
    if (!db.isKeyed()) {
        if (SetDatabasePassword(db) != kUpgradeDone)
            result = kUpgradeFailed;
    }
    return result;
}

} // namespace kv::catalogue
