#include "builder/workspace/main/BuilderCommands.h"

#include "catalogue-db/BuilderState.h"
#include "builder/catalogue/CatalogueCommands.h"
#include "builder/workspace/clipboard/Clipboard.h"
#include "builder/workspace/main/CommandRegistry.h"
#include "builder/workspace/explorer/CommandStates.h"
#include "builder/workspace/clipboard/MainCommands.h"
#include "builder/workspace/clipboard/Scanning.h"
#include "builder/workspace/explorer/Thumbnails.h"
#include "builder/workspace/transfer/TransferCommands.h"
#include "builder/workspace/explorer/frmExplorer.h"
#include "builder/workspace/clipboard/frmImageInfo.h"
#include "builder/workspace/main/frmMain.h"

#include <QListView>
#include <QTreeWidget>

namespace kv::mainwindow {

namespace {

using clipboard::ActiveControl;
using clipboard::CurrentSelection;

frmExplorer *explorerOf(frmMain *window)
{
    return window->explorerWindow();
}

// The category the import and the export act on: the one selected in the
// active control, which becomes the current category.
QString selectedCategoryKey(const clipboard::ExplorerSelection &sel)
{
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
    const clipboard::TakePlan plan = clipboard::CutCommand(CurrentSelection());
    if (!plan.ghostKey.isEmpty() && explorerOf(window))
        explorerOf(window)->markGhosted(plan.ghostKey);
}

void remove(frmMain *window)
{
    const clipboard::DeleteResult result = clipboard::DeleteCommand(CurrentSelection());
    frmExplorer *explorer = explorerOf(window);
    if (!result.deleted || !explorer)
        return;
    if (result.focus == ActiveControl::Tree)
        explorer->focusTree();
    else if (result.focus == ActiveControl::List)
        explorer->focusList();
    if (explorer->listEntryCount() > 0) {
        if (result.selectFirstEntry)
            explorer->selectFirstListEntry();
    } else if (result.disableCommandsWhenListEmpty) {
        SetCatCommands(false);
        SetCtgCommands(false);
        SetItmCommands(false);
    }
}

void exportItems(frmMain *window)
{
    const auto sel = CurrentSelection();
    const QString key = selectedCategoryKey(sel);
    frmExplorer *explorer = explorerOf(window);
    if (key.isEmpty() || !explorer) {
        mnuFileExport_Click(window);
        return;
    }
    // Named as the explorer shows it.
    QString name;
    if (sel.active == ActiveControl::List)
        name = explorer->list()->currentIndex().data().toString();
    else if (explorer->tree()->currentItem())
        name = explorer->tree()->currentItem()->text(0);
    ShowExportDialog(window, GetCodeFromKey(key, true), name);
}

void importItems(frmMain *window)
{
    const QString key = selectedCategoryKey(CurrentSelection());
    if (!key.isEmpty())
        builderState().gCategoryCode = GetCodeFromKey(key, true);
    transfer::ImportHooks hooks;
    // Runs on the import's worker thread: image work only; the import stores
    // the thumbnail and reports a failure itself.
    hooks.makeThumbnail = [](const QString &imagePath, QString *failure) -> std::optional<QByteArray> {
        QByteArray jpeg;
        if (MakeThumbnail(imagePath, &jpeg, failure) == ThumbnailResult::Made)
            return jpeg;
        return std::nullopt;
    };
    hooks.askPassword = [window](int categoryCode) { return AskCategoryPassword(window, categoryCode); };
    mnuFile_Import_Click(window, hooks);
}

struct Command {
    const char *name;
    std::function<void(frmMain *)> run;
};

const std::vector<Command> &commandTable()
{
    using namespace commands;
    static const std::vector<Command> table = {
        // Catalogues and categories.
        {"mnuFile_NewCatalog", [](frmMain *w) { if (NewCatalogCommand()) mnuNewCatalog(w); }},
        {"mnuFile_NewCategory",
         [](frmMain *w) { if (NewCategoryCommand(CurrentSelection())) mnuNewCategory(w, builderState().gCatalogCode); }},
        {"mnuEdit_Catalog",
         [](frmMain *w) { if (EditCatalogCommand(CurrentSelection())) mnuEditCatalog(w, builderState().gCatalogCode); }},
        {"mnuEdit_Category",
         [](frmMain *w) { if (EditCategoryCommand(CurrentSelection())) mnuEditCategory(w, builderState().gCategoryCode); }},
        {"mnuView_CompanyDefault", [](frmMain *w) { if (CompanyDefaultCommand()) mnuCompanyDefault(w); }},
        {"mnuCatalogWizard", [](frmMain *w) { if (CatalogWizardCommand()) mnuCatalogWizard(w); }},
        {"mnuCategoryWizard",
         [](frmMain *w) {
             if (CategoryWizardCommand(CurrentSelection()))
                 mnuCategoryWizard(w, builderState().gCatalogCode);
         }},
        // The internal clipboard and deletion.
        {"mnuEdit_Cut", [](frmMain *w) { cut(w); }},
        {"mnuEdit_Copy", [](frmMain *) { clipboard::CopyCommand(CurrentSelection()); }},
        {"mnuEdit_Paste", [](frmMain *) { clipboard::PasteCommand(CurrentSelection()); }},
        {"mnuEdit_Delete", [](frmMain *w) { remove(w); }},
        // Scanner, picture information, the viewer program.
        {"mnuFile_SelectSource", [](frmMain *w) { SelectAcquireSource(w); }},
        {"mnuFile_Acquire", [](frmMain *) { scanning::AcquireCommand(); }},
        {"mnuView_ImageInfo", [](frmMain *w) { ShowImageInfo(w, CurrentSelection()); }},
        {"mnuView_Viewer", [](frmMain *) { ViewerCommand(); }},
        // Database maintenance and item transfer.
        {"mnuFileCompact", [](frmMain *w) { mnuFileCompact_Click(w); }},
        {"mnuFile_Backup", [](frmMain *w) { mnuFile_Backup_Click(w); }},
        {"mnuFile_Restore", [](frmMain *w) { mnuFile_Restore_Click(w); }},
        {"mnuFileExport", [](frmMain *w) { exportItems(w); }},
        {"mnuFile_Import", [](frmMain *w) { importItems(w); }},
    };
    return table;
}

} // namespace

const QStringList &builderCommandNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const auto &command : commandTable())
            n << QString::fromLatin1(command.name);
        return n;
    }();
    return names;
}

void RegisterBuilderCommands(frmMain *window)
{
    auto &registry = CommandRegistry::instance();
    for (const auto &command : commandTable()) {
        const auto run = command.run;
        registry.set(QString::fromLatin1(command.name), [window, run] { run(window); });
    }
}

void UnregisterBuilderCommands()
{
    auto &registry = CommandRegistry::instance();
    for (const QString &name : builderCommandNames())
        registry.set(name, {});
}

} // namespace kv::mainwindow
