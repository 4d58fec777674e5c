/*
 * Reads one item, then its category, then its catalogue, into an ItemView, turning raw fields into
 * the texts the window's labels show. The three queries run in that order because each one's code
 * comes from the row before: the item row gives CategoryCode and the category row gives
 * CatalogCode. Each step returns the database's or recordset's error as soon as a query or a read
 * fails. ItemClipFiles keeps the paths it has written so remove() can delete them. The geometry
 * functions work only in twips; the window converts them to pixels.
 */
#include "viewer/item/ItemWindowData.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/Schema.h"
#include "platform/FileErrors.h"
#include "viewer/logic/BrowseRules.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kv::viewer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Design positions in twips that the resize rule measures from.
constexpr int kPictureLeft = 3600;
// The side of the picture at its design size; forOutside adds the vertical shift to it to get the
// picture's height.
constexpr int kPictureSide = 3375;
constexpr int kTextLeft = 120;
constexpr int kRightMargin = 210;
constexpr int kBottomMargin = 480;
// The top of the bottom button row plus the 375-twip button height, as layoutFor places cmdClose;
// kSearchNextBottom is the same for the search row.
constexpr int kCloseBottom = 6360 + 375;      // cmdClose
constexpr int kSearchNextBottom = 7440 + 375; // cmdSearchNext

// Reads the five fields named `prefix` plus a suffix. An empty file name (Null reads as empty
// text) leaves every member at its default, so the button stays hidden.
ItemClip readClip(db::Recordset &rs, const QString &prefix, const QString &storedMarker, const QString &designCaption)
{
    ItemClip clip;
    const QString fileName = rs.text(prefix + QStringLiteral("filename"));
    if (fileName.isEmpty())
        return clip;
    clip.present = true;
    // Only an exact match with the marker means the bytes are in the row; any other name is used
    // as a path as it stands.
    clip.stored = fileName == storedMarker;
    if (!clip.stored)
        clip.path = fileName;
    clip.storedType = rs.text(prefix + QStringLiteral("type"));
    const QString label = rs.text(prefix + QStringLiteral("buttonlabel"));
    // An empty label falls back to the design caption, e.g. "&Audio" for the audio button.
    clip.buttonCaption = label.isEmpty() ? designCaption : label;
    clip.showPlayer = rs.value(prefix + QStringLiteral("showplayer")).toBool();
    return clip;
}

} // namespace

// Details "A" and text "B" give "A\r\n\r\nB"; Null details with "B" give "B"; "A" with a Null text
// gives "A\r\n\r\n".
QString ItemViewText(const QVariant &details, const QVariant &text)
{
    // The details and the line breaks go together or not at all; the text
    // follows whatever came before.
    const QString head = details.isNull() ? QString() : details.toString() + kCrLf + kCrLf;
    return head + (text.isNull() ? QString() : text.toString());
}

QString SearchCounterText(qsizetype position, qsizetype count)
{
    // The two placeholders are replaced in turn, so position 3 of 7 gives "Item  3   of   7". A
    // number can never contain a placeholder, so the second replace cannot touch the first's
    // result.
    QString text = kSearchCounter;
    text.replace(QStringLiteral("%d"), QString::number(position));
    return text.replace(QStringLiteral("%f"), QString::number(count));
}

QString ClipFileName(const QString &stem, const QString &storedType)
{
    // \A and \z anchor the whole string, so a trailing newline or a longer type cannot match.
    // "mp3" gives "AudioTemp.mp3", while "../x" or an empty type gives "AudioTemp.clip".
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9]{1,4}\\z"));
    const QString extension = plain.match(storedType).hasMatch() ? storedType : kFallbackClipExtension;
    return stem + QLatin1Char('.') + extension;
}

