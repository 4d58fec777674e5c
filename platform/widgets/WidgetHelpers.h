#pragma once

#include "platform/widgets/NumberKeys.h"

class QColor;
class QEvent;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QWidget;

namespace kv {

// The read-only look of the builder's dialogs: arrow pointer, not editable,
// the sand-coloured background (red 226, green 208, blue 164).
void LockTextBox(QWidget *box);
// The same look on another background: the viewer's takes the colour of the
// desktop's menu bars (SetReadOnlyLook).
void LockTextBox(QWidget *box, const QColor &background);
void UnlockTextBox(QWidget *box);
// The same three settings for any editable control (rich text boxes).
void LockControl(QWidget *control);

// Gives the focus to the first control of `window`'s tab order that takes it
// and is not a locked (read-only) box, where typing would do nothing: a box
// the user can type in when there is one before any other control. Call it
// once the window's controls are laid out and hidden as they will be shown.
// Returns the control, or nullptr when there is none.
QWidget *FocusFirstUsable(QWidget *window);

// The whole text of `box` is selected whenever it receives the focus, also
// when a click gave it.
void SelectAllOnFocus(QLineEdit *box);

// A several-line box that takes at most `limit` characters.
void LimitLength(QPlainTextEdit *box, int limit);

// Places a window's frame in the middle of the screen's free area.
void CentreOnScreen(QWidget *window);

// F1 on the window opens this help topic.
void SetHelpContext(QWidget *window, int topic);
// Opens a help topic page from the help folder beside the program. When the
// page is missing or no program can show it, the user is told, with its path.
bool ShowHelpTopic(int topic);

// The decimal comma of a number box. Many keyboards and locales type "," as
// the decimal point, and the boxes store numbers with the point: a key press
// that types "," into a line edit types "." there instead, as that key would
// (over the selection, within the box's length and validator). True when the
// event was such a key and has been handled; an event filter then drops it.
// Without this the boxes' key filters dropped the comma, and "16,50" became
// 1650.
bool TypeCommaAsPoint(QObject *box, QEvent *event);

// Makes `box` a number box that takes `keys` (NumberKeys.h): a typed comma
// types the point, the keys the rule drops never reach the box, and an edit
// that would bring in another character (a paste, by shortcut or from the
// box's menu, or a drop) is refused whole, so the box holds nothing its
// dialog cannot store as a number. A text the program sets is shown as it is.
void MakeNumberBox(QLineEdit *box, NumberKeys keys);

} // namespace kv
