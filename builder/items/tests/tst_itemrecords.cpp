/*
 * Tests the item-record layer against a keyed catalogue database that is built fresh in a
 * temporary directory before each test. The areas covered are turning stored image-option values
 * into options and path text, planning a save, writing a row with its picture and thumbnail,
 * reading a row back for editing, and inserting new items. Other tests check that bad prices, long
 * or NUL-bearing text, unreadable pictures and vanished rows are refused. init gives two items a
 * stored picture and thumbnail, and cleanup closes the database before the directory goes. Many
 * tests snapshot every row with allRows before a call and compare afterwards, which shows that a
 * refused save changes nothing.
 */
#include "builder/items/ItemRecords.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/db/Database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using items::ImageOption;
using items::ItemEdit;
using items::PictureStep;
using items::SaveMode;
using items::ThumbnailStep;

// Registering these enums lets QTest data columns carry them and lets QFETCH and QCOMPARE handle
// them.
Q_DECLARE_METATYPE(ImageOption)
Q_DECLARE_METATYPE(SaveMode)
Q_DECLARE_METATYPE(PictureStep)
Q_DECLARE_METATYPE(ThumbnailStep)

namespace {

// The size of the picture a JPEG field holds; invalid for Null or no picture.
QSize pictureSize(const QVariant &field)
{
    // A Null field gives an invalid size without reaching the decoder, so Null and a missing
    // picture compare alike.
    if (field.isNull())
        return {};
    QBuffer buffer;
    buffer.setData(field.toByteArray());
    buffer.open(QIODevice::ReadOnly);
    // The format is forced to JPEG, so bytes that do not decode give a null image, whose size is
    // invalid just as for Null.
    QImageReader reader(&buffer, "jpeg");
    return reader.read().size();
}

// Every text except itemText is padded with blanks or a newline, so the tests can show which
// fields a save trims and that itemText is stored as typed. The price " 12.5 " is expected to
// become 12.5.
ItemEdit editOf(ImageOption option, const QString &imageFile)
{
    ItemEdit e;
    e.name = QStringLiteral("  Lamp  ");
    e.details = QStringLiteral(" brass \n");
    e.partNo = QStringLiteral(" L-7 ");
    e.price = QStringLiteral(" 12.5 ");
    e.imageOption = option;
    e.imageFile = imageFile;
    e.itemText = QStringLiteral("  kept as typed ");
    return e;
}

} // namespace

// Each slot runs between init and cleanup, so every test gets its own database, its own picture
// file and no leftover editor copy.
class TestItemRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void markers_data();
    void markers();
    void planByImageOption_data();
    void planByImageOption();
    void planAfterARefusedPictureCopy_data();
    void planAfterARefusedPictureCopy();
    void savedRowByImageOption_data();
    void savedRowByImageOption();
    void unreadablePictureFileKeepsThumbnail();
    void readForEditing_data();
    void readForEditing();
    void storedPictureSavedAgain();
    void storedPictureReplacedOnlyWhenChanged_data();
    void storedPictureReplacedOnlyWhenChanged();
    void newItemTakesTwoSaves();
    void priceText_data();
    void priceText();
    void priceNotNumberSavesNothing_data();
    void priceNotNumberSavesNothing();
    void unreadableStoredPictureSavesNothing();
    void deletedRowIsRefused();
    void categoryDeletedByAnotherProgramIsRefused();
    void longOrNulNameSavesNothing_data();
    void longOrNulNameSavesNothing();

private:
    // Reads one column of one row; a missing row or failed query yields an invalid QVariant
    // through value_or.
    QVariant field(int code, const QString &name);
    // Every row of the table, every field, in code order.
    QList<QVariantList> allRows();
    // The editor's temporary copy lives inside the per-test directory, so it vanishes with cleanup
    // and never carries over between tests.
    QString copyPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("itmtempimage.jpg")); }

    // The directory must outlive the database file inside it; cleanup resets the two in that
    // order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    int m_category = 0;
    int m_item = 0;
    // The second item is the row that saves to m_item must leave untouched; it also anchors a code
    // that no row has.
    int m_other = 0;
    QString m_picture; // 400 x 200
};

