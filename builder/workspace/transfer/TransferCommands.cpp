#include "builder/workspace/transfer/TransferCommands.h"

#include "catalogue-db/BuilderState.h"
#include "builder/workspace/transfer/Maintenance.h"
#include "builder/workspace/transfer/frmBackup.h"
#include "builder/workspace/transfer/frmExport.h"
#include "builder/workspace/transfer/frmImport.h"
#include "platform/ui/UserInterface.h"

namespace kv {

void mnuFileCompact_Click(QWidget *)
{
    transfer::CompactMainDatabase();
}

void mnuFile_Backup_Click(QWidget *parent)
{
    transfer::frmBackup dialog(parent);
    dialog.exec();
}

void mnuFile_Restore_Click(QWidget *)
{
    transfer::RestoreMainDatabase();
}

void mnuFileExport_Click(QWidget *parent)
{
    auto &s = builderState();
    if (s.gCategoryCode <= 0 || !s.rsCategory)
        return;
    if (!s.rsCategory->findFirst(QStringLiteral("Code = ?"), {s.gCategoryCode}))
        return;
    ShowExportDialog(parent, s.gCategoryCode, s.rsCategory->text(QStringLiteral("CategoryName")));
}

void ShowExportDialog(QWidget *parent, int categoryCode, const QString &exportCategory)
{
    auto &s = builderState();
    if (!s.gDB)
        return;
    s.gCategoryCode = categoryCode;
    if (transfer::countCategoryItems(*s.gDB, categoryCode) == 0) {
        ui::current().message(QStringLiteral("No Items to Export In This Category Please Select another Category"),
                              ui::Icon::Information, QStringLiteral("Kestovar Exoprt "));
        return;
    }
    transfer::frmExport dialog(categoryCode, exportCategory, parent);
    dialog.exec();
}

void mnuFile_Import_Click(QWidget *parent, const transfer::ImportHooks &hooks)
{
    if (builderState().gCategoryCode <= 0)
        return;
    transfer::frmImport dialog(hooks, parent);
    dialog.exec();
}

} // namespace kv
