#pragma once

// An item's audio and video clip settings as the multimedia dialog reads and
// writes them: the eleven fields of the item row, on the row the item editor
// keeps current in the shared item recordset. The fields themselves, and
// reading them by the item's code, are shared (catalogue-db/ClipFields.h).

#include "catalogue-db/ClipFields.h"
#include "platform/Result.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace kv::db {
class Recordset;
}

namespace kv::items {

// The current row's settings (catalogue::ClipFieldsOfRow). Everything empty
// when the recordset has no current row.
catalogue::ClipFields ReadMultimediaData(db::Recordset &rsItem);

// The eleven fields in the order they are written, with their values; each
// clip's type is the last three characters of its file name, upper-cased.
// The two Yes/No fields the dialog does not show are written back as they
// were read.
std::vector<std::pair<QString, QVariant>> MultimediaFieldValues(const catalogue::ClipFields &data);

// Edits the current row, writes the eleven fields and updates it, in one
// update. A button label longer than its column, or a label or file name
// holding a NUL, is refused before anything is written
// (catalogue-db/TextColumns.h). On failure the row is left as it was.
Result<void> StoreMultimediaData(db::Recordset &rsItem, const catalogue::ClipFields &data);

} // namespace kv::items