void TestItemRecords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // makeTemplate creates the database file in the temporary directory and openKeyed opens it; a
    // failed open fails the test inside init.
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    // The catalogue code returned by addCatalog becomes the parent of the category that both items
    // belong to.
    m_category = test::addCategory(*m_db, test::addCatalog(*m_db, QStringLiteral("Home")), QStringLiteral("Lights"));
    m_item = test::addItem(*m_db, m_category, QStringLiteral("Lamp"), 10, QStringLiteral("L-1"));
    m_other = test::addItem(*m_db, m_category, QStringLiteral("Shade"), 4, QStringLiteral("S-1"));
    // A code above zero is taken as proof that each insert succeeded.
    QVERIFY(m_item > 0 && m_other > 0);
    // The 400 x 200 file is the picture source whenever a test saves from a picture file.
    m_picture = test::writePicture(m_dir->path(), {400, 200});
    // Both rows start with a stored picture and a thumbnail, so every save
    // shows what it keeps, replaces and empties.
    for (int code : {m_item, m_other})
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = ?, Image = ?, Thumb = ? "
                                             "WHERE Code = ?"),
                              {catalogue::kStoredPictureMarker, test::jpegOf({60, 30}, Qt::red),
                               test::jpegOf({40, 20}, Qt::blue), code}));
}

void TestItemRecords::cleanup()
{
    // The database is released first so its file is closed before QTemporaryDir deletes the
    // directory.
    m_db.reset();
    m_dir.reset();
}

QVariant TestItemRecords::field(int code, const QString &name)
{
    // The column name is spliced into the SQL text, while the code is bound as a parameter.
    return m_db->scalar(QStringLiteral("SELECT %1 FROM ItemMaster WHERE Code = ?").arg(name), {code}).value_or(QVariant());
}

QList<QVariantList> TestItemRecords::allRows()
{
    QList<QVariantList> rows;
    // A snapshot recordset gives a fixed copy of the table to walk, independent of later writes.
    auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM ItemMaster ORDER BY Code"), {},
                                  db::RecordsetType::Snapshot);
    // A recordset that cannot be opened yields an empty list.
    if (!rs)
        return rows;
    // Each row is built from every field in column order, so two snapshots compare field by field.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QVariantList row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row << rs->value(i);
        rows << row;
    }
    return rows;
}

// Stored imgoption 0, 1 and 2 map to File, Database and None. A Null value reads as File, and the
// double 2.0 reads the same as the integer 2. Only File shows the real path; the other two show a
// bracketed marker.
void TestItemRecords::markers_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<ImageOption>("option");
    QTest::addColumn<QString>("pathText");

    const QString path = QStringLiteral("/pictures/lamp.jpg");
    QTest::newRow("file") << QVariant(0) << ImageOption::File << path;
    QTest::newRow("stored") << QVariant(1) << ImageOption::Database << QStringLiteral("[Database Image]");
    QTest::newRow("none") << QVariant(2) << ImageOption::None << QStringLiteral("[No Image]");
    QTest::newRow("Null reads as file") << QVariant() << ImageOption::File << path;
    QTest::newRow("single 2.0") << QVariant(2.0) << ImageOption::None << QStringLiteral("[No Image]");
}

void TestItemRecords::markers()
{
    QFETCH(QVariant, stored);
    QFETCH(ImageOption, option);
    QFETCH(QString, pathText);

    // The image option is derived from the raw field first; the path text is then checked for the
    // same option against a fixed path.
    QCOMPARE(items::ImageOptionFromField(stored), option);
    QCOMPARE(items::ImagePathText(option, QStringLiteral("/pictures/lamp.jpg")), pathText);
}

// The rows set out the plan rules. File with a path makes the thumbnail from that file when
// editing but keeps it on insert, and File without a path keeps it. Database embeds the picture
// and makes the thumbnail from the copy path. None clears both.
void TestItemRecords::planByImageOption_data()
{
    QTest::addColumn<ImageOption>("option");
    QTest::addColumn<QString>("imageFile");
    QTest::addColumn<SaveMode>("mode");
    QTest::addColumn<QString>("imagefileField");
    QTest::addColumn<PictureStep>("picture");
    QTest::addColumn<ThumbnailStep>("thumbnail");
    QTest::addColumn<QString>("thumbnailSource");

    const QString file = QStringLiteral("/pictures/lamp.jpg");
    // This matches the copy path that planByImageOption passes to PlanItemSave, so Database rows
    // expect their thumbnail to come from that copy.
    const QString encoded = QStringLiteral("/private/itmtempimage.jpg");
    const QString noImage = QStringLiteral("[No Image]");
    const QString stored = QStringLiteral("[Database Image]");
    QTest::newRow("file, edit") << ImageOption::File << file << SaveMode::Edit << file << PictureStep::Clear
                                << ThumbnailStep::Make << file;
    QTest::newRow("file, insert") << ImageOption::File << file << SaveMode::Insert << file << PictureStep::Clear
                                  << ThumbnailStep::Keep << file;
    QTest::newRow("file without path, edit") << ImageOption::File << QString() << SaveMode::Edit << QString()
                                             << PictureStep::Clear << ThumbnailStep::Keep << QString();
    QTest::newRow("stored, edit") << ImageOption::Database << file << SaveMode::Edit << stored << PictureStep::Embed
                                  << ThumbnailStep::Make << encoded;
    QTest::newRow("stored, insert") << ImageOption::Database << file << SaveMode::Insert << stored
                                    << PictureStep::Embed << ThumbnailStep::Keep << encoded;
    QTest::newRow("none, edit") << ImageOption::None << file << SaveMode::Edit << noImage << PictureStep::Clear
                                << ThumbnailStep::Clear << QString();
    QTest::newRow("none, insert") << ImageOption::None << QString() << SaveMode::Insert << noImage
                                  << PictureStep::Clear << ThumbnailStep::Clear << QString();
}

