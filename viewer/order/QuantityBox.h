#pragma once

// The quantity boxes of the add-to-order and change-quantity dialogs: they
// take digits and the decimal point (a typed comma becomes the point, as in
// every number box of the suite), Backspace, Enter and Esc; every other
// character is dropped. Keys that type nothing (arrows, Delete, Tab) keep
// their work. A box emptied by the user shows "1" again.

#include "platform/widgets/NumberKeys.h"

class QLineEdit;

namespace kv::viewer {

// The keys of a quantity box: a number box's, Enter included (it presses
// the dialog's OK), without the minus sign.
inline constexpr NumberKeys kQuantityKeys{.minus = false, .enter = true};

// Installs the key rule and the "1" of an emptied box on `box`; with
// `selectOnFocus` the whole text is selected whenever the box takes the
// focus.
void MakeQuantityBox(QLineEdit *box, bool selectOnFocus);

} // namespace kv::viewer
