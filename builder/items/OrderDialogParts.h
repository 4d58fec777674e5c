#pragma once

// The key filter of the order information and discount scheme windows'
// number boxes: digits, the decimal point, Enter, Esc and Backspace pass; a
// comma types the decimal point (TypeCommaAsPoint); every other typed
// character is dropped. Pasted text is not filtered, so a box can still hold a text that
// is no number; the dialog refuses it when it stores.

class QLineEdit;

namespace kv::items {

void AcceptNumericKeysOnly(QLineEdit *box);

} // namespace kv::items
