/*
 * Copies the clip fields of the recordset's current ItemMaster row into a ClipFields value. Texts
 * go through the recordset's text accessor, and Yes/No fields go through ticked so that a Null box
 * comes back false.
 */
#include "catalogue-db/ClipFields.h"

namespace kv::catalogue {

namespace {

bool ticked(db::Recordset &rs, const QString &field)
{
    const QVariant v = rs.value(field);
    // The Null test runs before the conversion, so a Null Yes/No reads as not ticked.
    return !v.isNull() && v.toBool();
}

} // namespace

ClipFields ClipFieldsOfRow(db::Recordset &rs)
{
    ClipFields d;
    d.audioFileName = rs.text(QStringLiteral("mmaudiofilename"));
    d.audioButtonLabel = rs.text(QStringLiteral("mmaudiobuttonlabel"));
    d.audioShowPlayer = ticked(rs, QStringLiteral("mmaudioshowplayer"));
    d.videoFileName = rs.text(QStringLiteral("mmvideofilename"));
    d.videoButtonLabel = rs.text(QStringLiteral("mmvideobuttonlabel"));
    d.videoShowPlayer = ticked(rs, QStringLiteral("mmvideoshowplayer"));
    d.videoFullScreen = ticked(rs, QStringLiteral("mmvideofullscreen"));
    d.incCDROM = ticked(rs, QStringLiteral("mminccdrom"));
    d.incHTML = ticked(rs, QStringLiteral("mminchtml"));
    return d;
}

} // namespace kv::catalogue
