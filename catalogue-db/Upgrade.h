#pragma once

// Brings a catalogue database made by an earlier version up to date:
// "Part Number" becomes "Item No", "Other Discount" is added, the index a
// category's item list is read from is made, and a file without the key
// gets it. Shared by the builder and the
// viewer, each of which opens the file with its own rules around the call.

#include "platform/Result.h"
#include "platform/db/Database.h"

namespace kv::catalogue {

// Whether each step has its change still to make. A file without LabelMaster
// needs both label steps; a read that fails is the error, never an answer.
Result<bool> NeedsItemNoRename(db::Database &db);
Result<bool> NeedsOtherDiscount(db::Database &db);
// The item list's names and picture files are read from an index of their
// own, so opening a large category never reads its rows' pictures.
Result<bool> NeedsItemListIndex(db::Database &db);
// Also true when the open file is not protected by the key.
Result<bool> DatabaseNeedsUpgrade(db::Database &db);

// Each step succeeds at once when its change is already there.
Result<void> RenamePartNumberLabel(db::Database &db);
Result<void> AddOtherDiscountLabel(db::Database &db);
Result<void> AddItemListIndex(db::Database &db);
Result<void> SetDatabasePassword(db::Database &db);

// Runs the steps on a database opened exclusively for writing. The label
// changes and the index run in one transaction, so a failure leaves none of them;
// the key is given even when they fail. Succeeds only when every step that
// ran succeeded; the error is the first failure.
Result<void> UpgradeOpenDatabase(db::Database &db);

} // namespace kv::catalogue
