#pragma once

// What the clipboard, delete and drop commands do, decided from the
// explorer's selection and the clipboard's operation word alone. No database
// and no window here: the commands in Clipboard.h carry the decisions out.
// Every decision reads record kinds and codes from explorer keys, never the
// text a node or entry shows.

#include "builder/state/ExplorerSelection.h"

#include <QList>
#include <QString>

namespace kv::clipboard {

// The operation words of the internal clipboard.
inline constexpr char16_t kCopyCtg[] = u"CopyCtg";
inline constexpr char16_t kCutCtg[] = u"CutCtg";
inline constexpr char16_t kCopyItm[] = u"CopyItm";
inline constexpr char16_t kCutItm[] = u"CutItm";
inline constexpr char16_t kCopyClip[] = u"CopyClip";

// The selection and the drop the rules decide from are the builder state's.
using kv::ActiveControl;
using kv::ExplorerSelection;
using kv::DragFrom;
using kv::TreeDrop;

// A current code to be read from a key with the command states set.
enum class CodeSlot { Catalog, Category, Item };
struct CodeFromKey {
    CodeSlot slot;
    QString key;
};

// ---- Copy and Cut --------------------------------------------------------

struct TakePlan {
    QString clipOp;   // empty: the command takes nothing
    QString key;      // the key whose code goes to gClipCode
    QString ghostKey; // the list entry drawn ghosted afterwards (Cut from the list)
};
TakePlan planCopy(const ExplorerSelection &sel);
TakePlan planCut(const ExplorerSelection &sel);
// The list entry a Cut marks ghosted; empty when the cut takes nothing or
// takes it from the tree. Marks stay until the list is refilled.
QString ghostedKeyAfterCut(const ExplorerSelection &sel);

// ---- Paste ---------------------------------------------------------------

enum class PasteAction { Nothing, PasteCtg, PasteItm, ItemOnCatalog };
struct PastePlan {
    PasteAction action = PasteAction::Nothing;
    // Codes to set before pasting, in this order, each with the command states.
    QList<CodeFromKey> codes;
};
bool clipHoldsCategory(const QString &clipOp);
bool clipHoldsItem(const QString &clipOp);
// HandlePaste's table: what a paste does for the selection and the clipboard.
PastePlan planPaste(const ExplorerSelection &sel, const QString &clipOp);

// ---- Delete --------------------------------------------------------------

enum class DeleteAction { Nothing, Catalog, CategoryFromTree, CategoryFromList, Item };
struct DeletePlan {
    DeleteAction action = DeleteAction::Nothing;
    QString key; // read with the command states into the current code of its kind
};
DeletePlan planDelete(const ExplorerSelection &sel);

// ---- Drag and drop -------------------------------------------------------

enum class DropAction { Nothing, PasteCtg, PasteItm, ItemOnCatalog };
enum class DropEffect { None = 0, Copy = 1, Move = 2 };

struct DropPlan {
    DropAction action = DropAction::Nothing;
    QString clipOp;
    QString clipKey;          // the dragged record; its code goes to gClipCode
    CodeSlot targetSlot = CodeSlot::Catalog;
    QString targetCodeKey;    // the key whose code becomes gCatalogCode or gCategoryCode
    bool setDragPaste = false;
    DropEffect effect = DropEffect::None;
    // What the explorer does to its nodes before the paste.
    bool selectTarget = false;
    bool expandTarget = false;
    bool collapseTarget = false;
    bool collapseTargetParent = false;
    // After the paste: refill the list; close the node whose items were listed.
    bool refillList = false;
    bool closeListPressNode = false;
};
// The drop matrix: what a drop of a tree node or list entry on a tree node does.
DropPlan planTreeDrop(const TreeDrop &drop);

// A list entry dropped on the list: true when it was dropped on itself, which
// earns "You can't Drag and Drop in Same Category"; every other list drop does nothing.
bool isDropOnItself(const QString &draggedKey, const QString &targetKey);

} // namespace kv::clipboard
