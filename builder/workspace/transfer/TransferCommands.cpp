/*
 * Runs the File menu's maintenance and transfer commands. Compaction and restore call the
 * maintenance functions directly. Backup, export and import open modal dialogs on the shared
 * catalogue, and export and import act only on a category code above zero.
 */
#include "builder/workspace/transfer/TransferCommands.h"

#include "builder/state/BuilderState.h"
#include "builder/workspace/transfer/Maintenance.h"
#include "builder/workspace/transfer/frmBackup.h"
#include "builder/workspace/transfer/frmExport.h"
#include "builder/workspace/transfer/frmImport.h"
#include "platform/ui/UserInterface.h"

namespace kv {

void mnuFileCompact_Click(QWidget *, OpenCatalogue &catalogue)
{
    // The result is dropped; the menu does nothing further either way.
    transfer::CompactMainDatabase(catalogue);
}

void mnuFile_Backup_Click(QWidget *parent, OpenCatalogue &catalogue)
{
    transfer::frmBackup dialog(catalogue, parent);
    dialog.exec();
}

void mnuFile_Restore_Click(QWidget *, OpenCatalogue &catalogue, ExplorerLink &explorer)
{
    transfer::RestoreMainDatabase(catalogue, explorer);
}

void mnuFileExport_Click(QWidget *parent, OpenCatalogue &catalogue, Selection &selection)
{
    // Both the lookup and the name need rsCategory. Without it, or with no category chosen, no
    // dialog opens.
    if (selection.gCategoryCode <= 0 || !catalogue.rsCategory)
        return;
    // findFirst moves rsCategory to the category's record, so text() below reads that record's
    // CategoryName.
    if (!catalogue.rsCategory->findFirst(QStringLiteral("Code = ?"), {selection.gCategoryCode}))
        return;
    ShowExportDialog(parent, catalogue, selection, selection.gCategoryCode,
                     catalogue.rsCategory->text(QStringLiteral("CategoryName")));
}

void ShowExportDialog(QWidget *parent, OpenCatalogue &catalogue, Selection &selection, int categoryCode,
                      const QString &exportCategory)
{
    if (!catalogue.gDB)
        return;
    // The selection is set before the count, so it changes even when the category turns out to be
    // empty and no dialog opens.
    selection.gCategoryCode = categoryCode;
    if (transfer::countCategoryItems(*catalogue.gDB, categoryCode) == 0) {
        ui::current().message(QStringLiteral("No Items to Export In This Category Please Select another Category"),
                              ui::Icon::Information, QStringLiteral("Kestovar Exoprt "));
        return;
    }
    transfer::frmExport dialog(catalogue, categoryCode, exportCategory, parent);
    dialog.exec();
}

void mnuFile_Import_Click(QWidget *parent, OpenCatalogue &catalogue, Selection &selection, ExplorerLink &link,
                          const transfer::ImportHooks &hooks)
{
    if (selection.gCategoryCode <= 0)
        return;
    transfer::frmImport dialog(catalogue, selection, link, hooks, parent);
    dialog.exec();
}

} // namespace kv
