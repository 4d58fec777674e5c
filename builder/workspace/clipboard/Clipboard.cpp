/*
 * Carries out the builder explorer's cut, copy, paste, delete and drag-and-drop of catalogues,
 * categories and items on the open catalogue database. Plans computed from the explorer selection
 * (planCopy, planPaste, planDelete, planTreeDrop) choose the action, and the functions here turn
 * the plan's tree keys into codes with GetCodeFromKey, store them in the selection, and then
 * change the database. The InternalClipboard holds shared state: an operation word, a source code
 * and a drag flag. Every write runs in one transaction, checks that its target still exists, and
 * is followed by a requery of the shared recordsets and a refresh of the explorer.
 */
#include "builder/workspace/clipboard/Clipboard.h"

#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/CatalogueReads.h"
#include "platform/ui/UserInterface.h"

#include <QStringList>

namespace kv::clipboard {

namespace {

// Shown when the clipboard's source row is no longer in the database.
const QString kCantPaste = QStringLiteral("Can't Paste Internal Error...");

// Every operation starts here, so a closed catalogue gives an error result and never a null
// pointer.
Result<db::Database *> database(OpenCatalogue &catalogue)
{
    if (!catalogue.gDB)
        return Error{Error::kUnnumbered, QStringLiteral("The catalogue database is not open.")};
    return catalogue.gDB.get();
}

// Turns the driver's optional value into a Result, taking the connection's last error on failure.
// Callers treat an invalid QVariant as "no such row".
Result<QVariant> scalar(db::Database &db, const QString &sql, const QVariantList &params = {})
{
    const auto value = db.scalar(sql, params);
    if (!value)
        return db.lastError();
    return *value;
}

Result<void> execute(db::Database &db, const QString &sql, const QVariantList &params = {})
{
    if (!db.execute(sql, params))
        return db.lastError();
    return {};
}

// The catalogue or category a paste or drop goes into may have been deleted
// by another program since it was selected; the engine would refuse the rows
// in its own words ("FOREIGN KEY constraint failed"). Run in the paste's
// transaction, so the target cannot go between the test and the write.
Result<void> requireTarget(db::Database &db, const QString &table, int code)
{
    const auto found = scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Code = ?").arg(table), {code});
    if (!found)
        return found.error();
    if (found.value().toInt() == 0)
        return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
    return {};
}

// Clearing the word makes a later PasteCtg or PasteItm return Nothing.
void emptyClipboard(InternalClipboard &clipboard)
{
    clipboard.gClipOp.clear();
    clipboard.gClipCode = 0;
    clipboard.gDragPaste = false;
}

// The shared recordsets see the rows written by a paste or a deletion.
void requeryShared(OpenCatalogue &catalogue)
{
    // Recordsets that are not open are skipped.
    for (auto *rs : {catalogue.rsCatalog.get(), catalogue.rsCategory.get(), catalogue.rsItem.get()}) {
        if (rs)
            rs->requery();
    }
}

// After a copy: the item recordset takes the new items by their codes
// instead of reading the whole table again.
void addCopiesToShared(OpenCatalogue &catalogue, const std::vector<qint64> &newItems)
{
    for (auto *rs : {catalogue.rsCatalog.get(), catalogue.rsCategory.get()}) {
        if (rs)
            rs->requery();
    }
    if (catalogue.rsItem)
        catalogue.rsItem->appendRows(newItems);
}

// Quotes a SQL identifier and doubles any quote inside it, so a"b becomes "a""b".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Adds a copy of row `code` of `table` with every field but the first (the
// code, which the database gives) copied, except `parentField`, which takes
// `parentCode`. Long-binary fields are copied inside the database. Returns
// the new row's code.
Result<int> copyRow(db::Database &db, const QString &table, int code, const QString &parentField, int parentCode)
{
    const auto &columns = db.tableColumns(table);
    // The first column is skipped and its value comes from lastInsertRowId, so it must be Code. A
    // table with only one column would have nothing to copy.
    if (columns.size() < 2 || columns.front().name != QLatin1String("Code"))
        return Error{Error::kUnnumbered, QStringLiteral("The table %1 cannot be copied.").arg(table)};
    QStringList names;
    QStringList sources;
    QVariantList params;
    for (size_t i = 1; i < columns.size(); ++i) {
        const QString &name = columns[i].name;
        names << quoted(name);
        // For ItemMaster with columns Code, Name, CategoryCode, the statement is INSERT INTO
        // "ItemMaster" ("Name", "CategoryCode") SELECT "Name", ? FROM "ItemMaster" WHERE Code = ?,
        // with the parameters parentCode and then code.
        if (name == parentField) { // exact, case-sensitive: ItemMaster also has "catalogcode"
            sources << QStringLiteral("?");
            params << parentCode;
        } else {
            sources << quoted(name);
        }
    }
    // The source code is bound last because its placeholder comes last, in the WHERE clause.
    params << code;
    if (auto inserted = execute(db,
                                QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE Code = ?")
                                    .arg(quoted(table), names.join(QStringLiteral(", ")), sources.join(QStringLiteral(", "))),
                                params);
        !inserted)
        return inserted.error();
    // No inserted row means the SELECT found no source row.
    if (db.changes() != 1)
        return Error{Error::kUnnumbered, QStringLiteral("The row to copy no longer exists.")};
    return int(db.lastInsertRowId());
}

// An item copy with its option-set links, in the caller's transaction.
Result<int> copyItemRows(db::Database &db, int itemCode, int categoryCode)
{
    const auto newCode = copyRow(db, QStringLiteral("ItemMaster"), itemCode, QStringLiteral("CategoryCode"), categoryCode);
    if (!newCode)
        return newCode;
    // Copies the source item's set links onto the new code. ORDER BY rowid keeps them in the order
    // they were added.
    if (auto linked = execute(db,
                              QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) "
                                             "SELECT ?, SetCode FROM SetUsed WHERE ItemCode = ? ORDER BY rowid"),
                              {newCode.value(), itemCode});
        !linked)
        return linked.error();
    return newCode;
}

