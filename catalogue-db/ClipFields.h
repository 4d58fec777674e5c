#pragma once

// An item's audio and video clip settings: the clip fields of its ItemMaster
// row, as the item viewer plays them and the builder's multimedia dialog
// edits them (builder/items/MultimediaRecords.h writes them).

#include "platform/db/Database.h"

#include <QString>

namespace kv::catalogue {

struct ClipFields {
    QString audioFileName;
    QString audioButtonLabel;
    bool audioShowPlayer = false;
    QString videoFileName;
    QString videoButtonLabel;
    bool videoShowPlayer = false;
    bool videoFullScreen = false;
    // Whether the clips go with a CD-ROM build and with the web site.
    bool incCDROM = false;
    bool incHTML = false;
};

// The fields of the item row `rs` stands on (it must have a current row): a
// Null text reads as empty, as typed otherwise; a Null Yes/No as not ticked.
ClipFields ClipFieldsOfRow(db::Recordset &rs);

} // namespace kv::catalogue
