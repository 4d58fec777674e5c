#pragma once

// What the builder keeps from one opening of a window to the next for as
// long as the program runs.

#include "builder/state/OrderListPositions.h"

namespace kv {

struct Remembered {
    // The mode frmCompanyDetails was last opened in (the defaults or a
    // catalogue's), which the order form's read-only display shows again.
    bool gCompanyLastIsDefault = false;
    // A scan is running; a second one must not start (Scanning.h).
    bool gScanning = false;
    // The slide show's bSelCategory, so its settings dialog opens as last left.
    bool slideShowSelCategory = false;
    // The positions the order-form label editor and choice lists select.
    settings::OrderListPositions orderListPositions;
};

} // namespace kv
