#pragma once

// The item editor's record rules, without its window: reading an item row
// for editing, and storing the editor's boxes and picture choice back into
// it. The plan (which fields get which values, what happens to the stored
// picture and the thumbnail) is a pure function; the store applies it to one
// row named by its Code.
//
// A new item takes two saves: the first adds the row in its category (no
// thumbnail yet), the second saves it again by its new Code as an edit, which
// makes the thumbnail. A store of a row that is gone fails with
// db::ErrRecordDeleted, "Record is deleted.", and never writes another row.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace kv::items {

// The Image option of an item, as the imgoption field stores it.
enum class ImageOption : int { File = 0, Database = 1, None = 2 };

// What the picture dialog's path box shows for an option: the path for a
// picture file, the marker otherwise.
QString ImagePathText(ImageOption option, const QString &imageFile);

// The option a stored imgoption value stands for; Null and unknown values
// read as a picture file, as the editor always read them.
ImageOption ImageOptionFromField(const QVariant &value);

// A stored picture's copy that could not be written whole.
struct RefusedPictureCopy {
    QString path; // the copy, which the edit's imageFile named
    Error error;  // names the copy and the cause
};

// The editor's boxes and its picture variables.
struct ItemEdit {
    QString name;
    QString details;
    QString partNo;
    QString price;
    ImageOption imageOption = ImageOption::None;
    // A picture file's path; for a stored picture the file whose picture is
    // stored (the temporary copy, or a newly picked file).
    QString imageFile;
    QString itemText;
    // Set when the stored picture could not be copied whole: while imageFile
    // still names that copy, a save keeps the stored picture and its
    // thumbnail as they are, since nothing whole shows what they hold.
    std::optional<RefusedPictureCopy> refusedPictureCopy;
};

// What an editor says when it opens on an item whose stored picture could
// not be copied.
QString refusedPictureCopyText(const RefusedPictureCopy &refused);

// What a new item starts with in the editor.
ItemEdit NewItemEdit();

// The price a price text stands for: the trimmed text, empty counting as 0.
// Nothing when the text is no number (two decimal points, a lone point,
// anything but an optional minus sign, digits and one point).
std::optional<double> PriceFromText(const QString &text);
// The error a price that is no number gives; its description is the message.
Error priceNotNumberError(const QString &text);
constexpr int kErrPriceNotNumber = 3421; // the engine's number for a failed conversion

// Reads the row for editing: the name as stored; the details, item number and
// price trimmed; Null fields read as empty (the option as a picture file).
// For a stored picture the Image bytes are written to `pictureCopyPath` (an
// earlier copy there is deleted first, and an empty field writes none) and
// the item's imageFile names that copy; "[No Image]" reads as an empty path.
// The copy is a private file: written whole by the one writer, every byte
// checked but not flushed to the disk. A copy the disk refuses leaves no
// file there and is told in refusedPictureCopy; the rest of the row reads as
// usual. Nothing when no row has this Code.
Result<std::optional<ItemEdit>> ReadItemForEditing(db::Database &db, int itemCode, const QString &pictureCopyPath);

enum class SaveMode { Insert, Edit };
// Keep: Image stays as the row holds it (its copy was refused).
enum class PictureStep { Embed, Clear, Keep };
enum class ThumbnailStep { Keep, Make, Clear };

// How one save changes the row.
struct ItemSavePlan {
    double price = 0;
    // What the price box shows after the save ("0" for an empty box).
    QString priceText;
    // Written in this order; Image and Thumb are not among them.
    std::vector<std::pair<QString, QVariant>> fields;
    // Embed: the picture file's picture is stored in Image, re-encoded as
    // JPEG, unless the file holds exactly the bytes Image holds already (the
    // editor's copy of a stored picture nobody changed), which stay as they
    // are; Clear: Image is emptied.
    PictureStep picture = PictureStep::Clear;
    ThumbnailStep thumbnail = ThumbnailStep::Keep;
    // The file that holds the picture the thumbnail shows once the save is
    // done (empty: none; the thumbnail is kept). For a stored picture it is
    // `encodedPicturePath`, which the save leaves holding the stored bytes.
    QString thumbnailSource;
};

// The plan of one save; a price that is no number is refused, and so is a
// name or item number that holds a NUL or is longer than its column
// (catalogue-db/TextColumns.h).
// `encodedPicturePath` is the editor's copy of the stored picture, which a
// save of a stored picture leaves holding what Image holds.
Result<ItemSavePlan> PlanItemSave(const ItemEdit &edit, SaveMode mode, const QString &encodedPicturePath);

// The JPEG factors a stored picture is re-encoded with.
constexpr int kStoredPictureLuminance = 24;
constexpr int kStoredPictureChrominance = 30;

// A picture file made ready for the Image field: decoded once, whole, and
// encoded as JPEG in memory; the decoded picture is kept so the thumbnail
// can be made from it without decoding the JPEG again.
struct StoredPicture {
    QImage picture;
    QByteArray jpeg;
};
// Errors name the file; a picture too large to open whole says so.
Result<StoredPicture> EncodeStoredPicture(const QString &source);

struct ItemSaved {
    int code = 0;
    QString priceText;
    // The picture the thumbnail is made from, which the builder keeps as its
    // current picture path: the copy holding the stored picture, the picture
    // file, or empty.
    QString picturePath;
    // The thumbnail was renewed or emptied: the explorer's list is refreshed.
    bool listChanged = false;
    // Why the thumbnail could not be made (the row is saved, its thumbnail
    // kept); the editor shows "Error:" and the description, as the explorer does.
    std::optional<Error> thumbnailError;
};

// Adds a new row in the category with the edit's fields (the first save of
// a new item). Nothing is written when the plan refuses the edit or the
// picture cannot be re-encoded; a category that is gone (deleted by another
// program) fails with db::ErrRecordDeleted, "Record is deleted.".
Result<ItemSaved> InsertItem(db::Database &db, int categoryCode, const ItemEdit &edit,
                             const QString &encodedPicturePath);
// Saves the edit into the row with this Code, making or emptying its
// thumbnail in the same update. A stored picture whose file holds the bytes
// the row stores already keeps them as they are, so saving an item whose
// picture nobody changed never costs the picture a JPEG generation; one whose
// copy was refused (refusedPictureCopy) keeps them and its thumbnail too.
// Nothing is written when the plan refuses the edit, the picture cannot be
// re-encoded or the row is gone.
Result<ItemSaved> SaveItem(db::Database &db, int itemCode, const ItemEdit &edit, const QString &encodedPicturePath);

} // namespace kv::items
