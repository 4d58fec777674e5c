#pragma once

// The key of a protected database file is derived from the passphrase and
// the file's salt (its first 16 bytes) by a deliberately slow function. A
// program opens the same file many times in a run (the shared connection,
// import, list filling, compaction, backup checks), so the database layer
// derives each file's key once and keeps it in memory for the rest of the
// run; later connections hand the engine the derived key itself. The keys
// are never written anywhere nor logged.

#include <QByteArray>

namespace kv::db {

// PBKDF2 with HMAC-SHA1 (RFC 8018), libcrypto's. Empty when it cannot be
// done (no rounds, no length, or libcrypto refused).
QByteArray pbkdf2HmacSha1(const QByteArray &passphrase, const QByteArray &salt, int rounds, int length);
// The same with HMAC-SHA256, for password hashes stored in a catalogue.
QByteArray pbkdf2HmacSha256(const QByteArray &passphrase, const QByteArray &salt, int rounds, int length);

// Whether two byte strings are equal, in a time that does not depend on
// where they first differ (libcrypto's comparison); strings of different
// lengths are unequal at once.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// The derivation the engine applies to a passphrase for its files:
// PBKDF2-HMAC-SHA1, 64000 rounds, 32 bytes. Empty when it cannot be done.
QByteArray deriveFileKey(const QByteArray &passphrase, const QByteArray &salt);

// The key derived before for this passphrase and salt, or empty.
QByteArray rememberedFileKey(const QByteArray &passphrase, const QByteArray &salt);
void rememberFileKey(const QByteArray &passphrase, const QByteArray &salt, const QByteArray &fileKey);
void forgetFileKey(const QByteArray &passphrase, const QByteArray &salt);
// Forgets every derived key of this process.
void forgetDerivedKeys();

// How many times this process has derived a key from a passphrase, by
// deriveFileKey() or by handing the engine the passphrase to derive.
int keyDerivations();
void countEngineKeyDerivation();

} // namespace kv::db
