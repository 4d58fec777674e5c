#pragma once

// The engine's page encryption, done with OpenSSL objects made once per
// connection. Not for use outside platform/db.

namespace kv::db::detail {

// Puts this page encryption in place of the engine's own for every keyed
// connection opened afterwards. The files are the same: AES-256-CBC with a
// fresh random IV and an HMAC-SHA1 on every page, keyed as before. Returns
// false, leaving the engine's own encryption, where this engine or OpenSSL
// is not the one it was written for.
bool installPageCipher();

// Whether installPageCipher() put this page encryption in place.
bool pageCipherInstalled();

} // namespace kv::db::detail
