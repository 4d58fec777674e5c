#pragma once

// Writing the quantity discount schemes (DiscountMaster) for the scheme
// window: a scheme's ladder saved, the name dialog's creation and rename, and
// the deletion that items in use refuse; and finding the scheme the window
// saves by its name. Reading the schemes is shared by every program
// (catalogue-db/OrderData.h); the ladder itself (its rule, its stored form,
// its refusal of an empty step) is catalogue-db/DiscountLadder.h. Schemes
// belong to no catalogue. Every query binds its values; a test and the write
// it guards run in one transaction. A name or label that holds a NUL or is
// longer than its column is refused with its error (CheckOrderDataText).

#include "builder/items/NameRules.h"
#include "catalogue-db/DiscountLadder.h"
#include "catalogue-db/OrderData.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

namespace kv::items {

// Texts the scheme window and its name dialog show for the rules below.
QString duplicateDiscountText();  // "Discount Name is Duplicate..."
QString newDiscountTitle();       // "New Discount": create mode's caption and duplicate title
QString editDiscountTitle();      // "Edit Discount": rename mode's
QString emptyDiscountNameText();  // "Please Enter Name of Discount"
QString deleteDiscountQuestion(); // " Are you sure want to delete Discount ?"
QString deleteConfirmTitle();     // "Delete Confirm"
QString discountInUseText();      // " Discount can't be deleted because Discount used by Items"
QString deleteDiscountTitle();    // "Delete Discount"

// Saves the five rows, as the ladder rule left the boxes, and the flag into
// the scheme (discount::StoredLadderOf: "+" or the bound's number, every
// value's number); nothing else of the row changes. A ladder StoredLadderOf
// refuses (a bound or value that is not a plain number, a value out of range
// for the flag, an empty step) is refused with its error and message, and
// nothing is written; a scheme that is gone fails with recordDeletedError().
Result<void> StoreDiscountLadder(db::Database &db, int code, const discount::LadderBoxes &boxes,
                                 bool displayAsPrice);

// Adds a scheme with its name and label trimmed (bounds and values stay Null,
// the flag False). Refuses a name of blanks only (Empty) and one another
// scheme holds (Duplicate, letter case ignored). Gives the new code, which
// is never one a deleted scheme had.
Result<NameStore> CreateDiscountScheme(db::Database &db, const QString &name, const QString &label);

// Gives the scheme a new name and label, trimmed; its own name again, in any
// case, is accepted. Refuses as CreateDiscountScheme does; a scheme that is
// gone fails with recordDeletedError().
Result<NameCheck> RenameDiscountScheme(db::Database &db, int code, const QString &name, const QString &label);

// Deletes the scheme unless an item of any catalogue has it as its Discount
// (InUse: nothing deleted, the window shows discountInUseText()).
Result<DeleteCheck> DeleteDiscountScheme(db::Database &db, int code);

} // namespace kv::items
