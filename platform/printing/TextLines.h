#pragma once

// Text broken into the lines it prints as: at its own line breaks and, when
// asked, wrapped at word boundaries (inside a word only when the word alone
// is wider than the room) to a width in twips.

#include <QFont>
#include <QString>

#include <vector>

namespace kv::print {

struct TextLine {
    QString text;
    double width = 0; // without trailing blanks, in the font's units (twips)
};

// At least one line, an empty one for an empty text. "\r\n", "\n" and "\r"
// each end a line. Without `wrap` (or with no room) only those break lines.
std::vector<TextLine> BreakLines(const QString &text, const QFont &font, double width, bool wrap = true);

} // namespace kv::print