void TestItemRecords::planByImageOption()
{
    QFETCH(ImageOption, option);
    QFETCH(QString, imageFile);
    QFETCH(SaveMode, mode);
    QFETCH(QString, imagefileField);
    QFETCH(PictureStep, picture);
    QFETCH(ThumbnailStep, thumbnail);
    QFETCH(QString, thumbnailSource);

    // The third argument is the temporary copy path that a Database save encodes through.
    const auto plan = items::PlanItemSave(editOf(option, imageFile), mode, QStringLiteral("/private/itmtempimage.jpg"));
    QVERIFY(plan);
    QCOMPARE(plan->picture, picture);
    QCOMPARE(plan->thumbnail, thumbnail);
    QCOMPARE(plan->thumbnailSource, thumbnailSource);
    // The expected pairs give column order as well as values. Texts are trimmed, the price becomes
    // the double 12.5, and imagefile holds the path or a marker. imgoption holds the enum's
    // integer, and itemtext keeps its blanks.
    const std::vector<std::pair<QString, QVariant>> fields{
        {QStringLiteral("ItemName"), QStringLiteral("Lamp")},
        {QStringLiteral("ItemDetails"), QStringLiteral("brass")},
        {QStringLiteral("PartNo"), QStringLiteral("L-7")},
        {QStringLiteral("Price"), 12.5},
        {QStringLiteral("imagefile"), imagefileField},
        {QStringLiteral("imgoption"), int(option)},
        {QStringLiteral("itemtext"), QStringLiteral("  kept as typed ")},
    };
    QCOMPARE(plan->fields, fields);
}

// The cases show how a plan treats an edit whose earlier copy of the stored picture was refused.
// Only Database with imageFile still naming the refused copy keeps picture and thumbnail; other
// choices plan as usual.
void TestItemRecords::planAfterARefusedPictureCopy_data()
{
    QTest::addColumn<ImageOption>("option");
    QTest::addColumn<QString>("imageFile");
    QTest::addColumn<PictureStep>("picture");
    QTest::addColumn<ThumbnailStep>("thumbnail");
    QTest::addColumn<QString>("thumbnailSource");

    const QString copy = QStringLiteral("/private/itmtempimage.jpg");
    const QString file = QStringLiteral("/pictures/lamp.jpg");
    // Nothing whole shows what is stored: the picture and its thumbnail stay.
    QTest::newRow("the refused copy") << ImageOption::Database << copy << PictureStep::Keep << ThumbnailStep::Keep
                                      << QString();
    // A picture picked since is stored as any other.
    QTest::newRow("another picture picked") << ImageOption::Database << file << PictureStep::Embed
                                            << ThumbnailStep::Make << copy;
    // A picture file chosen after the refused copy plans exactly like a normal File edit, making
    // the thumbnail from that file.
    QTest::newRow("a picture file picked") << ImageOption::File << file << PictureStep::Clear << ThumbnailStep::Make
                                           << file;
    // None still clears picture and thumbnail even though imageFile names the refused copy.
    QTest::newRow("no picture") << ImageOption::None << copy << PictureStep::Clear << ThumbnailStep::Clear
                                << QString();
}

void TestItemRecords::planAfterARefusedPictureCopy()
{
    QFETCH(ImageOption, option);
    QFETCH(QString, imageFile);
    QFETCH(PictureStep, picture);
    QFETCH(ThumbnailStep, thumbnail);
    QFETCH(QString, thumbnailSource);

    const QString copy = QStringLiteral("/private/itmtempimage.jpg");
    ItemEdit edit = editOf(option, imageFile);
    // The refused copy carries its path and an error; the plan is expected to compare that path
    // with imageFile.
    edit.refusedPictureCopy = items::RefusedPictureCopy{copy, Error{61, QStringLiteral("no room")}};
    const auto plan = items::PlanItemSave(edit, SaveMode::Edit, copy);
    QVERIFY(plan);
    QCOMPARE(plan->picture, picture);
    QCOMPARE(plan->thumbnail, thumbnail);
    QCOMPARE(plan->thumbnailSource, thumbnailSource);
}

