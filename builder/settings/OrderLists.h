#pragma once

// The builder's changes to a catalogue's order-form captions and to its
// payment and shipping choices, without the dialogs that make them
// (frmCustomLabel, frmShipPayment, frmAddPaymentShip): each change is written
// at once with its values bound, so a caption or a name may hold quotes.
// Reading the lists is shared with the viewer and the web generator
// (catalogue-db/OrderFormLists.h). The list positions those dialogs
// remember from one opening to the next are the builder's state's
// (builder/state/OrderListPositions.h).

#include "catalogue-db/OrderFormLists.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

namespace kv::settings {

using catalogue::ChoiceTable;
using catalogue::LabelTable;

// The caption of row `id`, stored as given: not trimmed, the empty text
// included; one that holds a NUL or is longer than the box's 25 characters
// is refused (catalogue-db/TextColumns.h). A row that is gone fails with
// ErrRecordDeleted.
Result<void> RenameOrderLabel(db::Database &db, LabelTable table, int id, const QString &caption);

// A choice's name is stored trimmed; equal names are allowed and told apart
// by their IDs. A name of blanks only is refused before anything is written
// (the dialog's button that would store it stays disabled).
bool IsStorableChoiceName(const QString &name);
// A name that holds a NUL or is longer than 25 characters, trimmed, is
// refused by both stores below with its error, and nothing is written.
// Adds a choice at the end of the catalogue's list; gives the new row's ID.
// A catalogue that is gone fails with ErrRecordDeleted.
Result<int> AddOrderChoice(db::Database &db, ChoiceTable table, int catalogCode, const QString &name);
// False when row `id` is gone: nothing is written.
Result<bool> RenameOrderChoice(db::Database &db, ChoiceTable table, int id, const QString &name);
// False when row `id` was gone already.
Result<bool> DeleteOrderChoice(db::Database &db, ChoiceTable table, int id);

enum class ChoiceChange { Added, Renamed, Deleted };
// The choice list's position after a change made while the entry at
// `selected` was chosen: an addition goes back to the first entry, a rename
// keeps the renamed entry, a deletion keeps the remembered position.
int ChoiceIndexAfter(ChoiceChange change, int remembered, int selected);

} // namespace kv::settings
