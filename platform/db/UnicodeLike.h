#pragma once

// LIKE without regard to case for every letter, not only ASCII's. The
// engine's own LIKE folds A-Z alone, so "äpfel" would miss "ÄPFEL"; every
// connection of this layer replaces it with this one. The pattern language is
// the engine's: % any run of characters, _ any one character (a code point),
// and the optional ESCAPE character that makes the next one literal.
// Letters compare by Unicode's simple case folding (Σ, σ and ς are one
// letter; ß stays one letter and does not match "ss").

#include <QByteArrayView>

struct sqlite3;

namespace kv::db {

// Installs like(pattern, text) and like(pattern, text, escape) on a handle.
// Returns the engine's result code.
int installUnicodeLike(sqlite3 *db);

// The same comparison on UTF-8 texts, for callers outside SQL. escape is a
// code point, 0 for none.
bool unicodeLike(QByteArrayView pattern, QByteArrayView text, char32_t escape = 0);

} // namespace kv::db