// A 400 x 200 source gives a 256 x 128 thumbnail, the same 2:1 shape. The stored picture is
// re-encoded at 400 x 200.
void TestItemRecords::savedRowByImageOption_data()
{
    QTest::addColumn<ImageOption>("option");
    QTest::addColumn<QString>("imagefileField"); // "*" stands for the picture's path
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("thumb");

    QTest::newRow("file drops the stored picture")
        << ImageOption::File << QStringLiteral("*") << QSize() << QSize(256, 128);
    QTest::newRow("stored re-encodes the file")
        << ImageOption::Database << QStringLiteral("[Database Image]") << QSize(400, 200) << QSize(256, 128);
    QTest::newRow("none empties picture and thumbnail")
        << ImageOption::None << QStringLiteral("[No Image]") << QSize() << QSize();
}

void TestItemRecords::savedRowByImageOption()
{
    QFETCH(ImageOption, option);
    QFETCH(QString, imagefileField);
    QFETCH(QSize, image);
    QFETCH(QSize, thumb);

    const QList<QVariantList> before = allRows();
    // The edit points at the real 400 x 200 file, so each option's effect on the fields that init
    // filled can be seen.
    const auto saved = items::SaveItem(*m_db, m_item, editOf(option, m_picture), copyPath());
    QVERIFY2(saved, qPrintable(saved.error().description));
    QCOMPARE(saved->code, m_item);
    // The path the save reports is the source file for File and the temporary copy for Database.
    // It is empty for None.
    QCOMPARE(saved->picturePath, option == ImageOption::File       ? m_picture
                                 : option == ImageOption::Database ? copyPath()
                                                                   : QString());
    // A save that changes the picture and thumbnail is expected to report that the list needs
    // refreshing.
    QVERIFY(saved->listChanged);
    QVERIFY(!saved->thumbnailError);

    QCOMPARE(field(m_item, QStringLiteral("imagefile")).toString(),
             imagefileField == QStringLiteral("*") ? m_picture : imagefileField);
    QCOMPARE(field(m_item, QStringLiteral("imgoption")).toInt(), int(option));
    // Size and nullness are both checked, so a non-Null field holding no decodable picture would
    // still fail.
    QCOMPARE(pictureSize(field(m_item, QStringLiteral("Image"))), image);
    QCOMPARE(field(m_item, QStringLiteral("Image")).isNull(), !image.isValid());
    QCOMPARE(pictureSize(field(m_item, QStringLiteral("Thumb"))), thumb);
    QCOMPARE(field(m_item, QStringLiteral("Thumb")).isNull(), !thumb.isValid());
    QCOMPARE(field(m_item, QStringLiteral("ItemName")).toString(), QStringLiteral("Lamp"));
    QCOMPARE(field(m_item, QStringLiteral("Price")).toDouble(), 12.5);
    QCOMPARE(field(m_item, QStringLiteral("itemtext")).toString(), QStringLiteral("  kept as typed "));
    // The other row is as it was.
    QCOMPARE(allRows().at(1), before.at(1));
}

// A File save whose file is missing still succeeds. It writes the path and clears Image, but
// leaves the old thumbnail in place. The thumbnail failure is reported in thumbnailError, with no
// list change.
void TestItemRecords::unreadablePictureFileKeepsThumbnail()
{
    const QString gone = QDir(m_dir->path()).filePath(QStringLiteral("gone.jpg"));
    const QVariant thumbBefore = field(m_item, QStringLiteral("Thumb"));

    const auto saved = items::SaveItem(*m_db, m_item, editOf(ImageOption::File, gone), copyPath());
    QVERIFY2(saved, qPrintable(saved.error().description));
    QVERIFY(saved->thumbnailError.has_value());
    QVERIFY(!saved->thumbnailError->description.isEmpty());
    QVERIFY(!saved->listChanged);
    QCOMPARE(field(m_item, QStringLiteral("imagefile")).toString(), gone);
    QVERIFY(field(m_item, QStringLiteral("Image")).isNull());
    QCOMPARE(field(m_item, QStringLiteral("Thumb")), thumbBefore);
}