Result<void> commit(db::Transaction &transaction, db::Database &db)
{
    if (!transaction.commit()) {
        const Error reason = db.lastError();
        // A commit that failed leaves the transaction open; nothing of it may stay.
        if (db.inTransaction())
            db.rollback();
        return reason;
    }
    return {};
}

// Uses no icon and the default title, and puts "Error:" right before the description.
void reportError(const QString &description)
{
    ui::current().message(QStringLiteral("Error:") + description, ui::Icon::None, {});
}

void selectTreeNode(ExplorerLink &link, const QString &key)
{
    if (auto *view = link.explorer)
        view->SelectTreeNode(key);
}

// A failed paste leaves the shared recordsets seeing the database as it is.
Result<Outcome> requeryOnFailure(OpenCatalogue &catalogue, Result<Outcome> result)
{
    if (!result)
        requeryShared(catalogue);
    return result;
}

// Writes a code into the selection field that the plan's slot names.
void setCode(Selection &selection, CodeSlot slot, int code)
{
    switch (slot) {
    case CodeSlot::Catalog:
        selection.gCatalogCode = code;
        break;
    case CodeSlot::Category:
        selection.gCategoryCode = code;
        break;
    case CodeSlot::Item:
        selection.gItemCode = code;
        break;
    }
}

} // namespace

// Reads the explorer's state into plain values for the plan functions. With no explorer, an empty
// selection comes back. An active control other than the tree or the list leaves the default in
// place.
ExplorerSelection CurrentSelection(const ExplorerLink &link)
{
    ExplorerSelection sel;
    const ExplorerView *view = link.explorer;
    if (!view)
        return sel;
    const QString active = view->activeControl();
    if (active == QLatin1String("Tree1"))
        sel.active = ActiveControl::Tree;
    else if (active == QLatin1String("ListView1"))
        sel.active = ActiveControl::List;
    sel.treeNodeCount = view->treeNodeCount();
    sel.treeKey = view->selectedTreeKey();
    sel.treeParentKey = view->selectedTreeParentKey();
    sel.listEntryCount = view->listEntryCount();
    sel.listKey = view->selectedListKey();
    return sel;
}

// ---- Paste operations ----------------------------------------------------