// The item's code is a bound value, not text pasted into the SQL.
Result<std::optional<ItemView>> ReadItemView(db::Database &db, qint64 itemCode, const QString &currency)
{
    auto item = db.openRecordset(
        QStringLiteral("SELECT Code, CategoryCode, ItemName, PartNo, Price, ItemDetails, itemtext, imgoption, imagefile, "
                       "mmaudiofilename, mmaudiotype, mmaudiobuttonlabel, mmaudioshowplayer, "
                       "mmvideofilename, mmvideotype, mmvideobuttonlabel, mmvideoshowplayer, mmvideofullscreen "
                       "FROM ItemMaster WHERE Code = ?"),
        {itemCode}, db::RecordsetType::Snapshot);
    if (!item)
        return db.lastError();
    // No such item is not an error: an empty optional tells the caller apart from a failed read.
    if (item->eof())
        return std::optional<ItemView>();

    ItemView v;
    v.code = itemCode;
    v.categoryCode = item->value(QStringLiteral("CategoryCode")).toLongLong();
    v.itemName = item->text(QStringLiteral("ItemName"));
    v.partNo = kPartNoCaption + QLatin1Char(' ') + item->text(QStringLiteral("PartNo"));
    v.price = kPriceCaption + QLatin1Char(' ') + PriceText(currency, item->value(QStringLiteral("Price")).toDouble());
    v.itemText = ItemViewText(item->value(QStringLiteral("ItemDetails")), item->value(QStringLiteral("itemtext")));

    const QVariant option = item->value(QStringLiteral("imgoption"));
    // A Null imgoption, or any value other than 0 or 1, leaves the source as None, so the picture
    // box stays empty.
    if (!option.isNull() && option.toInt() == 1)
        v.picture.kind = ItemPictureSource::Kind::Stored;
    else if (!option.isNull() && option.toInt() == 0) {
        v.picture.kind = ItemPictureSource::Kind::File;
        v.picture.path = item->text(QStringLiteral("imagefile"));
    }

    v.audio = readClip(*item, QStringLiteral("mmaudio"), catalogue::kStoredAudioMarker, QStringLiteral("&Audio"));
    v.video = readClip(*item, QStringLiteral("mmvideo"), catalogue::kStoredVideoMarker, QStringLiteral("&Video"));
    // fullScreen is read only for a video that is present; otherwise it keeps its false default.
    if (v.video.present)
        v.video.fullScreen = item->value(QStringLiteral("mmvideofullscreen")).toBool();
    // Reading a field can fail after the row was found, so the recordset's own error is checked
    // once all the fields have been read.
    if (item->lastError())
        return item->lastError();

    auto category = db.openRecordset(QStringLiteral("SELECT CategoryName, CatalogCode FROM CategoryMaster WHERE Code = ?"),
                                     {v.categoryCode}, db::RecordsetType::Snapshot);
    if (!category)
        return db.lastError();
    // A missing category row leaves categoryName empty and catalogCode at 0; the catalogue query
    // below still runs, with code 0.
    if (!category->eof()) {
        v.categoryName = category->text(QStringLiteral("CategoryName"));
        v.catalogCode = category->value(QStringLiteral("CatalogCode")).toLongLong();
    }
    if (category->lastError())
        return category->lastError();

    auto catalogue = db.openRecordset(
        QStringLiteral("SELECT catalogname, compname, address, telephone, fax, email, internetaddress, allowcopy "
                       "FROM CatalogMaster WHERE Code = ?"),
        {v.catalogCode}, db::RecordsetType::Snapshot);
    if (!catalogue)
        return db.lastError();
    // A category whose catalogue is gone shows no company and allows no
    // copying: the permission is always the item's own catalogue's.
    if (!catalogue->eof()) {
        v.catalogName = catalogue->text(QStringLiteral("catalogname"));
        v.compName = catalogue->text(QStringLiteral("compname"));
        v.address = catalogue->text(QStringLiteral("address"));
        // The prefixes are added even when the field is empty, so the labels then show just "Tel:
        // " and the like.
        v.telephone = QStringLiteral("Tel: ") + catalogue->text(QStringLiteral("telephone"));
        v.fax = QStringLiteral("Fax: ") + catalogue->text(QStringLiteral("fax"));
        v.email = QStringLiteral("Email: ") + catalogue->text(QStringLiteral("email"));
        v.internetAddress = QStringLiteral("Internet: ") + catalogue->text(QStringLiteral("internetaddress"));
        v.allowCopy = catalogue->value(QStringLiteral("allowcopy")).toBool();
    }
    if (catalogue->lastError())
        return catalogue->lastError();
    return std::optional<ItemView>(std::move(v));
}

