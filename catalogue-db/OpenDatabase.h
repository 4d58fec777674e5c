#pragma once

// Opening a copy of a catalogue database the way every program of the suite
// does, with or without the key as the file needs.

#include "platform/db/Database.h"

#include <QString>

#include <memory>

namespace kv {

// Opens the catalogue database at `path`, shared and writable, with the key
// when the file needs it.
std::unique_ptr<db::Database> OpenDatabaseWithPassword(const QString &path, db::Error *error);

} // namespace kv
