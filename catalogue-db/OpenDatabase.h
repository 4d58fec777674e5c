#pragma once

// Opening a copy of a catalogue database the way every program of the suite
// does, with or without the key as the file needs.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <memory>

namespace kv {

// Opens the catalogue database at `path`, shared and writable, with the key
// when the file needs it.
Result<std::unique_ptr<db::Database>> OpenDatabaseWithPassword(const QString &path);

} // namespace kv
