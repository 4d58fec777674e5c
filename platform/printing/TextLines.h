#pragma once

// Text broken into the lines it prints as: at its own line breaks and, when
// asked, wrapped at word boundaries (inside a word only when the word alone
// is wider than the room) to a width in twips.
//
// A text read from a file may hold megabytes without a single blank. What
// is laid out of one text is bounded as what a window shows of it
// (platform/text/ShownText.h), and a long run is laid out a window of
// characters at a time, so the time a text takes grows with its length,
// not with its square, and its memory stays that of one window.

#include "platform/text/ShownText.h"

#include <QFont>
#include <QString>

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace kv::print {

struct TextLine {
    QString text;
    double width = 0; // without trailing blanks, in the font's units (twips)
};

// The most characters of one text laid out; the rest is not printed.
inline constexpr qsizetype kMostLaidOut = text::kShownTextLength;

// Where a layout may end early.
struct BreakLimits {
    // Asked before each line; true stops the layout with the lines made so
    // far (a print being cancelled).
    std::function<bool()> stop;
    // The most lines the caller can use (a box that holds only so many).
    std::size_t mostLines = std::numeric_limits<std::size_t>::max();
};

// At least one line, an empty one for an empty text, unless `limits` stopped
// the layout before its first line. "\r\n", "\n" and "\r" each end a line.
// Without `wrap` (or with no room) only those break lines. Only the first
// kMostLaidOut characters of `text` are laid out.
std::vector<TextLine> BreakLines(const QString &text, const QFont &font, double width, bool wrap = true,
                                 const BreakLimits &limits = {});

} // namespace kv::print
