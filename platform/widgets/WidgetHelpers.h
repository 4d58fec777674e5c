#pragma once

class QColor;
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

// Places a window's frame in the middle of the screen's free area.
void CentreOnScreen(QWidget *window);

// F1 on the window opens this help topic.
void SetHelpContext(QWidget *window, int topic);
// Opens a help topic page from the help folder beside the program. When the
// page is missing or no program can show it, the user is told, with its path.
bool ShowHelpTopic(int topic);

} // namespace kv
