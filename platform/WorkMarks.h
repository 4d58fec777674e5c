#pragma once

// The mark a run's own work folders and work files carry in their names
// from the moment they exist, so that only what a run of ours made is ever
// cleared and nothing a user names by chance: ten random letters and digits,
// then six that a hash of those ten gives, with what the mark is for and, for
// a work file, the name of the file it stands in for.

#include <QByteArray>
#include <QByteArrayView>

namespace kv::platform {

inline constexpr int kWorkMarkLength = 16;

// A new mark; `kind` says what it marks, `owner` ties it to one name ("" for
// none). Both go into the hash only, never into the mark.
QByteArray newWorkMark(QByteArrayView kind, QByteArrayView owner = {});

// Whether `mark` is one newWorkMark gave for `kind` and `owner`.
bool isWorkMark(QByteArrayView mark, QByteArrayView kind, QByteArrayView owner = {});

} // namespace kv::platform
