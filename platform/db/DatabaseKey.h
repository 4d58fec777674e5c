#pragma once

#include <QByteArray>

namespace kv::db {

// The key that protects every catalogue database file. It deters casual
// opening only. Its value comes from the KESTOVAR_DB_KEY environment variable,
// or the built-in default; it is never shown, logged or written into SQL text.
QByteArray databaseKey();

} // namespace kv::db
