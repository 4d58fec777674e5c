#pragma once

// Storing an item's thumbnail from the builder: made by the shared thumbnail
// rules (catalogue-db/Thumbnails.h), kept in the item row's Thumb field, and
// any failure reported to the user.

#include "catalogue-db/Thumbnails.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv::db {
class Recordset;
}

namespace kv {

struct BuilderState;

// MakeThumbnail with its failure reported as "Error:" and the reason;
// nothing for a path that names no picture or a failure.
std::optional<QByteArray> MakeThumbnailOrReport(const QString &path);
// Stores a thumbnail in the Thumb field of the row `rs` stands on; reports a
// failure and returns false.
bool WriteThumbnail(db::Recordset &rs, const QByteArray &jpeg);

// Makes the thumbnail of gImageFile and stores it in the item gItemCode
// through the shared item recordset, then refills the explorer's list.
// Reports its own failures; isInsert is kept for the callers and must be false.
void InsertImage(BuilderState &s, bool isInsert);

} // namespace kv
