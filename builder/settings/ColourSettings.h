#pragma once

// The colour settings' store: the 24 colours of the scheme in use, written
// into the first row of Colors (the last row, the factory scheme, is only
// read, unless it is that first row). The dialog reads both rows through the
// shared reading (catalogue-db/ColourScheme.h).

#include "catalogue-db/ColourScheme.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

namespace kv::settings {

using colours::ColourScheme;

// What the dialog says when Colors holds no row: there is nothing to edit and
// nothing is added.
QString emptyColourTableText();

// Writes the 24 fields of the first row in one statement. An empty table
// fails with emptyColourTableText() and adds no row.
Result<void> StoreColourScheme(db::Database &db, const ColourScheme &scheme);

} // namespace kv::settings
