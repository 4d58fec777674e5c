/*
 * Reads and writes an item's audio and video clip settings on the current row of the item
 * recordset. ReadMultimediaData takes the fields of that row, and MultimediaFieldValues lays them
 * out as field and value pairs, deriving each clip's type field from its file name.
 * StoreMultimediaData checks the four texts first, then writes every pair inside one edit and
 * update, cancelling the edit as soon as any step fails.
 */
#include "builder/items/MultimediaRecords.h"

#include "catalogue-db/TextColumns.h"
#include "platform/media/MediaTypes.h"
#include "platform/db/Database.h"

namespace kv::items {

catalogue::ClipFields ReadMultimediaData(db::Recordset &rsItem)
{
    // With no current row the result is a default-built ClipFields.
    if (!rsItem.hasCurrent())
        return {};
    return catalogue::ClipFieldsOfRow(rsItem);
}

std::vector<std::pair<QString, QVariant>> MultimediaFieldValues(const catalogue::ClipFields &data)
{
    return {
        {QStringLiteral("mmaudiofilename"), data.audioFileName},
        {QStringLiteral("mmaudiotype"), media::MediaTypeField(data.audioFileName)},
        {QStringLiteral("mmaudiobuttonlabel"), data.audioButtonLabel},
        {QStringLiteral("mmaudioshowplayer"), data.audioShowPlayer},
        {QStringLiteral("mmvideofilename"), data.videoFileName},
        {QStringLiteral("mmvideotype"), media::MediaTypeField(data.videoFileName)},
        {QStringLiteral("mmvideobuttonlabel"), data.videoButtonLabel},
        {QStringLiteral("mmvideoshowplayer"), data.videoShowPlayer},
        {QStringLiteral("mmvideofullscreen"), data.videoFullScreen},
        {QStringLiteral("mminccdrom"), data.incCDROM},
        {QStringLiteral("mminchtml"), data.incHTML},
    };
}

Result<void> StoreMultimediaData(db::Recordset &rsItem, const catalogue::ClipFields &data)
{
    // Prefers the recordset's own error and uses the fallback text only when it reports none; a
    // pending edit is cancelled so the values already set are discarded.
    const auto failed = [&rsItem](const QString &fallback) -> Result<void> {
        Error error = rsItem.lastError();
        if (!error)
            error = Error{Error::kUnnumbered, fallback};
        if (rsItem.editMode() != db::EditMode::None)
            rsItem.cancelUpdate();
        return error;
    };
    // Both labels are checked before the current row is even tested, so a bad text is reported
    // first, also when there is no current row.
    for (const auto &[label, what] : {std::pair{&data.audioButtonLabel, QStringLiteral("audio button label")},
                                      std::pair{&data.videoButtonLabel, QStringLiteral("video button label")}}) {
        if (auto checked = catalogue::CheckStoredText(*label, catalogue::kClipButtonLabelLength, what); !checked)
            return checked;
    }
    // A path is no name, but a NUL would cut it short all the same.
    for (const auto &[path, what] : {std::pair{&data.audioFileName, QStringLiteral("audio file name")},
                                     std::pair{&data.videoFileName, QStringLiteral("video file name")}}) {
        if (auto checked = catalogue::CheckStoredText(*path, 0, what); !checked)
            return checked;
    }
    // No edit has started yet, so this returns directly instead of going through failed.
    if (!rsItem.hasCurrent())
        return Error{Error::kUnnumbered, QStringLiteral("No current record.")};
    if (!rsItem.edit())
        return failed(QStringLiteral("The item cannot be edited."));
    for (const auto &[field, value] : MultimediaFieldValues(data)) {
        // The first field that cannot be written stops the loop; failed then cancels the edit,
        // undoing the fields set before it.
        if (!rsItem.setValue(field, value))
            return failed(QStringLiteral("The field %1 cannot be written.").arg(field));
    }
    // An update that fails is cancelled too, so the row keeps the values it had before the call.
    if (!rsItem.update())
        return failed(QStringLiteral("The item cannot be saved."));
    return {};
}

} // namespace kv::items
