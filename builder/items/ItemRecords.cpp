#include "builder/items/ItemRecords.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/Numbers.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/Thumbnails.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/imaging/PictureFiles.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>

namespace kv::items {

QString ImagePathText(ImageOption option, const QString &imageFile)
{
    switch (option) {
    case ImageOption::Database:
        return catalogue::kStoredPictureMarker;
    case ImageOption::None:
        return catalogue::kNoPictureMarker;
    case ImageOption::File:
        break;
    }
    return imageFile;
}

ImageOption ImageOptionFromField(const QVariant &value)
{
    if (value.isNull())
        return ImageOption::File;
    bool ok = false;
    const double stored = value.toDouble(&ok);
    if (ok && stored == 1)
        return ImageOption::Database;
    if (ok && stored == 2)
        return ImageOption::None;
    return ImageOption::File;
}

ItemEdit NewItemEdit()
{
    return ItemEdit{};
}

std::optional<double> PriceFromText(const QString &text)
{
    // The price box lets only digits and the point through, so this is the
    // whole of what can reach here that the database would take as a number;
    // anything else would be stored as text in a number field.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok); // QString::toDouble ignores the locale
    if (!ok)
        return std::nullopt;
    return value;
}

Error priceNotNumberError(const QString &text)
{
    return Error{kErrPriceNotNumber,
                 QStringLiteral("The price \"%1\" is not a number. Please enter the price as digits with at most "
                                "one decimal point.")
                     .arg(text.trimmed())};
}

namespace {

QString trimmedText(db::Recordset &rs, const QString &field)
{
    return rs.text(field).trimmed();
}

QString priceText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return FormatNumber(value.toDouble());
    return value.toString().trimmed();
}

// The copy is a private temporary file that lives while the editor is
// open: written by the one writer, every byte checked, so that a copy the
// disk cut short is never there to be shown or stored; but not flushed to
// the disk, which would cost more than decoding the picture, and a crash
// loses nothing the database does not hold.
Result<void> writePictureCopy(const QString &path, const QByteArray &bytes)
{
    platform::WriteOptions options;
    options.link = platform::WriteOptions::Link::Replace;
    options.mode = 0600;
    options.sync = false;
    return platform::writeWholeFile(path, bytes, options);
}

} // namespace

Result<std::optional<ItemEdit>> ReadItemForEditing(db::Database &db, int itemCode, const QString &pictureCopyPath)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT ItemName, ItemDetails, PartNo, Price, imgoption, imagefile, "
                                              "itemtext FROM ItemMaster WHERE Code = ?"),
                               {itemCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->eof())
        return std::optional<ItemEdit>();
    ItemEdit edit;
    edit.name = rs->text(QStringLiteral("ItemName"));
    edit.details = trimmedText(*rs, QStringLiteral("ItemDetails"));
    edit.partNo = trimmedText(*rs, QStringLiteral("PartNo"));
    edit.price = priceText(rs->value(QStringLiteral("Price")));
    edit.imageOption = ImageOptionFromField(rs->value(QStringLiteral("imgoption")));
    edit.imageFile = rs->text(QStringLiteral("imagefile"));
    edit.itemText = rs->text(QStringLiteral("itemtext"));
    if (edit.imageFile == catalogue::kStoredPictureMarker) {
        // A copy left from another item must not stand in for this one's picture.
        if (auto removed = DeleteFileIfExists(pictureCopyPath); !removed)
            return removed.error();
        // Read on its own, through the engine's value reader: a stored
        // photograph of megabytes then passes through a few recycled page
        // buffers into one buffer, not a fresh page buffer for every page.
        // A value the reader cannot open (one of another type) is read as
        // a field.
        auto stored = db.readBlob(QStringLiteral("ItemMaster"), QStringLiteral("Image"), itemCode);
        if (!stored && db.lastError().number != db::ErrNoCurrentRecord) {
            const auto field = db.scalar(QStringLiteral("SELECT Image FROM ItemMaster WHERE Code = ?"), {itemCode});
            if (!field)
                return db.lastError();
            stored = field->toByteArray();
        }
        const QByteArray bytes = stored.value_or(QByteArray());
        if (!bytes.isEmpty()) {
            if (auto written = writePictureCopy(pictureCopyPath, bytes); !written)
                edit.refusedPictureCopy = RefusedPictureCopy{pictureCopyPath, written.error()};
        }
        edit.imageFile = pictureCopyPath;
    } else if (edit.imageFile == catalogue::kNoPictureMarker) {
        edit.imageFile.clear();
    }
    return std::optional<ItemEdit>(std::move(edit));
}

QString refusedPictureCopyText(const RefusedPictureCopy &refused)
{
    return QStringLiteral("%1\nThe stored picture cannot be shown, and OK keeps it as it is.")
        .arg(refused.error.description);
}

