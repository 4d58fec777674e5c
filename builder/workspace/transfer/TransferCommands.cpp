#include "builder/workspace/transfer/TransferCommands.h"

#include "builder/state/BuilderState.h"
#include "builder/workspace/transfer/Maintenance.h"
#include "builder/workspace/transfer/frmBackup.h"
#include "builder/workspace/transfer/frmExport.h"
#include "builder/workspace/transfer/frmImport.h"
#include "platform/ui/UserInterface.h"

namespace kv {

void mnuFileCompact_Click(QWidget *, BuilderState &s)
{
    transfer::CompactMainDatabase(s);
}

void mnuFile_Backup_Click(QWidget *parent, BuilderState &s)
{
    transfer::frmBackup dialog(s, parent);
    dialog.exec();
}

void mnuFile_Restore_Click(QWidget *, BuilderState &s)
{
    transfer::RestoreMainDatabase(s);
}

void mnuFileExport_Click(QWidget *parent, BuilderState &s)
{
    if (s.gCategoryCode <= 0 || !s.rsCategory)
        return;
    if (!s.rsCategory->findFirst(QStringLiteral("Code = ?"), {s.gCategoryCode}))
        return;
    ShowExportDialog(parent, s, s.gCategoryCode, s.rsCategory->text(QStringLiteral("CategoryName")));
}

void ShowExportDialog(QWidget *parent, BuilderState &s, int categoryCode, const QString &exportCategory)
{
    if (!s.gDB)
        return;
    s.gCategoryCode = categoryCode;
    if (transfer::countCategoryItems(*s.gDB, categoryCode) == 0) {
        ui::current().message(QStringLiteral("No Items to Export In This Category Please Select another Category"),
                              ui::Icon::Information, QStringLiteral("Kestovar Exoprt "));
        return;
    }
    transfer::frmExport dialog(s, categoryCode, exportCategory, parent);
    dialog.exec();
}

void mnuFile_Import_Click(QWidget *parent, BuilderState &s, const transfer::ImportHooks &hooks)
{
    if (s.gCategoryCode <= 0)
        return;
    transfer::frmImport dialog(s, hooks, parent);
    dialog.exec();
}

} // namespace kv