// Each row sets the stored imagefile, imgoption and whether Image holds bytes. It then gives the
// expected option, imageFile, and what becomes of the copy.
void TestItemRecords::readForEditing_data()
{
    QTest::addColumn<QVariant>("imagefile");
    QTest::addColumn<QVariant>("imgoption");
    QTest::addColumn<bool>("imageBytes"); // false: the Image field is Null
    QTest::addColumn<ImageOption>("option");
    QTest::addColumn<QString>("imageFile"); // "copy" stands for the temporary copy's path
    QTest::addColumn<QString>("copy");      // the copy afterwards: "bytes", "none" or "stale"

    QTest::newRow("stored picture") << QVariant(QStringLiteral("[Database Image]")) << QVariant(1) << true
                                    << ImageOption::Database << QStringLiteral("copy") << QStringLiteral("bytes");
    QTest::newRow("stored, empty field") << QVariant(QStringLiteral("[Database Image]")) << QVariant(1) << false
                                         << ImageOption::Database << QStringLiteral("copy") << QStringLiteral("none");
    QTest::newRow("no picture") << QVariant(QStringLiteral("[No Image]")) << QVariant(2) << false
                                << ImageOption::None << QString() << QStringLiteral("stale");
    QTest::newRow("picture file") << QVariant(QStringLiteral("/pictures/lamp.jpg")) << QVariant(0) << false
                                  << ImageOption::File << QStringLiteral("/pictures/lamp.jpg")
                                  << QStringLiteral("stale");
    // An all-Null row reads as File with an empty path, and the existing copy is left alone.
    QTest::newRow("all Null") << QVariant() << QVariant() << false << ImageOption::File << QString()
                              << QStringLiteral("stale");
}

void TestItemRecords::readForEditing()
{
    QFETCH(QVariant, imagefile);
    QFETCH(QVariant, imgoption);
    QFETCH(bool, imageBytes);
    QFETCH(ImageOption, option);
    QFETCH(QString, imageFile);
    QFETCH(QString, copy);

    // A copy left from an earlier item is never taken for this one's picture.
    {
        // A copy holding the text "stale" is planted first. Reading must overwrite it with the
        // stored bytes or remove it for Database rows, and leave it untouched otherwise.
        QFile stale(copyPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    // The padded texts show which fields the read trims: the name is kept as stored, while details
    // and part number are trimmed. The price 9.75 comes back as "9.75", and a Null itemtext
    // becomes an empty string.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET imagefile = ?, imgoption = ?, ItemName = ?, "
                                         "ItemDetails = ?, PartNo = ?, Price = ?, itemtext = ? WHERE Code = ?"),
                          {imagefile, imgoption, QStringLiteral(" Lamp "), QStringLiteral(" brass "),
                           QStringLiteral(" L-1 "), 9.75, QVariant(), m_item}));
    // The Null case for Image is set separately because init gave every row picture bytes.
    if (!imageBytes)
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET Image = NULL WHERE Code = ?"), {m_item}));

    const auto read = items::ReadItemForEditing(*m_db, m_item, copyPath());
    QVERIFY2(read, qPrintable(read.error().description));
    // The outer result reports a database failure, and the inner optional is empty when no row
    // matched.
    QVERIFY(read->has_value());
    const ItemEdit &e = *read.value();
    QCOMPARE(e.name, QStringLiteral(" Lamp "));
    QCOMPARE(e.details, QStringLiteral("brass"));
    QCOMPARE(e.partNo, QStringLiteral("L-1"));
    QCOMPARE(e.price, QStringLiteral("9.75"));
    QCOMPARE(e.itemText, QString());
    QCOMPARE(e.imageOption, option);
    QCOMPARE(e.imageFile, imageFile == QStringLiteral("copy") ? copyPath() : imageFile);
    // The copy exists afterwards unless a Database row had no bytes to write.
    QCOMPARE(QFile::exists(copyPath()), copy != QStringLiteral("none"));
    if (copy != QStringLiteral("none")) {
        QFile written(copyPath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), copy == QStringLiteral("bytes") ? field(m_item, QStringLiteral("Image")).toByteArray()
                                                                    : QByteArray("stale"));
    }

    // A row that is not there gives nothing to edit.
    const auto missing = items::ReadItemForEditing(*m_db, m_other + 100, copyPath());
    QVERIFY(missing);
    QVERIFY(!missing->has_value());
}

// Two read-and-save rounds must leave the stored 60 x 30 picture intact and the marker in
// imagefile. Each round rebuilds a 256 x 128 thumbnail from it.
void TestItemRecords::storedPictureSavedAgain()
{
    // The editor stores its copy of the stored picture back at every save.
    for (int round = 0; round < 2; ++round) {
        const auto read = items::ReadItemForEditing(*m_db, m_item, copyPath());
        QVERIFY(read && read->has_value());
        QCOMPARE(read.value()->imageFile, copyPath());
        const auto saved = items::SaveItem(*m_db, m_item, *read.value(), copyPath());
        QVERIFY2(saved, qPrintable(saved.error().description));
        QCOMPARE(field(m_item, QStringLiteral("imagefile")).toString(), QStringLiteral("[Database Image]"));
        QCOMPARE(pictureSize(field(m_item, QStringLiteral("Image"))), QSize(60, 30));
        QCOMPARE(pictureSize(field(m_item, QStringLiteral("Thumb"))), QSize(256, 128));
    }
}

