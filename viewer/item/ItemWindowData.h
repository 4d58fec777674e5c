#pragma once

// What the item window shows of one item, read by its code: its texts as the
// window's labels show them (the design prefixes completed, Null fields as
// empty texts), its picture's source, its clips, and the names and company
// block of its catalogue with that catalogue's copy permission. Also the
// window's rules that need no window: the hit counter's text, the names of
// the clips' files and the resize rule.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::viewer {

// The design texts that filling completes.
inline const QString kPartNoCaption = QStringLiteral("Item No :");
inline const QString kPriceCaption = QStringLiteral("Price     :");
inline const QString kSearchCounter = QStringLiteral("Item  %d   of   %f");

// The item window's text box: the details, two line breaks and the text.
// Null details leave the text alone; a Null text adds nothing.
QString ItemViewText(const QVariant &details, const QVariant &text);

// "Item  3   of   7": the counter with the position and the count written
// as plain numbers.
QString SearchCounterText(qsizetype position, qsizetype count);

// The name of a stored clip's file: `stem`, a point and the item's stored
// type when that is one to four ASCII letters or digits, else `stem` and
// kFallbackClipExtension. A type from the file can never add a folder, a
// second extension or a hidden name.
inline const QString kFallbackClipExtension = QStringLiteral("clip");
QString ClipFileName(const QString &stem, const QString &storedType);

// One of the item's clips.
struct ItemClip {
    bool present = false;      // the file name field is neither Null nor empty
    bool stored = false;       // the bytes are in the row (catalogue::kStoredAudioMarker, kStoredVideoMarker)
    QString path;              // the file named in the row, for a clip not stored
    QString storedType;        // mmaudiotype / mmvideotype
    QString buttonCaption;     // the button's caption: the row's label, else the design caption
    bool showPlayer = false;
    bool fullScreen = false;   // video only
};

// Where the picture comes from, by imgoption: 1 the row's Image bytes, 0 the
// file imagefile names, anything else none.
struct ItemPictureSource {
    enum class Kind { None, Stored, File } kind = Kind::None;
    QString path;
};

struct ItemView {
    qint64 code = 0;
    qint64 categoryCode = 0;
    qint64 catalogCode = 0; // 0 when the category's row is missing

    QString itemName;  // caption and lblItemName
    QString partNo;    // lblPartno
    QString price;     // lblPrice
    QString itemText;  // txtItemText

    ItemPictureSource picture;
    ItemClip audio;
    ItemClip video;

    QString categoryName;
    QString catalogName;
    QString compName;
    QString address;
    QString telephone;       // "Tel: " and the field
    QString fax;             // "Fax: " ...
    QString email;           // "Email: " ...
    QString internetAddress; // "Internet: " ...
    // The item's own catalogue allows copying its picture and text; false
    // when that catalogue's row is missing.
    bool allowCopy = false;
};

// The item `itemCode`, read with bound values; nullopt when no such item.
Result<std::optional<ItemView>> ReadItemView(db::Database &db, qint64 itemCode, const QString &currency);

// The bytes of the item's long-binary `field` ("Image", "Audio", "Video");
// empty for a Null or empty field, and for an item no longer there.
Result<QByteArray> ReadItemBytes(db::Database &db, qint64 itemCode, const QString &field);

// The clips of one item window written out of the row into the private
// temporary folder. Every file written is removed by remove() or, at the
// latest, when this goes, so a window that closes, or whose filling failed
// halfway, leaves none behind.
class ItemClipFiles
{
public:
    explicit ItemClipFiles(QString tempFolder) : m_folder(std::move(tempFolder)) {}
    ~ItemClipFiles() { remove(); }
    ItemClipFiles(const ItemClipFiles &) = delete;
    ItemClipFiles &operator=(const ItemClipFiles &) = delete;

    // Writes `bytes` as ClipFileName(stem, storedType) and returns its path.
    // Empty bytes write nothing; the path is still returned, so the player
    // reports the missing file. Without a private folder nothing is written
    // and that is the error.
    Result<QString> write(const QString &stem, const QString &storedType, const QByteArray &bytes);
    void remove();
    const QStringList &written() const { return m_written; }

private:
    QString m_folder;
    QStringList m_written;
};

// The item window's sizes in twips: outside sizes, as its resize rule reads
// them, and the positions it sets.
struct ItemViewerGeometry {
    // The outside size the window snaps back to when it is made smaller.
    static QSize minimumOutside(bool search);
    // The outside size it opens at.
    static QSize openingOutside(bool search);
    // What the outside size `outside` gives: the picture's size, the text
    // box's width, and how far the lower rows move down from their design
    // positions (negative moves them up).
    int pictureWidth = 0;
    int pictureHeight = 0;
    int textWidth = 0;
    int shift = 0;
    static ItemViewerGeometry forOutside(QSize outside, bool search);
};

} // namespace kv::viewer
