/*
 * Stores the image editor's saved picture back into its item: the row is read, then the item's
 * picture option chooses no change, a full SaveItem that stores the saved file, or only a new
 * thumbnail for a picture file.
 */
#include "builder/items/EditedPicture.h"

#include "catalogue-db/Thumbnails.h"

#include <QFile>

namespace kv::items {

Result<ItemSaved> StoreEditedPicture(db::Database &db, int itemCode, const QString &savedFile,
                                     const QString &scratchPath)
{
    // The row as stored, read through the scratch file (the stored picture's
    // copy, which the edit replaces).
    auto read = ReadItemForEditing(db, itemCode, scratchPath);
    // Removed before the checks, so a failed read leaves no copy behind.
    QFile::remove(scratchPath);
    if (!read)
        return read.error();
    if (!read.value())
        return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
    ItemEdit edit = std::move(*read.value());

    switch (edit.imageOption) {
    case ImageOption::None:
        return ItemSaved{itemCode, {}, {}, false, std::nullopt};
    case ImageOption::Database: {
        // Once imageFile names the saved file rather than the scratch copy, a refused copy no
        // longer makes the plan keep the old picture.
        edit.imageFile = savedFile;
        auto saved = SaveItem(db, itemCode, edit, scratchPath);
        // SaveItem may write the encoded picture to the scratch path, so it is removed again here.
        QFile::remove(scratchPath);
        if (!saved)
            return saved.error();
        saved->picturePath = savedFile;
        return saved;
    }
    case ImageOption::File:
        break;
    }

    ItemSaved saved{itemCode, {}, savedFile, false, std::nullopt};
    const auto made = MakeThumbnail(savedFile);
    if (!made) {
        saved.thumbnailError = made.error();
        return saved;
    }
    // No thumbnail and no error: the row is left untouched and the list is not refreshed.
    if (!made.value())
        return saved;
    if (!db.execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ? WHERE Code = ?"),
                    QVariantList{*made.value(), itemCode}))
        return db.lastError();
    if (db.changes() == 0)
        return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
    saved.listChanged = true;
    return saved;
}

} // namespace kv::items