void TestItemRecords::storedPictureReplacedOnlyWhenChanged_data()
{
    // The colour column is what the centre of the new thumbnail should look like for each source.
    QTest::addColumn<QString>("source"); // "copy": the editor's copy; "edited copy": that copy saved over; else a file
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QColor>("colour");

    // An untouched copy keeps the stored bytes identical. An 80 x 40 green copy or the 400 x 200
    // picture file replaces them.
    QTest::newRow("unchanged copy keeps the stored bytes") << QStringLiteral("copy") << true << QSize(60, 30)
                                                           << QColor(Qt::red);
    QTest::newRow("copy edited in place") << QStringLiteral("edited copy") << false << QSize(80, 40)
                                          << QColor(Qt::green);
    QTest::newRow("another picture file") << QStringLiteral("file") << false << QSize(400, 200)
                                          << QColor(Qt::darkCyan);
}

void TestItemRecords::storedPictureReplacedOnlyWhenChanged()
{
    QFETCH(QString, source);
    QFETCH(bool, kept);
    QFETCH(QSize, image);
    QFETCH(QColor, colour);

    const QByteArray before = field(m_item, QStringLiteral("Image")).toByteArray();
    const auto read = items::ReadItemForEditing(*m_db, m_item, copyPath());
    QVERIFY(read && read->has_value());
    ItemEdit edit = *read.value();
    if (source == QStringLiteral("edited copy")) {
        // Overwriting the copy on disk without changing imageFile mimics an outside editor
        // changing the picture in place.
        QImage edited(80, 40, QImage::Format_RGB32);
        edited.fill(Qt::green);
        QVERIFY(edited.save(copyPath(), "JPEG"));
    } else if (source == QStringLiteral("file")) {
        // Pointing imageFile at another file leaves the option at Database, so that file is
        // encoded and stored instead.
        edit.imageFile = m_picture;
    }

    const auto saved = items::SaveItem(*m_db, m_item, edit, copyPath());
    QVERIFY2(saved, qPrintable(saved.error().description));
    QVERIFY(saved->listChanged);
    const QByteArray after = field(m_item, QStringLiteral("Image")).toByteArray();
    QCOMPARE(after == before, kept);
    QCOMPARE(pictureSize(after), image);
    // The thumbnail shows the picture stored now.
    QImage thumb;
    QVERIFY(thumb.loadFromData(field(m_item, QStringLiteral("Thumb")).toByteArray()));
    QCOMPARE(thumb.size(), QSize(256, 128));
    // The centre pixel of the 256 x 128 thumbnail is sampled. A tolerance of 16 per channel
    // absorbs JPEG loss.
    const QColor middle = thumb.pixelColor(128, 64);
    QVERIFY2(qAbs(middle.red() - colour.red()) < 16 && qAbs(middle.green() - colour.green()) < 16
                 && qAbs(middle.blue() - colour.blue()) < 16,
             qPrintable(middle.name()));
    // The editor's copy holds what the row stores.
    QFile copy(copyPath());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // After the save the copy matches the stored bytes byte for byte, whichever source was used.
    QCOMPARE(copy.readAll(), after);
    QCOMPARE(saved->picturePath, copyPath());
}

