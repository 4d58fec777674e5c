#pragma once

// An item's audio and video clip settings as the multimedia dialog reads and
// writes them: the eleven fields of the item row, on the row the item editor
// keeps current in the shared item recordset.

#include "platform/Result.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace kv::db {
class Recordset;
}

namespace kv::items {

struct MultimediaData {
    QString audioFileName;
    QString audioButtonLabel;
    bool audioShowPlayer = false;
    QString videoFileName;
    QString videoButtonLabel;
    bool videoShowPlayer = false;
    bool videoFullScreen = false;
    // Not shown to the user; written back as they were read.
    bool incCDROM = false;
    bool incHTML = false;
};

// The current row's settings; a Null text reads as empty, a Null Yes/No as
// not ticked. Everything empty when the recordset has no current row.
MultimediaData ReadMultimediaData(db::Recordset &rsItem);

// The eleven fields in the order they are written, with their values; each
// clip's type is the last three characters of its file name, upper-cased.
std::vector<std::pair<QString, QVariant>> MultimediaFieldValues(const MultimediaData &data);

// Edits the current row, writes the eleven fields and updates it, in one
// update. On failure the row is left as it was.
Result<void> StoreMultimediaData(db::Recordset &rsItem, const MultimediaData &data);

} // namespace kv::items