Result<ItemSavePlan> PlanItemSave(const ItemEdit &edit, SaveMode mode, const QString &encodedPicturePath)
{
    const auto price = PriceFromText(edit.price);
    if (!price)
        return priceNotNumberError(edit.price);
    if (auto name = catalogue::CheckStoredText(edit.name.trimmed(), catalogue::kItemNameLength, QStringLiteral("item name"));
        !name)
        return name.error();
    if (auto partNo = catalogue::CheckStoredText(edit.partNo.trimmed(), catalogue::kPartNoLength,
                                                 QStringLiteral("item number"));
        !partNo)
        return partNo.error();
    ItemSavePlan plan;
    plan.price = *price;
    plan.priceText = edit.price.trimmed().isEmpty() ? QStringLiteral("0") : edit.price.trimmed();

    QString imageFile;
    switch (edit.imageOption) {
    case ImageOption::Database:
        imageFile = catalogue::kStoredPictureMarker;
        if (edit.refusedPictureCopy && edit.imageFile == edit.refusedPictureCopy->path) {
            // No whole copy shows what is stored: it stays as it is.
            plan.picture = PictureStep::Keep;
            break;
        }
        plan.picture = PictureStep::Embed;
        plan.thumbnailSource = encodedPicturePath;
        break;
    case ImageOption::None:
        imageFile = catalogue::kNoPictureMarker;
        plan.picture = PictureStep::Clear;
        break;
    case ImageOption::File:
        imageFile = edit.imageFile;
        plan.picture = PictureStep::Clear;
        plan.thumbnailSource = edit.imageFile;
        break;
    }

    if (edit.imageOption == ImageOption::None)
        plan.thumbnail = ThumbnailStep::Clear;
    else if (plan.picture == PictureStep::Keep)
        plan.thumbnail = ThumbnailStep::Keep;
    else if (mode == SaveMode::Edit && !plan.thumbnailSource.isEmpty())
        plan.thumbnail = ThumbnailStep::Make;
    else
        plan.thumbnail = ThumbnailStep::Keep; // the first save of a new item makes none

    plan.fields = {
        {QStringLiteral("ItemName"), edit.name.trimmed()},
        {QStringLiteral("ItemDetails"), edit.details.trimmed()},
        {QStringLiteral("PartNo"), edit.partNo.trimmed()},
        {QStringLiteral("Price"), plan.price},
        {QStringLiteral("imagefile"), imageFile},
        {QStringLiteral("imgoption"), int(edit.imageOption)},
        {QStringLiteral("itemtext"), edit.itemText},
    };
    return plan;
}

Result<StoredPicture> EncodeStoredPicture(const QString &source)
{
    if (source.isEmpty() || !QFile::exists(source))
        return fileError(source, ENOENT, FileAccess::Read);
    // Whole, as it is stored; the one decode of the save.
    auto picture = imaging::loadPicture(source);
    if (!picture)
        return Error{picture.error().number, QStringLiteral("The picture \"%1\" could not be read: %2")
                                                 .arg(source, picture.error().description)};
    imaging::SaveSettings settings;
    settings.jpegLuminance = kStoredPictureLuminance;
    settings.jpegChrominance = kStoredPictureChrominance;
    auto jpeg = imaging::encodePicture(picture.value(), imaging::PictureType::Jpeg, settings);
    if (!jpeg)
        return Error{jpeg.error().number, QStringLiteral("The picture \"%1\" could not be stored: %2")
                                              .arg(source, jpeg.error().description)};
    return StoredPicture{std::move(picture).value(), std::move(jpeg).value()};
}

