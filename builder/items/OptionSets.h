#pragma once

// Writing the option sets (SetMaster) and their elements (SetDetail) for the
// option set manager and its two dialogs: creating, changing and deleting
// sets and elements. Listing them is shared by every program
// (catalogue-db/OrderData.h). Sets belong to no catalogue; an item offers a
// set through a link row (SetUsed, builder/items/OrderInformation.h). Every
// query binds its values; a test and the write it guards run in one
// transaction. A name, label or element that holds a NUL or is longer than
// its column is refused with its error (CheckOrderDataText) before anything
// is read or written.

#include "builder/items/NameRules.h"
#include "catalogue-db/OrderData.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

namespace kv::items {

// Texts the manager and its dialogs show for the rules below.
QString duplicateSetText();      // "Set Name is Duplicate..."
QString duplicateElementText();  // "Set Element is Duplicate..."
QString newSetTitle();           // "New Set": the title of both duplicate messages
QString emptySetNameText();      // "Please Enter Name of Set"
QString emptyElementText();      // "Please Enter Name of Element"
QString deleteSetQuestion();     // " Are you sure want to delete Set ?"
QString deleteElementQuestion(); // "Are you sure want to delete Element"
QString setInUseText();          // " Set can't be deleted because set used by Items"
QString deleteSetTitle();        // "Delete Set"
QString addSetTitle();           // "Add Set": the title of a failed link to the item

// Adds a set with its name and label trimmed. Refuses a name of blanks only
// (Empty) and one another set holds (Duplicate, letter case ignored). Gives
// the new code, never one a deleted set had.
Result<NameStore> CreateOptionSet(db::Database &db, const QString &name, const QString &label);
// Gives the set a new name and label, trimmed; its own name, in any case, is
// accepted. The code stays, so its elements and links stay with it. A set
// that is gone fails with recordDeletedError().
Result<NameCheck> ModifyOptionSet(db::Database &db, int code, const QString &name, const QString &label);

// Deletes the set with its elements in one transaction, unless an item uses
// it (InUse: nothing deleted; the manager shows setInUseText()). Links whose
// item no longer exists do not keep a set: they go with it.
Result<DeleteCheck> DeleteOptionSet(db::Database &db, int code);

// Adds an element, trimmed, to the set. Refuses a text of blanks only (Empty)
// and one the set holds already (Duplicate, letter case ignored; another set
// may hold it). Gives the new element's id. A set that is gone fails with
// recordDeletedError().
Result<NameStore> AddSetElement(db::Database &db, int setCode, const QString &text);
// Changes the element's text, trimmed, within its set, as AddSetElement
// refuses; its own text in other case is accepted. An element that is gone
// fails with recordDeletedError().
Result<NameCheck> ModifySetElement(db::Database &db, int setCode, int elementId, const QString &text);
// False when the set holds no element with this id.
Result<bool> DeleteSetElement(db::Database &db, int setCode, int elementId);

} // namespace kv::items
