#pragma once

// The keys a box for a typed number takes, one rule for all of them: the
// digits 0 to 9 and the decimal point (a typed comma has become the point
// before this rule sees it, TypeCommaAsPoint), the minus sign where the box
// allows it, and the keys that type nothing of their own: Backspace, Esc,
// Tab, Delete, the arrows and the like. Enter passes unless the box drops it.
// Shortcuts (Ctrl or Meta held: copy, select all, paste) pass where the box
// takes them; a box that does not drops every key held with Ctrl, Alt or
// Meta but the editing keys above. Every other typed character is dropped,
// a digit of another script too (U+0663): the boxes store ASCII numbers.
//
// What a paste or a drop brings in is held to the same characters
// (NumberTextPasses): MakeNumberBox (WidgetHelpers.h) puts both on a box.
// Every number box of the suite takes this rule, with these settings:
// - the order forms' rate and other-discount boxes take the minus sign
//   (the builder's catalogue order form, the viewer's order form);
// - the builder's order-form figures and the web wizard's items per page
//   drop shortcuts; the order form's preview (windows/orderform, every box
//   of it, those of several lines too, whose pastes and drops it holds to
//   NumberTextPasses itself) drops shortcuts and Enter;
// - every other number box (prices, shipping, discount ladders, quantities)
//   takes the defaults.
// One box that holds a number keeps a rule of its own, since it takes more
// than a number: the category print options' items per page also takes "$"
// and "#" (catalogue-db/PrintSettings.h).
//
// Includes no widget header, so the logic libraries can use it too.

#include <QChar>
#include <QString>
#include <Qt>

namespace kv {

struct NumberKeys {
    bool minus = false;    // the minus sign is typed too
    bool enter = true;     // Enter and Return reach the box
    bool shortcuts = true; // keys held with Ctrl or Meta (copy, paste) reach the box
};

// Whether `c` is a character a box that takes `keys` lets in.
inline bool NumberCharacterPasses(QChar c, NumberKeys keys = {})
{
    return (c >= u'0' && c <= u'9') || c == u'.' || (keys.minus && c == u'-');
}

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
    if (!keys.shortcuts && (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    if (text.isEmpty())
        return true;
    return text.size() == 1 && NumberCharacterPasses(text.at(0), keys);
}

// Whether a text (a paste, a drop) holds only characters a box that takes
// `keys` lets in; the empty text does.
inline bool NumberTextPasses(const QString &text, NumberKeys keys = {})
{
    for (const QChar c : text) {
        if (!NumberCharacterPasses(c, keys))
            return false;
    }
    return true;
}

} // namespace kv
