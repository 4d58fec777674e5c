#pragma once

// A file layer for the engine that hands a database file's page writes to a
// thread of its own. Not for use outside platform/db.

namespace kv::db::detail {

// The name of the engine file layer (registered on first use, never made
// the default) under which a connection's main file has its writes done by
// a thread of its own, joined into runs of up to 64 KB each, while the
// connection goes on (encrypting the next pages). Every other call on the
// file (a read, a sync, a size, a truncation, an unlock, a close) first
// waits until the writes handed over are done, so the file reads as if each
// write had been made at once; a write that failed comes back from the next
// call: every transaction ends with an unlock, so a failed write fails the
// statement or the commit that made it. The connection's other files (its
// journal) are written at once. Null when the layer could not be registered.
const char *writeBehindLayerName();

} // namespace kv::db::detail
