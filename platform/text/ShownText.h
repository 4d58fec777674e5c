#pragma once

// How much of a text read from a file (a catalogue, a settings file, a file
// name) a window shows. A field of the database has no length of its own,
// so a name may hold megabytes; laying out such a text in a label or a
// button costs time and memory in proportion to its length, although only
// its beginning could ever be seen. Every text from a file is clipped here
// before it reaches a widget.

#include <QString>

namespace kv::text {

// The most of a name, a title, a caption or a file name shown: far more
// than any window has room for.
inline constexpr qsizetype kShownLineLength = 4096;
// The most of a text of several lines shown (an item's description, the
// order terms): the most a memo field of the original database held.
inline constexpr qsizetype kShownTextLength = 65535;

// `text` cut to at most `limit` characters, never between the two halves
// of a surrogate pair; a text within the limit is returned as it is.
QString Clipped(const QString &text, qsizetype limit);

// A one-line text from a file, clipped to kShownLineLength.
inline QString ShownLine(const QString &text)
{
    return Clipped(text, kShownLineLength);
}

// A text of several lines from a file, clipped to kShownTextLength.
inline QString ShownText(const QString &text)
{
    return Clipped(text, kShownTextLength);
}

} // namespace kv::text
