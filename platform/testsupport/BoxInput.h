#pragma once

// What a user can put into a text box other than by typing it a key at a
// time on purpose: the same for a line box and a box of several lines, so
// the tests of each window's number boxes hold every box to one rule.

#include <QString>

class QWidget;

namespace kv::test {

enum class BoxInput {
    Typed,   // each character as a key press (QTest::keyClicks)
    Pasted,  // from the clipboard, as the box's menu pastes
    Dropped, // dragged in and dropped, as text
};

// Puts `text` into `box` (a QLineEdit or a QPlainTextEdit, shown) the way
// `how` says, over the whole of what it holds.
void putIntoBox(QWidget *box, BoxInput how, const QString &text);

} // namespace kv::test
