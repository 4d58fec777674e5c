#include "builder/items/MultimediaRecords.h"

#include "platform/media/MediaTypes.h"
#include "platform/db/Database.h"

namespace kv::items {

namespace {

bool ticked(db::Recordset &rs, const QString &field)
{
    const QVariant v = rs.value(field);
    return !v.isNull() && v.toBool();
}

} // namespace

MultimediaData ReadMultimediaData(db::Recordset &rsItem)
{
    MultimediaData d;
    if (!rsItem.hasCurrent())
        return d;
    d.audioFileName = rsItem.text(QStringLiteral("mmaudiofilename"));
    d.audioButtonLabel = rsItem.text(QStringLiteral("mmaudiobuttonlabel"));
    d.audioShowPlayer = ticked(rsItem, QStringLiteral("mmaudioshowplayer"));
    d.videoFileName = rsItem.text(QStringLiteral("mmvideofilename"));
    d.videoButtonLabel = rsItem.text(QStringLiteral("mmvideobuttonlabel"));
    d.videoShowPlayer = ticked(rsItem, QStringLiteral("mmvideoshowplayer"));
    d.videoFullScreen = ticked(rsItem, QStringLiteral("mmvideofullscreen"));
    d.incCDROM = ticked(rsItem, QStringLiteral("mminccdrom"));
    d.incHTML = ticked(rsItem, QStringLiteral("mminchtml"));
    return d;
}

std::vector<std::pair<QString, QVariant>> MultimediaFieldValues(const MultimediaData &data)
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

Result<void> StoreMultimediaData(db::Recordset &rsItem, const MultimediaData &data)
{
    const auto failed = [&rsItem](const QString &fallback) -> Result<void> {
        Error error = rsItem.lastError();
        if (!error)
            error = Error{Error::kUnnumbered, fallback};
        if (rsItem.editMode() != db::EditMode::None)
            rsItem.cancelUpdate();
        return error;
    };
    if (!rsItem.hasCurrent())
        return Error{Error::kUnnumbered, QStringLiteral("No current record.")};
    if (!rsItem.edit())
        return failed(QStringLiteral("The item cannot be edited."));
    for (const auto &[field, value] : MultimediaFieldValues(data)) {
        if (!rsItem.setValue(field, value))
            return failed(QStringLiteral("The field %1 cannot be written.").arg(field));
    }
    if (!rsItem.update())
        return failed(QStringLiteral("The item cannot be saved."));
    return {};
}

} // namespace kv::items