namespace {

// Pastes the clipboard's category into the selected catalogue. A cut moves the category row; a
// copy duplicates the row and each of its items in one transaction. It returns Nothing when there
// are no categories and Refused, after a message, when the source is gone or the name would clash.
Result<Outcome> pasteCategory(BuilderState &s, bool cut)
{
    const auto opened = database(s.catalogue);
    if (!opened)
        return opened.error();
    db::Database &db = *opened.value();
    const auto count = scalar(db, QStringLiteral("SELECT COUNT(*) FROM CategoryMaster"));
    if (!count)
        return count.error();
    // An empty table means the clipboard cannot point at any category.
    if (count.value().toInt() == 0)
        return Outcome::Nothing;
    const int source = s.clipboard.gClipCode;
    const auto owner = scalar(db, QStringLiteral("SELECT CatalogCode FROM CategoryMaster WHERE Code = ?"), {source});
    if (!owner)
        return owner.error();
    if (!owner.value().isValid()) {
        ui::current().message(kCantPaste, ui::Icon::Critical, {});
        return Outcome::Refused;
    }
    // A paste into its own catalogue, or into one that already has a category
    // of that name, would leave two categories of one name there, which New
    // and rename refuse; both get the same message.
    bool sameName = owner.value().toInt() == s.selection.gCatalogCode;
    if (!sameName) {
        const auto name = scalar(db, QStringLiteral("SELECT CategoryName FROM CategoryMaster WHERE Code = ?"), {source});
        if (!name)
            return name.error();
        const auto taken = catalogue::CategoryNameExists(db, s.selection.gCatalogCode, name.value().toString(), source);
        if (!taken)
            return taken.error();
        sameName = taken.value();
    }
    if (sameName) {
        ui::current().message(cut ? QStringLiteral("You can't Cut and Paste Category in Same Catalogue")
                                  : QStringLiteral("You can't Copy and Paste Category in Same Catalogue"),
                              ui::Icon::Critical, {});
        return Outcome::Refused;
    }

    // Made before the move because a cut keeps the category's code, so this key names the node
    // after the refresh too.
    const QString movedKey = MakeKey(NodeKind::Category, source);
    if (cut) {
        {
            db::Transaction transaction(db);
            if (!transaction.isActive())
                return db.lastError();
            if (auto target = requireTarget(db, QStringLiteral("CatalogMaster"), s.selection.gCatalogCode); !target)
                return target.error();
            if (auto moved = execute(db, QStringLiteral("UPDATE CategoryMaster SET CatalogCode = ? WHERE Code = ?"),
                                     {s.selection.gCatalogCode, source});
                !moved)
                return moved.error();
            if (auto committed = commit(transaction, db); !committed)
                return committed.error();
        }
        requeryShared(s.catalogue);
        // Its items keep their CategoryCode and move with it.
        selectTreeNode(s.explorerLink, movedKey);
        RefreshExplorer(s.explorerLink, true, false);
        selectTreeNode(s.explorerLink, movedKey);
        if (s.clipboard.gDragPaste)
            emptyClipboard(s.clipboard);
        else
            s.clipboard.gClipOp = QString::fromUtf16(kCopyCtg); // a second paste adds a copy
        return Outcome::Done;
    }

    // Copy path: the new category's code, whether the source had items, and the new item codes for
    // the item recordset.
    int newCode = 0;
    bool hadItems = false;
    std::vector<qint64> newItems;
    {
        ui::BusyCursor busy;
        // Rolled back as it goes out of scope unless committed.
        db::Transaction transaction(db);
        if (!transaction.isActive())
            return db.lastError();
        if (auto target = requireTarget(db, QStringLiteral("CatalogMaster"), s.selection.gCatalogCode); !target)
            return target.error();
        const auto copied = copyRow(db, QStringLiteral("CategoryMaster"), source, QStringLiteral("CatalogCode"),
                                    s.selection.gCatalogCode);
        if (!copied)
            return copied.error();
        newCode = copied.value();
        // Item codes are read into a list, and the snapshot is released before any insert into
        // ItemMaster. Ordered by Code, the copies are made in the source items' order.
        auto items = db.openRecordset(QStringLiteral("SELECT Code FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code"),
                                      {source}, db::RecordsetType::Snapshot);
        if (!items)
            return db.lastError();
        QList<int> itemCodes;
        for (items->moveFirst(); !items->eof(); items->moveNext())
            itemCodes << items->value(0).toInt();
        items.reset();
        for (int item : std::as_const(itemCodes)) {
            auto copiedItem = copyItemRows(db, item, newCode);
            if (!copiedItem)
                return copiedItem.error();
            newItems.push_back(copiedItem.value());
        }
        hadItems = !itemCodes.isEmpty();
        if (auto committed = commit(transaction, db); !committed)
            return committed.error();
    }
    addCopiesToShared(s.catalogue, newItems);
    if (s.clipboard.gDragPaste) {
        emptyClipboard(s.clipboard);
    } else {
        s.clipboard.gClipOp = QString::fromUtf16(kCopyCtg);
        s.clipboard.gClipCode = source;
    }
    // Only a category that got items becomes the selected category.
    if (hadItems)
        s.selection.gCategoryCode = newCode;
    RefreshExplorer(s.explorerLink, true, false);
    selectTreeNode(s.explorerLink, MakeKey(NodeKind::Category, newCode));
    return Outcome::Done;
}

// Pastes the clipboard's item into the selected category. A cut changes the item's parent; a copy
// adds a copy of the item with its set links. Unlike pasteCategory, it refreshes no view on a
// copy: PasteCommand, and DropOnTree when its plan asks, refill the list afterwards.
Result<Outcome> pasteItem(BuilderState &s, bool cut)
{
    const auto opened = database(s.catalogue);
    if (!opened)
        return opened.error();
    db::Database &db = *opened.value();
    const auto count = scalar(db, QStringLiteral("SELECT COUNT(*) FROM ItemMaster"));
    if (!count)
        return count.error();
    if (count.value().toInt() == 0)
        return Outcome::Nothing;
    const int source = s.clipboard.gClipCode;
    const auto owner = scalar(db, QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {source});
    if (!owner)
        return owner.error();
    if (!owner.value().isValid()) {
        ui::current().message(kCantPaste, ui::Icon::Critical, {});
        return Outcome::Refused;
    }
    if (cut) {
        if (owner.value().toInt() == s.selection.gCategoryCode)
            return Outcome::Nothing; // into its own category: nothing to do, and no message
        {
            db::Transaction transaction(db);
            if (!transaction.isActive())
                return db.lastError();
            if (auto target = requireTarget(db, QStringLiteral("CategoryMaster"), s.selection.gCategoryCode); !target)
                return target.error();
            // Only the parent changes; the item's catalogcode stays as it was.
            if (auto moved = execute(db, QStringLiteral("UPDATE ItemMaster SET CategoryCode = ? WHERE Code = ?"),
                                     {s.selection.gCategoryCode, source});
                !moved)
                return moved.error();
            if (auto committed = commit(transaction, db); !committed)
                return committed.error();
        }
        requeryShared(s.catalogue);
        // Refills the list for the selected tree node after the move.
        Tree1_Click(s.explorerLink);
        if (s.clipboard.gDragPaste)
            emptyClipboard(s.clipboard);
        else
            s.clipboard.gClipOp = QString::fromUtf16(kCopyItm);
        return Outcome::Done;
    }

    // Copy path: the clipboard keeps its copy word and source code, so a repeated paste adds
    // another copy.
    std::vector<qint64> newItems;
    {
        // Rolled back as it goes out of scope unless committed.
        db::Transaction transaction(db);
        if (!transaction.isActive())
            return db.lastError();
        if (auto target = requireTarget(db, QStringLiteral("CategoryMaster"), s.selection.gCategoryCode); !target)
            return target.error();
        auto copied = copyItemRows(db, source, s.selection.gCategoryCode);
        if (!copied)
            return copied.error();
        newItems.push_back(copied.value());
        if (auto committed = commit(transaction, db); !committed)
            return committed.error();
    }
    addCopiesToShared(s.catalogue, newItems);
    // The drop that asked for this copy is over: a later paste from the
    // menu must not empty the clipboard because of it.
    s.clipboard.gDragPaste = false;
    return Outcome::Done;
}

} // namespace

