/*
 * Turns an explorer selection or a tree drop into plans: which clipboard word and key a copy or
 * cut takes, what a paste or deletion acts on and which current-code slots it fills, and what a
 * drop on the tree pastes and which nodes it changes. Each function reads only its arguments and
 * returns a plan by value. Node kinds come from KindOfKey on the key, and the clipboard words are
 * kCopyCtg, kCutCtg, kCopyItm and kCutItm. planCut and ghostedKeyAfterCut share planTake, so the
 * ghost key always matches the taken key when the list is active.
 */
#include "builder/workspace/clipboard/ClipboardRules.h"

#include "builder/state/ExplorerLink.h"

namespace kv::clipboard {

namespace {

// A key whose kind KindOfKey cannot read has no kind, so every isX test is false for it; k is read
// only after KindOfKey succeeds.
bool isKind(const QString &key, NodeKind kind)
{
    NodeKind k;
    return KindOfKey(key, &k) && k == kind;
}

bool isCatalog(const QString &key)
{
    return isKind(key, NodeKind::Catalog);
}
bool isCategory(const QString &key)
{
    return isKind(key, NodeKind::Category);
}
bool isItem(const QString &key)
{
    return isKind(key, NodeKind::Item);
}

QString opText(const char16_t *op)
{
    return QString::fromUtf16(op);
}

// From the tree only a category node is taken; from the list an item or category entry. An empty
// control or active Other yields a plan with clipOp and key both empty.
TakePlan planTake(const ExplorerSelection &sel, const char16_t *ctgWord, const char16_t *itmWord)
{
    TakePlan plan;
    switch (sel.active) {
    case ActiveControl::Tree:
        // Only categories are taken from the tree.
        if (sel.treeNodeCount > 0 && isCategory(sel.treeKey)) {
            plan.clipOp = opText(ctgWord);
            plan.key = sel.treeKey;
        }
        break;
    case ActiveControl::List:
        if (sel.listEntryCount <= 0)
            break;
        if (isItem(sel.listKey))
            plan.clipOp = opText(itmWord);
        else if (isCategory(sel.listKey))
            plan.clipOp = opText(ctgWord);
        // The key is set only when a word was chosen, so a catalogue entry in the list leaves both
        // fields empty.
        if (!plan.clipOp.isEmpty())
            plan.key = sel.listKey;
        break;
    case ActiveControl::Other:
        break;
    }
    return plan;
}

} // namespace

TakePlan planCopy(const ExplorerSelection &sel)
{
    return planTake(sel, kCopyCtg, kCopyItm);
}

TakePlan planCut(const ExplorerSelection &sel)
{
    TakePlan plan = planTake(sel, kCutCtg, kCutItm);
    plan.ghostKey = ghostedKeyAfterCut(sel);
    return plan;
}

// Only a list selection is ghosted: cutting a category from the tree fills clipOp and key but
// returns an empty ghost key here.
QString ghostedKeyAfterCut(const ExplorerSelection &sel)
{
    if (sel.active != ActiveControl::List)
        return {};
    const TakePlan taken = planTake(sel, kCutCtg, kCutItm);
    return taken.clipOp.isEmpty() ? QString() : taken.key;
}

bool clipHoldsCategory(const QString &clipOp)
{
    return clipOp == opText(kCutCtg) || clipOp == opText(kCopyCtg);
}

bool clipHoldsItem(const QString &clipOp)
{
    return clipOp == opText(kCutItm) || clipOp == opText(kCopyItm);
}

// Codes are added to the plan even when the action stays Nothing, so a paste of the wrong kind
// still moves the current codes.
PastePlan planPaste(const ExplorerSelection &sel, const QString &clipOp)
{
    PastePlan plan;
    const bool category = clipHoldsCategory(clipOp);
    const bool item = clipHoldsItem(clipOp);

    if (sel.active == ActiveControl::Tree) {
        if (sel.treeNodeCount <= 0)
            return plan;
        // On a catalogue node only a category pastes and only the Catalog code is set; an item
        // gives ItemOnCatalog with no code at all.
        if (isCatalog(sel.treeKey)) {
            if (category) {
                plan.codes.append({CodeSlot::Catalog, sel.treeKey});
                plan.action = PasteAction::PasteCtg;
            } else if (item) {
                plan.action = PasteAction::ItemOnCatalog;
            }
        } else if (isCategory(sel.treeKey)) {
            // Set whatever the clipboard holds, also when it is empty.
            plan.codes.append({CodeSlot::Catalog, sel.treeParentKey});
            plan.codes.append({CodeSlot::Category, sel.treeKey});
            if (category)
                plan.action = PasteAction::PasteCtg;
            else if (item)
                plan.action = PasteAction::PasteItm;
        }
        return plan;
    }

    if (sel.active == ActiveControl::List) {
        // With an empty list no code is set, so the paste uses whatever current codes the state
        // already holds.
        if (sel.listEntryCount <= 0) {
            // Into the current category or catalogue, whatever the tree shows.
            if (item)
                plan.action = PasteAction::PasteItm;
            else if (category)
                plan.action = PasteAction::PasteCtg;
            return plan;
        }
        // An item entry accepts only an item: a category on the clipboard sets the Item code but
        // leaves the action Nothing.
        if (isItem(sel.listKey)) {
            plan.codes.append({CodeSlot::Item, sel.listKey});
            if (item)
                plan.action = PasteAction::PasteItm;
        } else if (isCategory(sel.listKey)) {
            plan.codes.append({CodeSlot::Category, sel.listKey});
            if (category)
                plan.action = PasteAction::PasteCtg;
            else if (item)
                plan.action = PasteAction::PasteItm;
        }
    }
    return plan;
}

// As in planTake, the key is set only together with a non-Nothing action, so an empty key means
// nothing to delete.
DeletePlan planDelete(const ExplorerSelection &sel)
{
    DeletePlan plan;
    if (sel.active == ActiveControl::Tree) {
        if (sel.treeNodeCount <= 0)
            return plan;
        if (isCatalog(sel.treeKey))
            plan.action = DeleteAction::Catalog;
        else if (isCategory(sel.treeKey))
            plan.action = DeleteAction::CategoryFromTree;
        if (plan.action != DeleteAction::Nothing)
            plan.key = sel.treeKey;
    } else if (sel.active == ActiveControl::List) {
        if (sel.listEntryCount <= 0)
            return plan;
        if (isItem(sel.listKey))
            plan.action = DeleteAction::Item;
        else if (isCategory(sel.listKey))
            plan.action = DeleteAction::CategoryFromList;
        if (plan.action != DeleteAction::Nothing)
            plan.key = sel.listKey;
    }
    return plan;
}

DropPlan planTreeDrop(const TreeDrop &drop)
{
    DropPlan plan;
    if (drop.targetKey.isEmpty())
        return plan; // empty space of the tree: nothing, not even a selection
    plan.selectTarget = true;

    const bool targetCatalog = isCatalog(drop.targetKey);
    const bool targetCategory = isCategory(drop.targetKey);
    // Ctrl held makes the drop a copy, for example kCopyCtg instead of kCutCtg for a dragged
    // category.
    const char16_t *ctgWord = drop.ctrl ? kCopyCtg : kCutCtg;

    // A drag within the tree leaves effect at its default; it sets the drag-paste flag and
    // collapses the target catalogue.
    if (drop.from == DragFrom::Tree) {
        // Only a category dropped on a catalogue pastes.
        if (!isCategory(drop.draggedKey) || !targetCatalog)
            return plan;
        plan.action = DropAction::PasteCtg;
        plan.clipOp = opText(ctgWord);
        plan.clipKey = drop.draggedKey;
        plan.targetSlot = CodeSlot::Catalog;
        plan.targetCodeKey = drop.targetKey;
        plan.setDragPaste = true;
        plan.collapseTarget = true;
        plan.refillList = true;
        return plan;
    }

    if (drop.from != DragFrom::List)
        return plan; // a drag from outside the explorer: only the selection

    // These are set for every list drag, so an item dropped on a catalogue still expands the
    // target and refills the list besides giving ItemOnCatalog.
    plan.expandTarget = true;
    plan.refillList = true;
    if (isItem(drop.draggedKey)) {
        if (targetCategory) {
            plan.action = DropAction::PasteItm;
            plan.clipOp = opText(drop.ctrl ? kCopyItm : kCutItm);
            plan.clipKey = drop.draggedKey;
            plan.targetSlot = CodeSlot::Category;
            plan.targetCodeKey = drop.targetKey;
            plan.setDragPaste = true;
            // Among list drags only an item on a category sets an effect and the drag-paste flag.
            plan.effect = drop.ctrl ? DropEffect::Copy : DropEffect::Move;
            plan.closeListPressNode = true;
        } else if (targetCatalog) {
            plan.action = DropAction::ItemOnCatalog;
        }
    } else if (isCategory(drop.draggedKey)) {
        if (targetCatalog) {
            plan.action = DropAction::PasteCtg;
            plan.clipOp = opText(ctgWord);
            plan.clipKey = drop.draggedKey;
            plan.targetSlot = CodeSlot::Catalog;
            plan.targetCodeKey = drop.targetKey;
            plan.collapseTarget = true;
        } else if (targetCategory && isCatalog(drop.targetParentKey)) {
            // A category dropped on a category goes to that category's catalogue.
            plan.action = DropAction::PasteCtg;
            plan.clipOp = opText(ctgWord);
            plan.clipKey = drop.draggedKey;
            plan.targetSlot = CodeSlot::Catalog;
            plan.targetCodeKey = drop.targetParentKey;
            plan.collapseTargetParent = true;
        }
    }
    return plan;
}

// An empty dragged key never counts as dropped on itself, even when the target key is empty as
// well.
bool isDropOnItself(const QString &draggedKey, const QString &targetKey)
{
    return !draggedKey.isEmpty() && draggedKey == targetKey;
}

} // namespace kv::clipboard
