#pragma once

// The positions the order-form list dialogs (frmCustomLabel, frmShipPayment)
// select when they fill their lists. Both start at 0 when the program starts
// and outlive the dialogs (the builder's state keeps them): one for the
// captions (either table, any catalogue), one for the choices (either list,
// any catalogue). A position past the end of a shorter list selects its last
// entry (catalogue::PositionInList).

namespace kv::settings {

struct OrderListPositions {
    int labelPosition = 0;
    int choiceIndex = 0;
};

} // namespace kv::settings
