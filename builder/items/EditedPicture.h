#pragma once

// What a save in the image editor does to the item whose picture it edited.
// A picture stored in the database is stored again from the saved file, and
// its thumbnail made from what was stored, so the item's picture and its
// thumbnail show the same edit; for a picture file the file is already the
// item's picture and only the thumbnail is made again from it.

#include "builder/items/ItemRecords.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

namespace kv::items {

// Stores the edit saved in `savedFile` into the item `itemCode`. The stored
// picture is re-encoded through `scratchPath` (removed afterwards). The
// item's other fields keep what the row holds. An item without a picture is
// left as it is. Fails with db::ErrRecordDeleted when the row is gone.
Result<ItemSaved> StoreEditedPicture(db::Database &db, int itemCode, const QString &savedFile,
                                     const QString &scratchPath);

} // namespace kv::items