// Inserting writes the fields and the picture path but makes no thumbnail, and reports no list
// change. Only the following SaveItem on the new code builds the 256 x 128 thumbnail and reports
// the change.
void TestItemRecords::newItemTakesTwoSaves()
{
    ItemEdit edit = items::NewItemEdit();
    QCOMPARE(edit.imageOption, ImageOption::None);
    QVERIFY(edit.imageFile.isEmpty() && edit.itemText.isEmpty());
    edit.name = QStringLiteral("Bulb");
    edit.imageOption = ImageOption::File;
    edit.imageFile = m_picture;

    const auto added = items::InsertItem(*m_db, m_category, edit, copyPath());
    QVERIFY2(added, qPrintable(added.error().description));
    // The new row's code is expected to come after both codes added in init.
    QVERIFY(added->code > m_other);
    // NewItemEdit leaves the price empty, which parses to 0 and is reported back as the text "0".
    QCOMPARE(added->priceText, QStringLiteral("0"));
    QVERIFY(!added->listChanged);
    QCOMPARE(field(added->code, QStringLiteral("CategoryCode")).toInt(), m_category);
    QCOMPARE(field(added->code, QStringLiteral("Price")).toDouble(), 0.0);
    QCOMPARE(field(added->code, QStringLiteral("imagefile")).toString(), m_picture);
    QVERIFY(field(added->code, QStringLiteral("Thumb")).isNull());
    // Fields the save does not write keep their defaults.
    QCOMPARE(field(added->code, QStringLiteral("Shipping")).toDouble(), 0.0);

    const auto finished = items::SaveItem(*m_db, added->code, edit, copyPath());
    QVERIFY2(finished, qPrintable(finished.error().description));
    QCOMPARE(finished->code, added->code);
    QVERIFY(finished->listChanged);
    QCOMPARE(pictureSize(field(added->code, QStringLiteral("Thumb"))), QSize(256, 128));
    QCOMPARE(field(added->code, QStringLiteral("CategoryCode")).toInt(), m_category);
}

// Empty or blank text counts as 0. Padding, a leading or trailing point and a minus sign are
// accepted. Two points, a lone point, a comma, letters, an exponent and "nan" are refused.
void TestItemRecords::priceText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("empty") << QString() << true << 0.0;
    QTest::newRow("blanks") << QStringLiteral("   ") << true << 0.0;
    QTest::newRow("padded") << QStringLiteral(" 12.5 ") << true << 12.5;
    QTest::newRow("trailing point") << QStringLiteral("7.") << true << 7.0;
    QTest::newRow("leading point") << QStringLiteral(".25") << true << 0.25;
    QTest::newRow("minus") << QStringLiteral("-3") << true << -3.0;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false << 0.0;
    QTest::newRow("lone point") << QStringLiteral(".") << false << 0.0;
    QTest::newRow("comma") << QStringLiteral("1,5") << false << 0.0;
    QTest::newRow("letters") << QStringLiteral("12a") << false << 0.0;
    QTest::newRow("exponent") << QStringLiteral("1e5") << false << 0.0;
    QTest::newRow("not a number") << QStringLiteral("nan") << false << 0.0;
}

void TestItemRecords::priceText()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);

    // PriceFromText returns an empty optional for text it refuses, and a double otherwise.
    const auto price = items::PriceFromText(text);
    QCOMPARE(price.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*price, value);
}

// These two prices are refused by both SaveItem and InsertItem before any row is written.
void TestItemRecords::priceNotNumberSavesNothing_data()
{
    QTest::addColumn<QString>("price");
    QTest::newRow("two points") << QStringLiteral("1.2.3");
    QTest::newRow("lone point") << QStringLiteral(" . ");
}

void TestItemRecords::priceNotNumberSavesNothing()
{
    QFETCH(QString, price);

    const QList<QVariantList> before = allRows();
    ItemEdit edit = editOf(ImageOption::None, QString());
    edit.price = price;

    const auto saved = items::SaveItem(*m_db, m_item, edit, copyPath());
    QVERIFY(!saved);
    QCOMPARE(saved.error().number, items::kErrPriceNotNumber);
    // The message quotes the trimmed text, so " . " appears as ".".
    QCOMPARE(saved.error().description,
             QStringLiteral("The price \"%1\" is not a number. Please enter the price as digits with at most one "
                            "decimal point.")
                 .arg(price.trimmed()));
    const auto added = items::InsertItem(*m_db, m_category, edit, copyPath());
    QVERIFY(!added);
    QCOMPARE(added.error().number, items::kErrPriceNotNumber);
    // One snapshot compare covers both refused calls: neither the update nor the insert left a
    // trace.
    QCOMPARE(allRows(), before);
}

