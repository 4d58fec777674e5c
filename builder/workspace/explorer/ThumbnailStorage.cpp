/*
 * Puts a thumbnail of the current image file on the current item's record. MakeThumbnailOrReport
 * turns the file into JPEG bytes or shows the error, and WriteThumbnail stores the bytes in the
 * Thumb field. InsertImage chains the two: it first finds the item by gItemCode in the shared item
 * recordset. Then, only after a successful write, it calls Tree1_Click. Failures of the thumbnail
 * or the write are shown as "Error:" messages with no icon, while a missing recordset or item
 * gives a critical "Internal Error...".
 */
#include "builder/workspace/explorer/ThumbnailStorage.h"

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "platform/ui/UserInterface.h"

namespace kv {

std::optional<QByteArray> MakeThumbnailOrReport(const QString &path)
{
    auto made = MakeThumbnail(path);
    if (!made) {
        // The description follows "Error:" with no space added.
        ui::current().message(QStringLiteral("Error:") + made.error().description, ui::Icon::None);
        return std::nullopt;
    }
    return std::move(made).value();
}

bool WriteThumbnail(db::Recordset &rs, const QByteArray &jpeg)
{
    // The first failing step stops the chain, and cancelUpdate() drops any pending edit; the
    // reason is read before cancelUpdate() runs.
    if (!rs.edit() || !rs.setValue(QStringLiteral("Thumb"), jpeg) || !rs.update()) {
        const QString reason = rs.lastError().description;
        rs.cancelUpdate();
        ui::current().message(QStringLiteral("Error:") + reason, ui::Icon::None);
        return false;
    }
    return true;
}

void InsertImage(BuilderState &s, bool isInsert)
{
    Q_UNUSED(isInsert)
    auto &ui = ui::current();
    // With no image file, nothing is done and no message is shown.
    if (s.gImageFile.isEmpty())
        return;

    // The thumbnail is made before the recordset is checked, so an unreadable image reports its
    // own error first.
    const auto jpeg = MakeThumbnailOrReport(s.gImageFile);
    if (!jpeg)
        return;

    if (!s.rsItem) {
        ui.message(QStringLiteral("Internal Error..."), ui::Icon::Critical);
        return;
    }
    auto &rs = *s.rsItem;
    // The shared recordset may not know an item added through another one.
    if (rs.editMode() == db::EditMode::None)
        rs.requery();
    if (!rs.findFirst(QStringLiteral("Code = ?"), {s.gItemCode}) || rs.noMatch()) {
        ui.message(QStringLiteral("Internal Error..."), ui::Icon::Critical);
        return;
    }
    // Tree1_Click runs only after the thumbnail was written.
    if (WriteThumbnail(rs, *jpeg))
        Tree1_Click(s);
}

} // namespace kv