// The clipboard word chooses between cut and copy; any other word, an empty one included, means
// nothing to paste. On failure the shared recordsets are read again.
Result<Outcome> PasteCtg(BuilderState &s)
{
    const bool cut = s.clipboard.gClipOp == QString::fromUtf16(kCutCtg);
    const bool copy = s.clipboard.gClipOp == QString::fromUtf16(kCopyCtg);
    if (!cut && !copy)
        return Outcome::Nothing;
    return requeryOnFailure(s.catalogue, pasteCategory(s, cut));
}

Result<Outcome> PasteItm(BuilderState &s)
{
    const bool cut = s.clipboard.gClipOp == QString::fromUtf16(kCutItm);
    const bool copy = s.clipboard.gClipOp == QString::fromUtf16(kCopyItm);
    if (!cut && !copy)
        return Outcome::Nothing;
    return requeryOnFailure(s.catalogue, pasteItem(s, cut));
}

// All codes in the plan are resolved and stored before the action runs, because PasteCtg and
// PasteItm read the target from the selection.
Result<Outcome> HandlePaste(BuilderState &s, const ExplorerSelection &sel)
{
    const PastePlan plan = planPaste(sel, s.clipboard.gClipOp);
    for (const CodeFromKey &code : plan.codes)
        setCode(s.selection, code.slot, GetCodeFromKey(s.explorerLink, s.clipboard, code.key, true));
    switch (plan.action) {
    case PasteAction::PasteCtg:
        return PasteCtg(s);
    case PasteAction::PasteItm:
        return PasteItm(s);
    case PasteAction::ItemOnCatalog:
        ui::current().message(QStringLiteral("Item can't be paste on catalogue please paste on category"),
                              ui::Icon::Information, QStringLiteral("Item Paste"));
        return Outcome::Refused;
    case PasteAction::Nothing:
        break;
    }
    return Outcome::Nothing;
}

