#pragma once

// The keys a box for a typed number takes, one rule for all of them: the
// digits and the decimal point (a typed comma has become the point before
// this rule sees it, TypeCommaAsPoint), the minus sign where the box allows
// it, and the keys that type nothing of their own: Backspace, Esc, Tab,
// Delete, the arrows and the like. Enter passes unless the box drops it.
// Shortcuts (Ctrl or Meta held: copy, select all, paste) pass, since they
// type no character; what a paste brings in is for the box's validator to
// hold. Every other typed character is dropped. Includes no widget header,
// so the logic libraries can use it too.

#include <QChar>
#include <QString>
#include <Qt>

namespace kv {

struct NumberKeys {
    bool minus = false; // the minus sign is typed too
    bool enter = true;  // Enter and Return reach the box
};

// Whether a key press with this key, typed text and modifiers reaches a box
// that takes `keys`.
inline bool NumberKeyPasses(int key, const QString &text, Qt::KeyboardModifiers modifiers, NumberKeys keys = {})
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keys.enter;
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    if (text.isEmpty())
        return true;
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return (c >= u'0' && c <= u'9') || c == u'.' || (keys.minus && c == u'-');
}

} // namespace kv
