#pragma once

// The builder's internal clipboard, deletion and drag and drop: the commands
// the main window's handlers call one-to-one, and the paste operations the
// drop uses. The clipboard itself is gClipOp, gClipCode and gDragPaste of
// the state's InternalClipboard. Copy and cut take only that and the explorer
// link; a paste, a deletion or a drop writes the open catalogue and the
// selection as well, so those take the whole state. Messages go through
// kv::ui::current(); the explorer is reached through kv::RefreshExplorer,
// kv::Tree1_Click and the link's explorer's SelectTreeNode; codes are read
// with kv::GetCodeFromKey, which also sets the link's command states.

#include "builder/state/BuilderState.h"
#include "builder/workspace/clipboard/ClipboardRules.h"
#include "platform/Result.h"

#include <QString>

namespace kv::clipboard {

// ---- The explorer's selection ---------------------------------------------

// What the installed explorer shows and has selected; an empty selection
// (active control Other) when no explorer is installed.
ExplorerSelection CurrentSelection(const ExplorerLink &link);

// ---- Paste operations ----------------------------------------------------

// How a paste ended when it did not fail. A database error is the Result's
// error instead; nothing was written then.
enum class Outcome {
    Nothing, // nothing to do for this word, or nothing to paste from
    Done,
    Refused // a message told the user why
};

// Pastes category gClipCode into catalogue gCatalogCode: moves it for
// "CutCtg", copies it with all its items for "CopyCtg" (one transaction).
// Refused, as a paste into its own catalogue, when the catalogue is its own
// or already has a category of its name (letter case ignored).
kv::Result<Outcome> PasteCtg(BuilderState &s);
// Pastes item gClipCode into category gCategoryCode: moves it for "CutItm",
// copies it with its option-set links for "CopyItm".
kv::Result<Outcome> PasteItm(BuilderState &s);
// Reads the selection, sets the current codes and calls PasteCtg or PasteItm.
kv::Result<Outcome> HandlePaste(BuilderState &s, const ExplorerSelection &sel);

// ---- Commands (each reports its own failures as "Error:" and the reason) --

// mnuEdit_Copy_Click
TakePlan CopyCommand(InternalClipboard &clipboard, const ExplorerLink &link, const ExplorerSelection &sel);
// mnuEdit_Cut_Click; the explorer draws the returned plan's ghostKey dimmed.
TakePlan CutCommand(InternalClipboard &clipboard, const ExplorerLink &link, const ExplorerSelection &sel);
// mnuEdit_Paste_Click: HandlePaste, then the list's refill.
void PasteCommand(BuilderState &s, const ExplorerSelection &sel);

// What the explorer does after a deletion.
struct DeleteResult {
    DeleteAction action = DeleteAction::Nothing;
    bool deleted = false;
    ActiveControl focus = ActiveControl::Other; // the control that gets the focus
    // Mark the list's first entry selected (without its click handling) when
    // the list has entries; when it has none after a catalogue's deletion,
    // disable the catalogue, category and item commands.
    bool selectFirstEntry = false;
    bool disableCommandsWhenListEmpty = false;
};
// mnuEdit_Delete_Click
DeleteResult DeleteCommand(BuilderState &s, const ExplorerSelection &sel);

// Tree1_OLEDragDrop: selects the target node, pastes as the drop matrix says
// and refills the list. The explorer then applies the returned plan's node
// changes (expand, collapse, the listed category's closed image), reports
// plan.effect to the drag and forgets both recorded sources.
DropPlan DropOnTree(BuilderState &s, const TreeDrop &drop);
// ListView1_OLEDragDrop: only tells the user when an entry was dropped on itself.
void DropOnList(const QString &draggedKey, const QString &targetKey);

} // namespace kv::clipboard