// ---- Commands ------------------------------------------------------------

namespace {
    // A plan with no operation word leaves the clipboard as it was. The code is resolved after the
    // word is stored, because GetCodeFromKey receives the clipboard.
    TakePlan take(InternalClipboard &clipboard, const ExplorerLink &link, const TakePlan &plan, bool setCommands)
    {
        if (plan.clipOp.isEmpty())
            return plan;
        clipboard.gClipOp = plan.clipOp; // the word first, then the code
        clipboard.gClipCode = GetCodeFromKey(link, clipboard, plan.key, setCommands);
        return plan;
}
} // namespace

// Passes true so GetCodeFromKey updates the command states now.
TakePlan CopyCommand(InternalClipboard &clipboard, const ExplorerLink &link, const ExplorerSelection &sel)
{
    return take(clipboard, link, planCopy(sel), true);
}

TakePlan CutCommand(InternalClipboard &clipboard, const ExplorerLink &link, const ExplorerSelection &sel)
{
    // The command states follow at the next selection change.
    return take(clipboard, link, planCut(sel), false);
}

// Errors are reported as a message. The list is refilled in every case, including after a refusal
// or an error.
void PasteCommand(BuilderState &s, const ExplorerSelection &sel)
{
    if (const auto pasted = HandlePaste(s, sel); !pasted)
        reportError(pasted.error().description);
    Tree1_Click(s.explorerLink);
}

namespace {

struct DeleteKind {
    QString table;
    QString question;
    QString title;
};

// Gives the table, question and title for each kind of delete. Nothing gives empty strings, but
// DeleteCommand returns before using it.
DeleteKind deleteKind(DeleteAction action)
{
    const QString twoBreaks = QStringLiteral("\r\n\r\n");
    switch (action) {
    case DeleteAction::Catalog:
        return {QStringLiteral("CatalogMaster"),
                QStringLiteral("All Categories & Items In this Catalogue Will be deleted") + twoBreaks
                    + QStringLiteral("Are You Sure You Want to Delete Catalogue?"),
                QStringLiteral("Delete Catalogue")};
    case DeleteAction::CategoryFromTree:
    case DeleteAction::CategoryFromList:
        return {QStringLiteral("CategoryMaster"),
                QStringLiteral("All Items In this Category Will be deleted") + twoBreaks
                    + QStringLiteral("Are You Sure You Want to Delete Category?"),
                QStringLiteral("Delete Category")};
    case DeleteAction::Item:
        return {QStringLiteral("ItemMaster"), QStringLiteral("Are You Sure You Want to Delete Item?"),
                QStringLiteral("Delete Item from Category")};
    case DeleteAction::Nothing:
        break;
    }
    return {};
}

// Asks, then deletes row `code` of the kind's table. True when it was
// deleted; false when the user said no or the row was gone (the user was told).
Result<bool> deleteRow(OpenCatalogue &catalogue, const DeleteKind &kind, int code)
{
    // The recordsets are read again before the question, so they match the database at the time of
    // the delete.
    const auto opened = database(catalogue);
    if (!opened)
        return opened.error();
    db::Database &db = *opened.value();
    requeryShared(catalogue);
    // Yes is the default button, and any answer but Yes cancels.
    if (ui::current().ask(kind.question, ui::Buttons::YesNo, ui::Icon::Question, kind.title, ui::Answer::Yes)
        != ui::Answer::Yes)
        return false;
    // Categories, items and their links go with the row by the database's cascades.
    if (auto removed = execute(db, QStringLiteral("DELETE FROM %1 WHERE Code = ?").arg(kind.table), {code}); !removed)
        return removed.error();
    // The row was already gone, so there was nothing to delete.
    if (db.changes() == 0) {
        ui::current().message(QStringLiteral("Can't Delete"), ui::Icon::Critical, QStringLiteral("Delete Error"));
        return false;
    }
    requeryShared(catalogue);
    return true;
}

} // namespace

