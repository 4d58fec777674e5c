#pragma once

// What the order information and discount scheme windows share: their look
// and the key filter of their number boxes: digits, the decimal
// point, Enter, Esc and Backspace pass; every other typed character is
// dropped. Pasted text is not filtered, so a box can still hold a text that
// is no number; the dialog refuses it when it stores.

class QLineEdit;
class QWidget;

namespace kv::items {

void AcceptNumericKeysOnly(QLineEdit *box);

// The builder dialogs' sand background, peach buttons and Verdana bold 8.25.
void ApplyDialogLook(QWidget *dialog);

} // namespace kv::items