// Reads a single long-binary field of ItemMaster by the item's code.
Result<QByteArray> ReadItemBytes(db::Database &db, qint64 itemCode, const QString &field)
{
    // The field is one of the program's own names, never a text from outside.
    Q_ASSERT(field == QLatin1String("Image") || field == QLatin1String("Audio") || field == QLatin1String("Video"));
    // Read in pieces into one buffer: a clip of many megabytes is not first
    // copied whole by the engine and then again into the bytes returned.
    const auto value = db.readBlob(QStringLiteral("ItemMaster"), field, itemCode);
    if (!value) {
        // A row deleted since ReadItemView reports no current record; this is turned into empty
        // bytes, so the window shows no clip rather than failing.
        if (db.lastError().number == db::ErrNoCurrentRecord)
            return QByteArray();
        return db.lastError();
    }
    return *value;
}

Result<QString> ItemClipFiles::write(const QString &stem, const QString &storedType, const QByteArray &bytes)
{
    // An empty folder name means the caller has no private temporary folder, so this returns an
    // error without touching the disk.
    if (m_folder.isEmpty())
        return Error{db::ErrFileNotFound, QStringLiteral("There is no private temporary folder.")};
    const QString path = QDir(m_folder).filePath(ClipFileName(stem, storedType));
    // Nothing is written or listed for empty bytes, so remove() never tries to delete a file that
    // was never made.
    if (bytes.isEmpty())
        return path;
    // Listed first: a write that fails halfway leaves a file to remove too.
    if (!m_written.contains(path))
        m_written << path;
    if (auto written = WriteBinaryFile(path, bytes); !written)
        return written.error();
    return path;
}

// Deletes every path written so far. A failed removal is ignored, and the list is cleared either
// way, so a second call does nothing.
void ItemClipFiles::remove()
{
    for (const QString &path : std::as_const(m_written))
        QFile::remove(path);
    m_written.clear();
}

QSize ItemViewerGeometry::minimumOutside(bool search)
{
    return search ? QSize(7185, 8295) : QSize(7185, 7275);
}

QSize ItemViewerGeometry::openingOutside(bool search)
{
    return search ? QSize(7215, 8295) : QSize(7185, 7275);
}

// At the non-search minimum of 7185 by 7275 twips: pictureWidth = 7185 - 3600 - 210 = 3375,
// textWidth = 7185 - 120 - 210 = 6855, shift = 7275 - 6735 - 480 = 60 and pictureHeight = 3375 +
// 60 = 3435. At the search minimum of 8295 high, shift = 8295 - 7815 - 480 = 0.
ItemViewerGeometry ItemViewerGeometry::forOutside(QSize outside, bool search)
{
    // A window made smaller than its minimum snaps back to it.
    const QSize size = outside.expandedTo(minimumOutside(search));
    ItemViewerGeometry g;
    g.pictureWidth = size.width() - kPictureLeft - kRightMargin;
    g.textWidth = size.width() - kTextLeft - kRightMargin;
    // Every twip of height beyond the minimum moves the lower rows down and makes the picture
    // taller by the same amount.
    g.shift = size.height() - (search ? kSearchNextBottom : kCloseBottom) - kBottomMargin;
    g.pictureHeight = kPictureSide + g.shift;
    return g;
}

} // namespace kv::viewer
