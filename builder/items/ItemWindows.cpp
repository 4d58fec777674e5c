/*
 * Opens the item windows: the web page search data dialog on a catalogue or category row, the
 * image editor on an item's picture, and the item editor on a new item. The search data path first
 * puts the shared recordset on the selected code through positionOn, and reports a failure instead
 * of opening the dialog on some other row. The picture path hands ShowImageEditor a callback that
 * runs on each save: it records the saved file in the selection and, for an item already stored,
 * writes the edit through StoreEditedPicture using a scratch file in the temp folder, then
 * refreshes the explorer list when it changed.
 */
#include "builder/items/ItemWindows.h"

#include "builder/items/EditedPicture.h"
#include "builder/items/frmEditItem.h"
#include "builder/items/frmHTMLSearchInfo.h"
#include "builder/items/frmImageEditor.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "platform/AppPaths.h"
#include "platform/ui/UserInterface.h"

#include <QDir>

namespace kv {

namespace {

// Puts `rs` on the row `code`, reading the table again when the row came
// after the set was read. False when there is no such row.
bool positionOn(db::Recordset &rs, int code)
{
    if (rs.hasCurrent() && rs.value(QStringLiteral("Code")).toInt() == code)
        return true;
    // A find that matches nothing leaves the recordset on its old row: only
    // a match may count as found, or the dialog would edit that row.
    if (rs.findFirst(QStringLiteral("Code = ?"), {code}) && !rs.noMatch())
        return true;
    // Rows added after the set was read are not in it until it is read again, so the second find
    // is only worth trying after the requery.
    rs.requery();
    return rs.findFirst(QStringLiteral("Code = ?"), {code}) && !rs.noMatch();
}

void editSearchData(db::Recordset *rs, int code, QWidget *parent)
{
    // With no open recordset nothing opens and nothing is reported.
    if (!rs)
        return;
    if (!positionOn(*rs, code)) {
        // The message prefers the recordset's own last error and falls back to "No current
        // record." when it reports none.
        ui::current().message(QStringLiteral("Error:") +
                                  (rs->lastError() ? rs->lastError().description : QStringLiteral("No current record.")),
                              ui::Icon::Critical);
        return;
    }
    frmHTMLSearchInfo dialog(*rs, parent);
    dialog.exec();
}

} // namespace

void EditItemPicture(BuilderState &s, QWidget *parent, int itemCode, const QString &imageName, const QString &caption)
{
    // gImageFile is set before the checks below, so it changes on every save, also for a new item
    // (itemCode 0 or below) or when no catalogue database is open.
    ShowImageEditor(parent, imageName, caption, s.images.gSaveImageFilter, [&s, itemCode](const QString &savedFile) {
        s.selection.gImageFile = savedFile;
        if (itemCode <= 0 || !s.catalogue.gDB)
            return;
        const auto folder = AppPaths::tempFolder();
        if (!folder) {
            ui::current().message(QStringLiteral("Error:") + folder.error().description, ui::Icon::Critical);
            return;
        }
        // The scratch file has one fixed name inside the temp folder and is handed to
        // StoreEditedPicture as its work file.
        const QString scratch = QDir(folder.value()).filePath(QStringLiteral("itmstoreimage.jpg"));
        const auto stored = items::StoreEditedPicture(*s.catalogue.gDB, itemCode, savedFile, scratch);
        if (!stored) {
            ui::current().message(QStringLiteral("Error:") + stored.error().description, ui::Icon::Critical);
            return;
        }
        // A thumbnail failure is reported but does not return: the list refresh below still runs.
        if (stored->thumbnailError)
            ui::current().message(QStringLiteral("Error:") + stored->thumbnailError->description, ui::Icon::Critical);
        if (stored->listChanged)
            Tree1_Click(s.explorerLink);
    });
}

void EditCatalogSearchData(OpenCatalogue &catalogue, const Selection &selection, QWidget *parent)
{
    editSearchData(catalogue.rsCatalog.get(), selection.gCatalogCode, parent);
}

void EditCategorySearchData(OpenCatalogue &catalogue, const Selection &selection, QWidget *parent)
{
    editSearchData(catalogue.rsCategory.get(), selection.gCategoryCode, parent);
}

void InsertItem(BuilderState &s, QWidget *mainWindow)
{
    // The editor is the one kept for mainWindow and is reused, so isNew must be set before each
    // exec.
    frmEditItem &editor = ItemEditorOf(s, mainWindow);
    editor.isNew = true;
    editor.exec();
}

} // namespace kv