// With the Database option, a file that is not a JPEG and a file that does not exist are both
// refused. The error names the source path and no row changes, unlike the File option, which saves
// a missing file's path.
void TestItemRecords::unreadableStoredPictureSavesNothing()
{
    const QList<QVariantList> before = allRows();
    const QString notAPicture = QDir(m_dir->path()).filePath(QStringLiteral("notes.jpg"));
    QFile file(notAPicture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("plain words");
    file.close();

    for (const QString &source : {notAPicture, QDir(m_dir->path()).filePath(QStringLiteral("gone.jpg"))}) {
        const auto saved = items::SaveItem(*m_db, m_item, editOf(ImageOption::Database, source), copyPath());
        QVERIFY(!saved);
        QVERIFY2(saved.error().description.contains(source), qPrintable(saved.error().description));
    }
    QCOMPARE(allRows(), before);
}

// Saving to a row that is gone gives the database layer's record-deleted number and text, and
// writes nothing.
void TestItemRecords::deletedRowIsRefused()
{
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM ItemMaster WHERE Code = ?"), {m_item}));
    const QList<QVariantList> before = allRows();

    const auto saved = items::SaveItem(*m_db, m_item, editOf(ImageOption::File, m_picture), copyPath());
    QVERIFY(!saved);
    QCOMPARE(saved.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(saved.error().description, QStringLiteral("Record is deleted."));
    QCOMPARE(allRows(), before);
}

// A second connection deletes the category behind the first one's back. Inserting into it must
// then fail with the record-deleted number and text, and leave no row.
void TestItemRecords::categoryDeletedByAnotherProgramIsRefused()
{
    const auto other = test::openKeyed(m_db->path());
    QVERIFY(other);
    QVERIFY(other->execute(QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?"), {m_category}));
    const QList<QVariantList> before = allRows();

    const auto added = items::InsertItem(*m_db, m_category, editOf(ImageOption::None, QString()), copyPath());
    QVERIFY(!added);
    // In the program's words, not the engine's ("FOREIGN KEY constraint failed").
    QCOMPARE(added.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(added.error().description, QStringLiteral("Record is deleted."));
    QCOMPARE(allRows(), before);
}

// Name and item number may each hold 40 characters once trimmed; 41 is refused with a message
// giving the count. A NUL in either is refused. Column error 0 marks a row that should save.
void TestItemRecords::longOrNulNameSavesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("partNo");
    QTest::addColumn<int>("error"); // 0: stored
    QTest::addColumn<QString>("says");

    const QString forty(40, QLatin1Char('n'));
    QTest::newRow("40 characters each") << forty << forty << 0 << QString();
    QTest::newRow("blanks around are no part of it") << QStringLiteral("  %1 ").arg(forty) << forty << 0 << QString();
    QTest::newRow("a name of 41") << forty + QLatin1Char('n') << QString() << catalogue::kErrTextTooLong
                                  << QStringLiteral("item name may hold at most 40 characters; this one has 41");
    // 10 << 20 is 10,485,760 characters. The message is matched only up to the limit, since the
    // count it reports differs from the 41 case.
    QTest::newRow("a name of 10 MB") << QString(10 << 20, QLatin1Char('n')) << QString() << catalogue::kErrTextTooLong
                                     << QStringLiteral("item name may hold at most 40");
    QTest::newRow("an item number of 41") << QString() << forty + QLatin1Char('n') << catalogue::kErrTextTooLong
                                          << QStringLiteral("item number may hold at most 40");
    QTest::newRow("a NUL in the name") << QStringLiteral("Lamp") + QChar(u'\0') + QStringLiteral("shade") << QString()
                                       << catalogue::kErrTextHasNul << QStringLiteral("item name holds a NUL");
    QTest::newRow("a NUL in the item number") << QStringLiteral("Lamp") << QStringLiteral("L-") + QChar(u'\0')
                                              << catalogue::kErrTextHasNul
                                              << QStringLiteral("item number holds a NUL");
}

void TestItemRecords::longOrNulNameSavesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, partNo);
    QFETCH(int, error);
    QFETCH(QString, says);

    ItemEdit edit = editOf(ImageOption::None, QString());
    edit.name = name;
    edit.partNo = partNo;
    // An accepted case saves and checks that the stored texts are the trimmed inputs, then ends
    // the test early.
    if (error == 0) {
        const auto saved = items::SaveItem(*m_db, m_item, edit, copyPath());
        QVERIFY2(saved, qPrintable(saved.error().description));
        QCOMPARE(field(m_item, QStringLiteral("ItemName")).toString(), name.trimmed());
        QCOMPARE(field(m_item, QStringLiteral("PartNo")).toString(), partNo.trimmed());
        return;
    }
    const QList<QVariantList> before = allRows();
    const auto saved = items::SaveItem(*m_db, m_item, edit, copyPath());
    QVERIFY(!saved);
    QCOMPARE(saved.error().number, error);
    QVERIFY2(saved.error().description.contains(says), qPrintable(saved.error().description));
    // InsertItem must refuse the same text with the same error number, so neither path adds or
    // changes a row.
    const auto added = items::InsertItem(*m_db, m_category, edit, copyPath());
    QVERIFY(!added);
    QCOMPARE(added.error().number, error);
    QCOMPARE(allRows(), before);
}

// Runs the test slots under a non-GUI application object; QImage is used only to encode and decode
// pictures.
QTEST_GUILESS_MAIN(TestItemRecords)
#include "tst_itemrecords.moc"