// The code is resolved and stored in the matching selection field before the delete, so the
// selection names the record being removed. A database error is reported and leaves deleted false.
// After a delete, each kind refreshes the explorer its own way and names the control to focus.
DeleteResult DeleteCommand(BuilderState &s, const ExplorerSelection &sel)
{
    DeleteResult result;
    const DeletePlan plan = planDelete(sel);
    result.action = plan.action;
    if (plan.action == DeleteAction::Nothing)
        return result;

    const int code = GetCodeFromKey(s.explorerLink, s.clipboard, plan.key, true);
    switch (plan.action) {
    case DeleteAction::Catalog:
        s.selection.gCatalogCode = code;
        break;
    case DeleteAction::CategoryFromTree:
    case DeleteAction::CategoryFromList:
        s.selection.gCategoryCode = code;
        break;
    case DeleteAction::Item:
        s.selection.gItemCode = code;
        break;
    case DeleteAction::Nothing:
        break;
    }

    const auto deleted = deleteRow(s.catalogue, deleteKind(plan.action), code);
    if (!deleted) {
        reportError(deleted.error().description);
        return result;
    }
    if (!deleted.value())
        return result;

    // The clipboard keeps what it held: a paste of a deleted record is refused then.
    result.deleted = true;
    result.selectFirstEntry = true;
    switch (plan.action) {
    case DeleteAction::Catalog:
        RefreshExplorer(s.explorerLink, false, false);
        Tree1_Click(s.explorerLink);
        result.focus = ActiveControl::Tree;
        result.disableCommandsWhenListEmpty = true;
        break;
    case DeleteAction::CategoryFromTree:
        RefreshExplorer(s.explorerLink, false, false);
        Tree1_Click(s.explorerLink);
        result.focus = ActiveControl::Tree;
        break;
    case DeleteAction::CategoryFromList:
        RefreshExplorer(s.explorerLink, true, false);
        Tree1_Click(s.explorerLink);
        result.focus = ActiveControl::List;
        break;
    case DeleteAction::Item:
        Tree1_Click(s.explorerLink);
        result.focus = ActiveControl::List;
        break;
    case DeleteAction::Nothing:
        break;
    }
    return result;
}

// Selects the drop target when the plan asks, then, for a category or item drop, sets up the
// clipboard from the dragged node and runs the matching paste. The list is refilled only when the
// plan asks for it.
DropPlan DropOnTree(BuilderState &s, const TreeDrop &drop)
{
    const DropPlan plan = planTreeDrop(drop);
    if (plan.selectTarget)
        selectTreeNode(s.explorerLink, drop.targetKey);

    switch (plan.action) {
    case DropAction::ItemOnCatalog:
        ui::current().message(QStringLiteral("Cannot Drop an Item on Catalogue"), ui::Icon::Critical, {});
        break;
    case DropAction::PasteCtg:
    case DropAction::PasteItm: {
        // The clipboard takes the dragged node's code and the selection takes the target's, then
        // the word is stored, so the paste reads all three.
        s.clipboard.gClipCode = GetCodeFromKey(s.explorerLink, s.clipboard, plan.clipKey, true);
        setCode(s.selection, plan.targetSlot, GetCodeFromKey(s.explorerLink, s.clipboard, plan.targetCodeKey, true));
        s.clipboard.gClipOp = plan.clipOp;
        if (plan.setDragPaste)
            s.clipboard.gDragPaste = true;
        const auto pasted = plan.action == DropAction::PasteCtg ? PasteCtg(s) : PasteItm(s);
        // The flag belongs to this drop's paste only, also when it was refused.
        s.clipboard.gDragPaste = false;
        if (!pasted)
            reportError(pasted.error().description);
        break;
    }
    case DropAction::Nothing:
        break;
    }
    if (plan.refillList)
        Tree1_Click(s.explorerLink);
    return plan;
}

// Only shows a message when the dragged entry is dropped on itself. Any other drop on the list
// does nothing.
void DropOnList(const QString &draggedKey, const QString &targetKey)
{
    if (isDropOnItself(draggedKey, targetKey))
        ui::current().message(QStringLiteral("You can't Drag and Drop in Same Category"), ui::Icon::None, {});
}

} // namespace kv::clipboard
