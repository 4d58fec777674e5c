#pragma once

// The File menu's commands for database maintenance and item transfer, one
// call per handler of the main window.

#include "builder/workspace/transfer/ItemTransfer.h"

#include <QString>

class QWidget;

namespace kv {

void mnuFileCompact_Click(QWidget *parent, OpenCatalogue &catalogue);
void mnuFile_Backup_Click(QWidget *parent, OpenCatalogue &catalogue);
void mnuFile_Restore_Click(QWidget *parent, OpenCatalogue &catalogue, ExplorerLink &explorer);

// Exports the current category (gCategoryCode), named by its CategoryName;
// nothing when there is none. The main window sets gCategoryCode from the
// explorer's selected category first.
void mnuFileExport_Click(QWidget *parent, OpenCatalogue &catalogue, Selection &selection);
// The same for a category chosen in the explorer, named by the node's text.
void ShowExportDialog(QWidget *parent, OpenCatalogue &catalogue, Selection &selection, int categoryCode,
                      const QString &exportCategory);

// Imports into the current category (gCategoryCode); nothing when there is none.
void mnuFile_Import_Click(QWidget *parent, OpenCatalogue &catalogue, Selection &selection, ExplorerLink &link,
                          const transfer::ImportHooks &hooks);

} // namespace kv