namespace {

// Whether the file holds exactly `bytes`; read only when the sizes match.
bool fileHolds(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (bytes.isEmpty() || file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

// The values of Image and Thumb that a plan asks for. A thumbnail that cannot
// be made does not refuse the save, as the explorer's thumbnail maker never
// did: the row keeps its thumbnail and the reason goes back to the caller.
struct PictureFields {
    QVariant image;
    // Image is left out of the write: the picture file holds the very bytes
    // it stores, so they stay as they are.
    bool imageKept = false;
    QVariant thumb;
    bool thumbChanged = false;
    std::optional<Error> thumbnailError;
};

// `storedNow` is what the row's Image holds before the save (empty for a new
// row or an empty field).
Result<PictureFields> pictureFields(const ItemEdit &edit, const ItemSavePlan &plan, const QString &encodedPicturePath,
                                    const QByteArray &storedNow)
{
    PictureFields p; // Null Image and Thumb unless set below
    // The picture as decoded for storing, for the thumbnail; null when the
    // stored picture was kept.
    QImage decoded;
    if (plan.picture == PictureStep::Keep)
        p.imageKept = true;
    if (plan.picture == PictureStep::Embed) {
        if (fileHolds(edit.imageFile, storedNow)) {
            p.imageKept = true;
            // The copy names the stored picture from here on.
            if (edit.imageFile != encodedPicturePath && !encodedPicturePath.isEmpty()) {
                if (auto written = writePictureCopy(encodedPicturePath, storedNow); !written)
                    return written.error();
            }
        } else {
            auto stored = EncodeStoredPicture(edit.imageFile);
            if (!stored)
                return stored.error();
            if (!encodedPicturePath.isEmpty()) {
                if (auto written = writePictureCopy(encodedPicturePath, stored->jpeg); !written)
                    return written.error();
            }
            p.image = std::move(stored->jpeg);
            decoded = std::move(stored->picture);
        }
    }
    switch (plan.thumbnail) {
    case ThumbnailStep::Keep:
        break;
    case ThumbnailStep::Clear:
        p.thumbChanged = true;
        break;
    case ThumbnailStep::Make: {
        // A newly stored picture gives its thumbnail from the decode that
        // stored it; a kept one, or a picture file, is decoded at the
        // thumbnail's size.
        const auto made = decoded.isNull() ? MakeThumbnail(plan.thumbnailSource) : ThumbnailOfPicture(decoded);
        if (!made) {
            p.thumbnailError = made.error();
        } else if (made.value()) {
            p.thumb = *made.value();
            p.thumbChanged = true;
        }
        break;
    }
    }
    return p;
}

} // namespace

Result<ItemSaved> InsertItem(db::Database &db, int categoryCode, const ItemEdit &edit,
                             const QString &encodedPicturePath)
{
    const auto plan = PlanItemSave(edit, SaveMode::Insert, encodedPicturePath);
    if (!plan)
        return plan.error();
    const auto pictures = pictureFields(edit, plan.value(), encodedPicturePath, QByteArray());
    if (!pictures)
        return pictures.error();
    QStringList names{QStringLiteral("CategoryCode")};
    QVariantList values{categoryCode};
    for (const auto &[field, value] : plan->fields) {
        names << field;
        values << value;
    }
    names << QStringLiteral("Image");
    values << pictures->image;
    if (pictures->thumbChanged) {
        names << QStringLiteral("Thumb");
        values << pictures->thumb;
    }
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    // Another program may have deleted the category since it was chosen; the
    // engine would refuse the row in its own words.
    const auto category = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE Code = ?"), {categoryCode});
    if (!category)
        return db.lastError();
    if (category->toInt() == 0)
        return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
    if (!db.execute(QStringLiteral("INSERT INTO ItemMaster (%1) VALUES (%2)")
                        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values))
        return db.lastError();
    const int code = int(db.lastInsertRowId());
    if (!tx.commit())
        return db.lastError();
    // Adding a row never refreshes the explorer's list; the second save does.
    return ItemSaved{code, plan->priceText, plan->thumbnailSource, false, std::nullopt};
}

Result<ItemSaved> SaveItem(db::Database &db, int itemCode, const ItemEdit &edit, const QString &encodedPicturePath)
{
    const auto plan = PlanItemSave(edit, SaveMode::Edit, encodedPicturePath);
    if (!plan)
        return plan.error();
    QByteArray storedNow;
    if (plan->picture == PictureStep::Embed) {
        const auto stored = db.scalar(QStringLiteral("SELECT Image FROM ItemMaster WHERE Code = ?"), {itemCode});
        if (!stored)
            return db.lastError();
        storedNow = stored->toByteArray();
    }
    const auto pictures = pictureFields(edit, plan.value(), encodedPicturePath, storedNow);
    if (!pictures)
        return pictures.error();
    QStringList sets;
    QVariantList values;
    for (const auto &[field, value] : plan->fields) {
        sets << field + QStringLiteral(" = ?");
        values << value;
    }
    if (!pictures->imageKept) {
        sets << QStringLiteral("Image = ?");
        values << pictures->image;
    }
    if (pictures->thumbChanged) {
        sets << QStringLiteral("Thumb = ?");
        values << pictures->thumb;
    }
    values << itemCode;
    if (!db.execute(QStringLiteral("UPDATE ItemMaster SET %1 WHERE Code = ?").arg(sets.join(QStringLiteral(", "))),
                    values))
        return db.lastError();
    // A row another program deleted matches nothing, which the engine counts
    // as success; the edit would be lost without a word.
    if (db.changes() == 0)
        return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
    return ItemSaved{itemCode, plan->priceText, plan->thumbnailSource, pictures->thumbChanged, pictures->thumbnailError};
}

} // namespace kv::items
