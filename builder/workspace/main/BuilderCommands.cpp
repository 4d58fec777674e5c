/*
 * Maps each builder menu command name to a handler that acts on the main window's state. Most
 * handlers first call a command function from the commands namespace with the current explorer
 * selection. When that call yields a window to open, its target record is stored into the
 * selection, and the dialog then opens in the mode the command's options give. The handlers are
 * kept in one static table. Registration wraps every entry for a given window in the command
 * registry, and unregistration clears the same names again. The file also builds the explorer's
 * drag-and-drop callbacks on top of the internal clipboard.
 */
#include "builder/workspace/main/BuilderCommands.h"

#include "builder/state/BuilderState.h"
#include "builder/distribution/frmPrivateLabelText.h"
#include "builder/catalogue/CatalogueCommands.h"
#include "builder/website/frmHTMLWizard.h"
#include "builder/distribution/frmBuild2MyComputer.h"
#include "builder/items/frmEditItem.h"
#include "builder/items/frmFindItem.h"
#include "builder/items/frmItemSets.h"
#include "builder/items/frmItemDiscounts.h"
#include "builder/items/ItemRecords.h"
#include "builder/items/ItemWindows.h"
#include "builder/items/frmItemWizard.h"
#include "builder/settings/SettingsWindows.h"
#include "builder/workspace/clipboard/Clipboard.h"
#include "builder/workspace/main/CommandRegistry.h"
#include "builder/state/CommandStates.h"
#include "builder/workspace/main/MainCommands.h"
#include "builder/workspace/clipboard/Scanning.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/Thumbnails.h"
#include "builder/workspace/transfer/ImportPictures.h"
#include "builder/workspace/transfer/TransferCommands.h"
#include "builder/workspace/explorer/frmExplorer.h"
#include "builder/workspace/clipboard/frmImageInfo.h"
#include "builder/workspace/main/frmMain.h"
#include "windows/slideshow/frmSlideShow.h"

#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>

namespace kv::mainwindow {

namespace {

using clipboard::ActiveControl;
using clipboard::CurrentSelection;

// May return null. Each caller here checks the result before it touches the explorer.
frmExplorer *explorerOf(frmMain *window)
{
    return window->explorerWindow();
}

// The category the import and the export act on: the one selected in the
// active control, which becomes the current category.
QString selectedCategoryKey(const clipboard::ExplorerSelection &sel)
{
    // The tree's selection is checked before the list's. An empty key is returned when neither
    // active control holds a category node.
    NodeKind kind;
    if (sel.active == ActiveControl::Tree && sel.treeNodeCount > 0 && KindOfKey(sel.treeKey, &kind)
        && kind == NodeKind::Category)
        return sel.treeKey;
    if (sel.active == ActiveControl::List && sel.listEntryCount > 0 && KindOfKey(sel.listKey, &kind)
        && kind == NodeKind::Category)
        return sel.listKey;
    return {};
}

void cut(frmMain *window)
{
    // The plan's ghost key names the node to show as cut. The node is marked only when the key is
    // non-empty and an explorer window exists.
    const clipboard::TakePlan plan = clipboard::CutCommand(window->state().clipboard, window->state().explorerLink,
                                                           CurrentSelection(window->state().explorerLink));
    if (!plan.ghostKey.isEmpty() && explorerOf(window))
        explorerOf(window)->markGhosted(plan.ghostKey);
}

void remove(frmMain *window)
{
    // Nothing in the explorer changes unless something was actually deleted and there is an
    // explorer to update.
    const clipboard::DeleteResult result = clipboard::DeleteCommand(window->state(),
                                                                    CurrentSelection(window->state().explorerLink));
    frmExplorer *explorer = explorerOf(window);
    if (!result.deleted || !explorer)
        return;
    if (result.focus == ActiveControl::Tree)
        explorer->focusTree();
    else if (result.focus == ActiveControl::List)
        explorer->focusList();
    // If entries are left, the first one may be selected. An emptied list can instead disable the
    // catalogue, category and item commands together.
    if (explorer->listEntryCount() > 0) {
        if (result.selectFirstEntry)
            explorer->selectFirstListEntry();
    } else if (result.disableCommandsWhenListEmpty) {
        SetCatCommands(window->state().explorerLink, window->state().clipboard, false);
        SetCtgCommands(window->state().explorerLink, window->state().clipboard, false);
        SetItmCommands(window->state().explorerLink, window->state().clipboard, false);
    }
}

void exportItems(frmMain *window)
{
    const auto sel = CurrentSelection(window->state().explorerLink);
    const QString key = selectedCategoryKey(sel);
    frmExplorer *explorer = explorerOf(window);
    // With no category selected, or no explorer to read a name from, the plain export runs on the
    // current catalogue and selection.
    if (key.isEmpty() || !explorer) {
        mnuFileExport_Click(window, window->state().catalogue, window->state().selection);
        return;
    }
    // Named as the explorer shows it.
    QString name;
    if (sel.active == ActiveControl::List)
        name = explorer->list()->currentIndex().data().toString();
    else if (explorer->tree()->currentItem())
        name = explorer->tree()->currentItem()->text(0);
    // The key is turned into a category code, and the export dialog opens on it under the name the
    // explorer shows.
    ShowExportDialog(window, window->state().catalogue, window->state().selection,
                     GetCodeFromKey(window->state().explorerLink, window->state().clipboard, key, true), name);
}

void importItems(frmMain *window)
{
    auto &s = window->state();
    const QString key = selectedCategoryKey(CurrentSelection(s.explorerLink));
    // A selected category becomes the current category before the import starts. Otherwise the
    // existing current category code is kept.
    if (!key.isEmpty())
        s.selection.gCategoryCode = GetCodeFromKey(s.explorerLink, s.clipboard, key, true);
    transfer::ImportHooks hooks;
    // Runs on the import's worker thread: image work only; the import stores
    // the thumbnail and reports a failure itself.
    hooks.makeThumbnail = transfer::pictureThumbnails(
        [](const QString &imagePath) -> Result<std::optional<QByteArray>> { return MakeThumbnail(imagePath); });
    // Password prompts go through the main window, keyed by the category code the import asks
    // about.
    hooks.askPassword = [window](int categoryCode) {
        return AskCategoryPassword(window, window->state().catalogue, categoryCode);
    };
    mnuFile_Import_Click(window, s.catalogue, s.selection, s.explorerLink, hooks);
}

// A command found its window: the record it opens on becomes current. The
// window then opens with the command's options as its mode.
bool storeTarget(Selection &selection, const commands::OpenWindow &open)
{
    // An empty result means the command declined, so nothing is stored and the caller opens no
    // window.
    if (!open)
        return false;
    commands::StoreTarget(selection, open->target);
    return true;
}

// The build window for the selected catalogue, `buildTo` its target.
void build(frmMain *window, const QString &buildTo)
{
    auto &s = window->state();
    if (const commands::OpenWindow open = commands::BuildCommand(s.catalogue, s.explorerLink, s.clipboard,
                                                                 CurrentSelection(s.explorerLink), buildTo);
        storeTarget(s.selection, open))
        ShowBuildWindow(s.catalogue, s.selection, window, open->options.buildTo);
}

// One table entry: the name is the command registry key, and run is the handler, which receives
// the window it was registered for.
struct Command {
    const char *name;
    std::function<void(frmMain *)> run;
};

const std::vector<Command> &commandTable()
{
    using namespace commands;
    // Built on first use and kept for the program's life. Its order is the order of
    // builderCommandNames.
    static const std::vector<Command> table = {
        // Catalogues and categories.
        {"mnuFile_NewCatalog",
         [](frmMain *w) {
             if (const OpenWindow open = NewCatalogCommand())
                 mnuNewCatalog(w, w->state(), open->options.showSetDetails, open->options.showContinue);
         }},
        {"mnuFile_NewCategory",
         [](frmMain *w) {
             auto &s = w->state();
             if (storeTarget(s.selection,
                             NewCategoryCommand(s.explorerLink, s.clipboard, CurrentSelection(s.explorerLink))))
                 mnuNewCategory(w, s, s.selection.gCatalogCode);
         }},
        {"mnuEdit_Catalog",
         [](frmMain *w) {
             auto &s = w->state();
             if (const OpenWindow open = EditCatalogCommand(s.explorerLink, s.clipboard,
                                                            CurrentSelection(s.explorerLink));
                 storeTarget(s.selection, open))
                 mnuEditCatalog(w, s, s.selection.gCatalogCode, open->options.isNew);
         }},
        {"mnuEdit_CatalogOrderForm",
         [](frmMain *w) {
             auto &s = w->state();
             if (storeTarget(s.selection,
                             CatalogOrderFormCommand(s.catalogue, s.explorerLink, s.clipboard,
                                                     CurrentSelection(s.explorerLink))))
                 ShowCatalogOrderForm(s.catalogue, s.selection, s.remembered, w);
         }},
        {"mnuEdit_Category",
         [](frmMain *w) {
             auto &s = w->state();
             if (const OpenWindow open = EditCategoryCommand(s.selection, s.explorerLink, s.clipboard,
                                                             CurrentSelection(s.explorerLink));
                 storeTarget(s.selection, open))
                 mnuEditCategory(w, s, s.selection.gCategoryCode, open->options.isNew);
         }},
        {"mnuView_CompanyDefault",
         [](frmMain *w) {
             if (const OpenWindow open = CompanyDefaultCommand())
                 mnuCompanyDefault(w, w->state().catalogue, w->state().selection, w->state().remembered,
                                   open->options.isDefault);
         }},
        {"mnuCatalogWizard",
         [](frmMain *w) {
             if (CatalogWizardCommand())
                 mnuCatalogWizard(w, w->state());
         }},
        {"mnuCategoryWizard",
         [](frmMain *w) {
             auto &s = w->state();
             if (storeTarget(s.selection,
                             CategoryWizardCommand(s.explorerLink, s.clipboard, CurrentSelection(s.explorerLink))))
                 mnuCategoryWizard(w, s, s.selection.gCatalogCode);
         }},
        {"mnuItemWizard",
         [](frmMain *w) {
             auto &s = w->state();
             if (storeTarget(s.selection,
                             ItemWizardCommand(s.explorerLink, s.clipboard, CurrentSelection(s.explorerLink))))
                 ShowItemWizard(s, w);
         }},
        // The distributable build.
        {"mnuFile_Build_Computer", [](frmMain *w) { build(w, QStringLiteral("My Computer")); }},
        {"mnuFile_Build_CDROM", [](frmMain *w) { build(w, QStringLiteral("CDROM")); }},
        {"mnuFile_Build_Diskette", [](frmMain *w) { build(w, QStringLiteral("Diskette")); }},
        // The web catalogue: the build command only with a catalogue to
        // publish, the wizard command always (the wizard then says there is none).
        {"mnuFile_Build_HTML",
         [](frmMain *w) {
             if (BuildHtmlCommand(w->state().catalogue))
                 ShowHtmlWizard(w->state(), w);
         }},
        {"mnuInternetHTMLWizard",
         [](frmMain *w) {
             if (HtmlWizardCommand())
                 ShowHtmlWizard(w->state(), w);
         }},
        // Items.
        {"mnuEdit_Insert",
         [](frmMain *w) {
             if (InsertItemCommand())
                 InsertItem(w->state(), w);
         }},
        {"mnuEdit_Item",
         [](frmMain *w) {
             auto &s = w->state();
             if (!storeTarget(s.selection,
                              EditItemCommand(s.explorerLink, s.clipboard, CurrentSelection(s.explorerLink))))
                 return;
             // The editor is reused from the item windows. Both flags are reset so that it opens
             // on an existing item rather than a new item or a search.
             frmEditItem &editor = ItemEditorOf(s, w);
             editor.isNew = false;
             editor.isSearch = false;
             editor.exec();
         }},
        {"mnuEdit_Find",
         [](frmMain *w) {
             if (FindCommand())
                 FindItemOf(w->state(), w).exec();
         }},
        {"mnuView_ItemSets",
         [](frmMain *w) {
             const OpenWindow open = ItemSetsCommand();
             if (!open)
                 return;
             frmItemSets sets(*w->state().catalogue.gDB, w->state().selection.gItemCode, w);
             // The Add Set control is shown unless the options hide it. The default cancel caption
             // is replaced only by a non-empty one.
             sets.showAddSet(!open->options.hideAddSet);
             if (!open->options.cancelCaption.isEmpty())
                 sets.setCancelCaption(open->options.cancelCaption);
             sets.exec();
         }},
        {"mnuEdit_Image",
         [](frmMain *w) {
             auto &s = w->state();
             const OpenWindow open = EditImageCommand(s.catalogue, s.selection, CurrentSelection(s.explorerLink));
             if (!open)
                 return;
             EditItemPicture(s, w, s.selection.gItemCode, open->options.imageName, open->options.caption);
             // The stored picture's copy is not needed once the editor closed.
             if (open->options.caption == catalogue::kStoredPictureMarker)
                 QFile::remove(open->options.imageName);
         }},
        // The internal clipboard and deletion.
        {"mnuEdit_Cut", [](frmMain *w) { cut(w); }},
        {"mnuEdit_Copy",
         [](frmMain *w) {
             clipboard::CopyCommand(w->state().clipboard, w->state().explorerLink,
                                    CurrentSelection(w->state().explorerLink));
         }},
        {"mnuEdit_Paste",
         [](frmMain *w) { clipboard::PasteCommand(w->state(), CurrentSelection(w->state().explorerLink)); }},
        {"mnuEdit_Delete", [](frmMain *w) { remove(w); }},
        // Scanner, picture information, the slide show, the viewer program.
        {"mnuFile_SelectSource", [](frmMain *w) { SelectAcquireSource(w, w->state().remembered); }},
        {"mnuFile_Acquire",
         [](frmMain *w) { scanning::AcquireCommand(w->state().remembered, w->state().images.gSaveImageFilter); }},
        {"mnuView_ImageInfo",
         [](frmMain *w) { ShowImageInfo(w, w->state(), CurrentSelection(w->state().explorerLink)); }},
        {"mnuView_Viewer", [](frmMain *) { ViewerCommand(); }},
        {"mnuView_SlideShow",
         [](frmMain *w) {
             auto &s = w->state();
             if (!storeTarget(s.selection, SlideShowCommand(s, CurrentSelection(s.explorerLink))))
                 return;
             // The slide show opens on the catalogue and category that the command has just stored
             // into the selection.
             frmSlideShow show({s.catalogue.gDB.get(), s.selection.gCatalogCode, s.selection.gCategoryCode},
                               s.remembered.slideShowSelCategory, w);
             show.exec();
         }},
        // Database maintenance and item transfer.
        {"mnuFileCompact", [](frmMain *w) { mnuFileCompact_Click(w, w->state().catalogue); }},
        {"mnuFile_Backup", [](frmMain *w) { mnuFile_Backup_Click(w, w->state().catalogue); }},
        {"mnuFile_Restore",
         [](frmMain *w) { mnuFile_Restore_Click(w, w->state().catalogue, w->state().explorerLink); }},
        {"mnuFileExport", [](frmMain *w) { exportItems(w); }},
        {"mnuFile_Import", [](frmMain *w) { importItems(w); }},
        // Settings.
        {"mnuView_ItemDisc",
         [](frmMain *w) {
             // Without an open catalogue database there is nothing to edit, so the discounts
             // window is not created.
             if (!ItemDiscountsCommand() || !w->state().catalogue.gDB)
                 return;
             frmItemDiscounts schemes(*w->state().catalogue.gDB, w);
             schemes.exec();
         }},
        {"mnuView_PrivateLabel",
         [](frmMain *w) {
             if (PrivateLabelCommand() && w->state().catalogue.gDB)
                 ShowPrivateLabelText(w->state(), w);
         }},
        // Presentation settings.
        {"mnuEdit_CategorySettings",
         [](frmMain *w) {
             auto &s = w->state();
             if (const OpenWindow open = CategorySettingsCommand(s.selection, s.explorerLink, s.clipboard,
                                                                 CurrentSelection(s.explorerLink));
                 storeTarget(s.selection, open))
                 ShowCategorySettings(s.catalogue, s.selection, s.explorerLink, w, open->options.isDefault);
         }},
        {"mnuView_CategoryPref",
         [](frmMain *w) {
             if (const OpenWindow open = CategoryPrefCommand())
                 ShowCategorySettings(w->state().catalogue, w->state().selection, w->state().explorerLink, w,
                                      open->options.isDefault);
         }},
        {"mnuView_ColorSettings",
         [](frmMain *w) {
             if (ColorSettingsCommand())
                 ShowColorSettings(w->state().catalogue, w);
         }},
    };
    return table;
}

} // namespace

const QStringList &builderCommandNames()
{
    // Built once from the command table, so the names match the registered commands one for one
    // and in the same order.
    static const QStringList names = [] {
        QStringList n;
        for (const auto &command : commandTable())
            n << QString::fromLatin1(command.name);
        return n;
    }();
    return names;
}

ExplorerDrops ClipboardDrops(BuilderState &s)
{
    ExplorerDrops drops;
    drops.planTreeDrop = [](const TreeDrop &drop) {
        const clipboard::DropPlan plan = clipboard::planTreeDrop(drop);
        return ExplorerDrops::NodeChanges{plan.collapseTargetParent, plan.collapseTarget, plan.expandTarget};
    };
    // The state is captured by reference, so the returned callbacks must not outlive it.
    drops.dropOnTree = [&s](const TreeDrop &drop) {
        const clipboard::DropPlan plan = clipboard::DropOnTree(s, drop);
        ExplorerDrops::Outcome outcome;
        outcome.closeListPressNode = plan.closeListPressNode;
        // An explicit copy or move effect from the plan is reported as it stands, without looking
        // at the Ctrl key.
        switch (plan.effect) {
        case clipboard::DropEffect::Copy:
            outcome.effect = Qt::CopyAction;
            return outcome;
        case clipboard::DropEffect::Move:
            outcome.effect = Qt::MoveAction;
            return outcome;
        case clipboard::DropEffect::None:
            break;
        }
        // With no explicit effect, only a category or item paste counts as accepted. Ctrl held
        // reports a copy and Ctrl released a move; any other action is ignored. For example, a
        // PasteItm drop without Ctrl yields Qt::MoveAction.
        const bool pasted = plan.action == clipboard::DropAction::PasteCtg
                            || plan.action == clipboard::DropAction::PasteItm;
        outcome.effect = !pasted ? Qt::IgnoreAction : drop.ctrl ? Qt::CopyAction : Qt::MoveAction;
        return outcome;
    };
    drops.dropOnList = [](const QString &draggedKey, const QString &targetKey) {
        clipboard::DropOnList(draggedKey, targetKey);
    };
    return drops;
}

void RegisterBuilderCommands(CommandRegistry &registry, frmMain *window)
{
    for (const auto &command : commandTable()) {
        // Each registry entry holds its own copy of the handler together with the window pointer,
        // so the window must stay alive until UnregisterBuilderCommands clears the names.
        const auto run = command.run;
        registry.set(QString::fromLatin1(command.name), [window, run] { run(window); });
    }
}

void UnregisterBuilderCommands(CommandRegistry &registry)
{
    // Setting an empty function for each name clears the handler for every command that
    // RegisterBuilderCommands set.
    for (const QString &name : builderCommandNames())
        registry.set(name, {});
}

} // namespace kv::mainwindow
