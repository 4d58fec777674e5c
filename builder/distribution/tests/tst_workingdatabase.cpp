/*
 * Tests MakeWorkingDatabase, which makes the build's keyed copy main.mdb in a work folder from the
 * builder's database, keeping one catalogue and storing picture, audio and video files in the rows
 * behind marker strings. init() fills a builder database with two catalogues, Garden and Kitchen,
 * three categories, items covering each picture case, and rows in every per-catalogue table, and
 * keeps item codes in members that data rows refer to by index. Each test runs the build with a
 * RecordingProgress and reads the copy through openCopy and copyValue; several also reopen the
 * builder's database to show it still holds both catalogues. Failure tests check the reported
 * WorkingStep, the message, the unchanged builder file and that no copy is left.
 */
#include "builder/distribution/WorkingDatabase.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseKey.h"
#include "platform/tasks/TaskRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <sys/resource.h>
#include <unistd.h>

using namespace kv;
using build::WorkingStep;

// Lets WorkingStep travel through QTest data columns.
Q_DECLARE_METATYPE(kv::build::WorkingStep)

namespace {

// An unreadable file yields empty bytes, so a compare with stored bytes fails instead of stopping
// the test.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// SHA-256 of the whole file, used to prove the builder's database file is byte for byte unchanged
// by a failed build.
QByteArray fileHash(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Remembers what the steps report; asks to stop once a label was shown.
class RecordingProgress : public build::StepProgress
{
public:
    void setLabel(const QString &label) override { labels << label; }
    void setMaximum(int maximum) override { lastMaximum = maximum; }
    void setValue(int value) override { lastValue = value; }
    // An empty stopAtLabel never cancels; otherwise cancelling starts as soon as that label has
    // been set and stays on.
    bool isCancelled() const override { return !stopAtLabel.isEmpty() && labels.contains(stopAtLabel); }

    QStringList labels;
    // -1 until the build reports a maximum or a value, so a test can tell "never set" from 0.
    int lastMaximum = -1;
    int lastValue = -1;
    QString stopAtLabel;
};

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The peak resident size of the whole process so far, which Linux reports in kilobytes.
    return usage.ru_maxrss;
}

long residentKilobytesNow()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is resident pages, turned into kilobytes by the page size: with
    // 4096-byte pages, 2500 pages give 10000 KB. 0 means it could not be read.
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

} // namespace

// The build's working database made from a builder's database with two
// catalogues: "Garden", the one built, and "Kitchen", whose rows must all
// stay out of the copy.
class TestWorkingDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyHoldsOneCatalogue_data();
    void copyHoldsOneCatalogue();
    void filesStoredWithTheirMarkers_data();
    void filesStoredWithTheirMarkers();
    void noMarkerWithoutBytes();
    void categoryPasswordsBlank();
    void opensWithTheKeyOnly();
    void unreadablePictureSkippedAndReported();
    void unknownCatalogueLeavesNoCatalogue();
    void failingStepLeavesBuilderDatabase_data();
    void failingStepLeavesBuilderDatabase();
    void cancelStopsTheItemPass();
    void runsOnTheTaskRunner();
    void secondBuildReplacesTheCopy();
    void memoryStaysFlatWithLargePictures();

private:
    build::WorkingDatabaseRequest request() const;
    std::unique_ptr<db::Database> openCopy() const;
    QVariant copyValue(const QString &sql, const QVariantList &params = {}) const;
    int addItemWithFiles(db::Database &db, int category, const QString &name, int imgoption, const QString &picture,
                         const QString &audio = {}, const QString &video = {});

    // The temporary folder holding the builder, work and files folders; its reset in cleanup()
    // removes all of them.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_builderDb;
    QString m_work;
    // The folder holding the picture, audio and video files the items point to.
    QString m_files;
    // Catalogue codes from the fixture; request() builds Garden.
    int m_garden = 0;
    int m_kitchen = 0;
    QString m_jpeg;
    QString m_png;
    QString m_audio;
    QString m_video;
    QString m_broken;
    // Item codes kept for the tests; the data rows of filesStoredWithTheirMarkers name the first
    // five by their index.
    int m_jpegItem = 0;
    int m_pngItem = 0;
    int m_missingPictureItem = 0;
    int m_storedItem = 0;
    int m_noImageItem = 0;
    int m_brokenItem = 0;
};

void TestWorkingDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Every later path lives in this folder, so nothing can go on without it.
    QVERIFY(m_dir->isValid());
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("builder")) && root.mkpath(QStringLiteral("work"))
            && root.mkpath(QStringLiteral("files")));
    m_work = root.filePath(QStringLiteral("work"));
    m_files = root.filePath(QStringLiteral("files"));
    // The builder's database starts from the template made in the builder folder.
    m_builderDb = test::makeTemplate(root.filePath(QStringLiteral("builder")));

    m_jpeg = test::writePicture(m_files, QSize(40, 30), "jpeg");
    m_png = test::writePicture(m_files, QSize(20, 10), "png");
    m_audio = QDir(m_files).filePath(QStringLiteral("bell.wav"));
    m_video = QDir(m_files).filePath(QStringLiteral("walk.avi"));
    m_broken = QDir(m_files).filePath(QStringLiteral("broken.jpg"));
    // The (data, size) constructor keeps the embedded zero bytes, so each file holds all 20 bytes;
    // a plain string would stop at the first zero.
    QVERIFY(writeBytes(m_audio, QByteArray("RIFF audio bytes \0\1\2", 20)));
    QVERIFY(writeBytes(m_video, QByteArray("RIFF video bytes \3\4\5", 20)));
    // A .jpg name holding plain text: the one file the build cannot read as a picture.
    QVERIFY(writeBytes(m_broken, QByteArray("no picture at all")));

    auto db = test::openKeyed(m_builderDb);
    QVERIFY(db);
    m_garden = test::addCatalog(*db, QStringLiteral("Garden"));
    m_kitchen = test::addCatalog(*db, QStringLiteral("Kitchen"));
    // Both catalogues get the same banner and logo files, so only the catalogue code decides what
    // the copy keeps.
    QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET bannerimage = ?, LogoImage = ? WHERE Code = ?"),
                        {m_png, m_jpeg, m_garden}));
    QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET bannerimage = ?, LogoImage = ? WHERE Code = ?"),
                        {m_png, m_jpeg, m_kitchen}));
    const int tools = test::addCategory(*db, m_garden, QStringLiteral("Tools"));
    const int seeds = test::addCategory(*db, m_garden, QStringLiteral("Seeds"));
    const int pans = test::addCategory(*db, m_kitchen, QStringLiteral("Pans"));
    // No WHERE: all three categories become protected with a password, which
    // categoryPasswordsBlank counts in the builder's database.
    QVERIFY(db->execute(QStringLiteral("UPDATE CategoryMaster SET Protected = -1, Password = 'pbkdf2-sha256$1$AA==$AA=='")));
    // Only Tools gets a category logo, so exactly one stored category logo is expected in the
    // copy.
    QVERIFY(db->execute(QStringLiteral("UPDATE CategoryMaster SET LogoImage = ? WHERE Code = ?"), {m_png, tools}));

    // Six Garden items, one per picture case (JPEG, PNG, missing file, already stored, no image,
    // unreadable), and one Kitchen item; imgoption is 0 for a path, 1 for a stored picture, 2 for
    // none.
    m_jpegItem = addItemWithFiles(*db, tools, QStringLiteral("Spade"), 0, m_jpeg, m_audio, m_video);
    m_pngItem = addItemWithFiles(*db, tools, QStringLiteral("Rake"), 0, m_png);
    m_missingPictureItem = addItemWithFiles(*db, seeds, QStringLiteral("Beans"), 0,
                                            QDir(m_files).filePath(QStringLiteral("gone.jpg")), m_audio);
    m_storedItem = addItemWithFiles(*db, seeds, QStringLiteral("Peas"), 1, QStringLiteral("[Database Image]"));
    m_noImageItem = addItemWithFiles(*db, seeds, QStringLiteral("Kale"), 2, QStringLiteral("[No Image]"));
    m_brokenItem = addItemWithFiles(*db, seeds, QStringLiteral("Leek"), 0, m_broken);
    const int wok = addItemWithFiles(*db, pans, QStringLiteral("Wok"), 0, m_jpeg, m_audio, m_video);

    // Order form rows, discount schemes and option sets of both catalogues.
    QVERIFY(test::addOrderLabels(*db, m_garden) && test::addOrderLabels(*db, m_kitchen));
    // One row per catalogue in each of these three tables, each carrying its CatalogCode.
    for (int catalogue : {m_garden, m_kitchen}) {
        const QVariantList params{catalogue, QStringLiteral("Label %1").arg(catalogue)};
        QVERIFY(db->execute(QStringLiteral("INSERT INTO WebOrderLabel (CatalogCode, LabelName) VALUES (?, ?)"), params));
        QVERIFY(db->execute(QStringLiteral("INSERT INTO PaymentChoices (CatalogCode, Name) VALUES (?, ?)"), params));
        QVERIFY(db->execute(QStringLiteral("INSERT INTO ShipChoices (CatalogCode, Name) VALUES (?, ?)"), params));
    }
    // The discount and set rows carry no catalogue code; each is tied to one item, Spade for
    // Garden and Wok for Kitchen, so the build can tell them apart only through the items that use
    // them.
    for (const auto &[item, name] : {std::pair{m_jpegItem, QStringLiteral("Garden")}, std::pair{wok, QStringLiteral("Kitchen")}}) {
        QVERIFY(db->execute(QStringLiteral("INSERT INTO DiscountMaster (DiscountName) VALUES (?)"), {name}));
        QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET Discount = ? WHERE Code = ?"),
                            {db->lastInsertRowId(), item}));
        QVERIFY(db->execute(QStringLiteral("INSERT INTO SetMaster (SetName) VALUES (?)"), {name}));
        const qint64 set = db->lastInsertRowId();
        QVERIFY(db->execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"), {set, name}));
        QVERIFY(db->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {item, set}));
    }
    // A use row without a set: the clean-up must still drop the other
    // catalogue's sets (a Null among the codes kept would keep them all).
    QVERIFY(db->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, NULL)"), {m_pngItem}));
    // A row that belongs to no catalogue, which every build must keep.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO CompanyDefault (SetupCompany) VALUES ('Acme')")));
}

void TestWorkingDatabase::cleanup()
{
    m_dir.reset();
}

int TestWorkingDatabase::addItemWithFiles(db::Database &db, int category, const QString &name, int imgoption,
                                          const QString &picture, const QString &audio, const QString &video)
{
    // Returns 0 when the update fails, which callers check with QVERIFY.
    const int code = test::addItem(db, category, name);
    if (!db.execute(QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, mmaudiofilename = ?, "
                                   "mmvideofilename = ? WHERE Code = ?"),
                    {imgoption, picture, audio, video, code}))
        return 0;
    return code;
}

build::WorkingDatabaseRequest TestWorkingDatabase::request() const
{
    // Builds Garden from the builder's database into the work folder.
    return {m_builderDb, m_work, m_garden};
}

std::unique_ptr<db::Database> TestWorkingDatabase::openCopy() const
{
    // Opens the copy with the database key; nullptr when that fails.
    auto opened = db::Database::open(QDir(m_work).filePath(QStringLiteral("main.mdb")),
                                     db::OpenOptions{false, true, db::databaseKey()});
    return opened ? std::move(opened).value() : nullptr;
}

QVariant TestWorkingDatabase::copyValue(const QString &sql, const QVariantList &params) const
{
    auto copy = openCopy();
    if (!copy)
        return QStringLiteral("no copy");
    // Returns a descriptive string instead of a value when the copy cannot be opened or the query
    // fails.
    return copy->scalar(sql, params).value_or(QVariant(QStringLiteral("failed: ") + copy->lastError().description));
}

void TestWorkingDatabase::copyHoldsOneCatalogue_data()
{
    QTest::addColumn<QString>("otherRows");
    QTest::addColumn<QString>("keptRows");
    // Every table that holds rows of a catalogue: the other's count, then the built one's.
    const auto add = [](const char *table, const char *other, const char *kept) {
        QTest::newRow(table) << QString::fromLatin1(other) << QString::fromLatin1(kept);
    };
    add("CatalogMaster", "SELECT COUNT(*) FROM CatalogMaster WHERE catalogname = 'Kitchen'",
        "SELECT COUNT(*) FROM CatalogMaster WHERE catalogname = 'Garden'");
    add("CategoryMaster", "SELECT COUNT(*) FROM CategoryMaster WHERE CategoryName = 'Pans'",
        "SELECT COUNT(*) FROM CategoryMaster");
    add("ItemMaster", "SELECT COUNT(*) FROM ItemMaster WHERE ItemName = 'Wok'", "SELECT COUNT(*) FROM ItemMaster");
    // OrderLabel's count of kept rows only has to be above zero, since the fixture adds an unknown
    // number of rows per catalogue.
    add("OrderLabel", "SELECT COUNT(*) FROM OrderLabel WHERE CatalogCode <> %1",
        "SELECT COUNT(*) > 0 FROM OrderLabel WHERE CatalogCode = %1");
    add("WebOrderLabel", "SELECT COUNT(*) FROM WebOrderLabel WHERE CatalogCode <> %1",
        "SELECT COUNT(*) FROM WebOrderLabel");
    add("PaymentChoices", "SELECT COUNT(*) FROM PaymentChoices WHERE CatalogCode <> %1",
        "SELECT COUNT(*) FROM PaymentChoices");
    add("ShipChoices", "SELECT COUNT(*) FROM ShipChoices WHERE CatalogCode <> %1", "SELECT COUNT(*) FROM ShipChoices");
    add("DiscountMaster", "SELECT COUNT(*) FROM DiscountMaster WHERE DiscountName = 'Kitchen'",
        "SELECT COUNT(*) FROM DiscountMaster");
    add("SetMaster", "SELECT COUNT(*) FROM SetMaster WHERE SetName = 'Kitchen'", "SELECT COUNT(*) FROM SetMaster");
    add("SetDetail", "SELECT COUNT(*) FROM SetDetail WHERE SetElement = 'Kitchen'", "SELECT COUNT(*) FROM SetDetail");
    add("SetUsed", "SELECT COUNT(*) FROM SetUsed u JOIN ItemMaster i ON i.Code = u.ItemCode WHERE i.ItemName = 'Wok'",
        "SELECT COUNT(*) FROM SetUsed");
}

void TestWorkingDatabase::copyHoldsOneCatalogue()
{
    QFETCH(QString, otherRows);
    QFETCH(QString, keptRows);
    // The catalogue code is known only after init(), so it is put into the queries here.
    otherRows.replace(QStringLiteral("%1"), QString::number(m_garden));
    keptRows.replace(QStringLiteral("%1"), QString::number(m_garden));
    RecordingProgress progress;
    auto made = build::MakeWorkingDatabase(request(), progress);
    QVERIFY2(made, qPrintable(made.error().description));
    QCOMPARE(copyValue(otherRows).toInt(), 0);
    QVERIFY2(copyValue(keptRows).toInt() > 0, qPrintable(keptRows));
    // A table's code counter stands at its highest kept code, not at the
    // other catalogue's codes (tables without a counter have no row there).
    const QString table = QString::fromLatin1(QTest::currentDataTag());
    const QVariant counter = copyValue(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(table));
    if (counter.isValid())
        QCOMPARE(counter.toLongLong(),
                 copyValue(QStringLiteral("SELECT IFNULL(MAX(rowid), 0) FROM %1").arg(table)).toLongLong());

    // The builder's database still holds both catalogues' rows.
    auto builder = test::openKeyed(m_builderDb);
    // The builder's database still holds the other catalogue's rows after the build.
    QVERIFY(builder->scalar(otherRows).value_or(0).toInt() > 0);
}

void TestWorkingDatabase::filesStoredWithTheirMarkers_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("imagefile");
    QTest::addColumn<int>("imgoption");
    QTest::addColumn<QString>("picture"); // "file": the file's own bytes, "jpeg": a JPEG made from it, "": none
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("video");
    // The item codes are known only once init() ran: rows name them by their fixture member.
    QTest::newRow("JPEG picture, audio and video") << 0 << "[Database Image]" << 1 << "file" << true << true;
    QTest::newRow("PNG picture made JPEG") << 1 << "[Database Image]" << 1 << "jpeg" << false << false;
    // The missing picture keeps its path and stays a picture on disk (imgoption 0), yet its audio
    // file is still stored.
    QTest::newRow("missing picture keeps its path, audio still stored") << 2 << "gone.jpg" << 0 << "" << true << false;
    // Peas was added with the stored-picture marker but no bytes, and the build leaves it so, so
    // its Image stays empty.
    QTest::newRow("picture already stored") << 3 << "[Database Image]" << 1 << "" << false << false;
    QTest::newRow("no picture") << 4 << "[No Image]" << 2 << "" << false << false;
}

void TestWorkingDatabase::filesStoredWithTheirMarkers()
{
    QFETCH(int, item);
    QFETCH(QString, imagefile);
    QFETCH(int, imgoption);
    QFETCH(QString, picture);
    QFETCH(bool, audio);
    QFETCH(bool, video);
    // Turns the data row's index into the item code fixed by init().
    const int code = std::array{m_jpegItem, m_pngItem, m_missingPictureItem, m_storedItem, m_noImageItem}[item];
    RecordingProgress progress;
    auto made = build::MakeWorkingDatabase(request(), progress);
    QVERIFY2(made, qPrintable(made.error().description));

    auto copy = openCopy();
    QVERIFY(copy);
    auto rs = copy->openRecordset(QStringLiteral("SELECT * FROM ItemMaster WHERE Code = ?"), {code});
    QVERIFY(rs && !rs->eof());
    // Compared by ending, since the missing picture keeps its whole path.
    QVERIFY2(rs->text(QStringLiteral("imagefile")).endsWith(imagefile), qPrintable(rs->text(QStringLiteral("imagefile"))));
    QCOMPARE(rs->value(QStringLiteral("imgoption")).toInt(), imgoption);
    const QByteArray image = rs->value(QStringLiteral("Image")).toByteArray();
    // "file": the JPEG is stored as its own bytes; "jpeg": the PNG is stored as a JPEG (starting
    // with the FF D8 marker) of the same 20 by 10 size.
    if (picture == QLatin1String("file"))
        QCOMPARE(image, fileBytes(m_jpeg));
    else if (picture == QLatin1String("jpeg"))
        QVERIFY(image.startsWith("\xFF\xD8") && QImage::fromData(image, "JPEG").size() == QSize(20, 10));
    else
        QVERIFY(image.isEmpty());
    // The audio and video markers appear exactly when the file's bytes were stored, and the bytes
    // match the source file.
    QCOMPARE(rs->text(QStringLiteral("mmaudiofilename")) == catalogue::kStoredAudioMarker, audio);
    QCOMPARE(rs->value(QStringLiteral("Audio")).toByteArray(), audio ? fileBytes(m_audio) : QByteArray());
    QCOMPARE(rs->text(QStringLiteral("mmvideofilename")) == catalogue::kStoredVideoMarker, video);
    QCOMPARE(rs->value(QStringLiteral("Video")).toByteArray(), video ? fileBytes(m_video) : QByteArray());
}

void TestWorkingDatabase::noMarkerWithoutBytes()
{
    RecordingProgress progress;
    auto made = build::MakeWorkingDatabase(request(), progress);
    QVERIFY2(made, qPrintable(made.error().description));
    // Each path field with a marker has its bytes; the catalogue's and the
    // category's pictures were stored.
    const QStringList checks = {
        QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE bannerimage = '[Database Image]' AND length(Banner) > 0"),
        QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE LogoImage = '[Database Image]' AND length(Logo) > 0"),
        QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE LogoImage = '[Database Image]' AND length(Logo) > 0"),
    };
    for (const QString &sql : checks)
        QVERIFY2(copyValue(sql).toInt() == 1, qPrintable(sql));
    const QStringList noneWithout = {
        QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE (bannerimage = '[Database Image]' AND Banner IS NULL) "
                       "OR (LogoImage = '[Database Image]' AND Logo IS NULL)"),
        QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE LogoImage = '[Database Image]' AND Logo IS NULL"),
        QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE imgoption = 1 AND imagefile = '[Database Image]' "
                       "AND Image IS NULL AND ItemName <> 'Peas'"),
        QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE mmaudiofilename = '[Database Audio]' AND Audio IS NULL"),
        QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE mmvideofilename = '[Database Video]' AND Video IS NULL"),
    };
    for (const QString &sql : noneWithout)
        QVERIFY2(copyValue(sql).toInt() == 0, qPrintable(sql));
}

void TestWorkingDatabase::categoryPasswordsBlank()
{
    RecordingProgress progress;
    auto made = build::MakeWorkingDatabase(request(), progress);
    QVERIFY2(made, qPrintable(made.error().description));
    // Only Garden's two categories, Tools and Seeds, are copied.
    QCOMPARE(copyValue(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")).toInt(), 2);
    QCOMPARE(copyValue(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE Password <> '' OR Protected <> 0"))
                 .toInt(),
             0);
    auto builder = test::openKeyed(m_builderDb);
    // The builder's database keeps all three categories protected.
    QCOMPARE(builder->scalar(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE Protected <> 0"))->toInt(), 3);
}

void TestWorkingDatabase::opensWithTheKeyOnly()
{
    RecordingProgress progress;
    auto made = build::MakeWorkingDatabase(request(), progress);
    QVERIFY2(made, qPrintable(made.error().description));
    // The copy ends as main.mdb, and the intermediate buildcompact.mdb is gone.
    QCOMPARE(made->path, QDir(m_work).filePath(QStringLiteral("main.mdb")));
    QVERIFY(!QFile::exists(QDir(m_work).filePath(QStringLiteral("buildcompact.mdb"))));

    auto keyed = openCopy();
    QVERIFY(keyed);
    QVERIFY(keyed->isKeyed());
    QVERIFY(keyed->checkIntegrity());
    // The file is not plain text on disk; opened without the key, it either fails to open or fails
    // to read.
    QVERIFY(!db::isPlaintextDatabaseFile(made->path));
    auto withoutKey = db::Database::open(made->path, db::OpenOptions{false, true, QByteArray()});
    QVERIFY(!withoutKey || !withoutKey.value()->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")));
}

void TestWorkingDatabase::unreadablePictureSkippedAndReported()
{
    RecordingProgress progress;
    auto made = build::MakeWorkingDatabase(request(), progress);
    QVERIFY2(made, qPrintable(made.error().description));
    // Only Leek's unreadable file is reported; the missing gone.jpg is not among the skipped
    // files.
    QCOMPARE(made->skipped.size(), std::size_t(1));
    const build::SkippedFile &skipped = made->skipped.front();
    QCOMPARE(skipped.table, QStringLiteral("ItemMaster"));
    QCOMPARE(skipped.code, qint64(m_brokenItem));
    QCOMPARE(skipped.field, QStringLiteral("imagefile"));
    QCOMPARE(skipped.path, m_broken);
    QVERIFY(!skipped.reason.isEmpty());
    // The report text shows the path with native separators.
    QVERIFY(build::skippedFilesText(made->skipped).contains(QDir::toNativeSeparators(m_broken)));
    // The row keeps its path and stays a picture on disk.
    QCOMPARE(copyValue(QStringLiteral("SELECT imagefile FROM ItemMaster WHERE Code = ?"), {m_brokenItem}).toString(),
             m_broken);
    QCOMPARE(copyValue(QStringLiteral("SELECT imgoption FROM ItemMaster WHERE Code = ?"), {m_brokenItem}).toInt(), 0);
    QVERIFY(copyValue(QStringLiteral("SELECT Image FROM ItemMaster WHERE Code = ?"), {m_brokenItem}).isNull());
}

void TestWorkingDatabase::unknownCatalogueLeavesNoCatalogue()
{
    RecordingProgress progress;
    // A code beyond both catalogues: the build still succeeds and keeps no catalogue's rows.
    auto made = build::MakeWorkingDatabase({m_builderDb, m_work, m_kitchen + 100}, progress);
    QVERIFY2(made, qPrintable(made.error().description));
    for (const char *table : {"CatalogMaster", "CategoryMaster", "ItemMaster", "OrderLabel", "SetMaster",
                              "DiscountMaster"})
        QVERIFY2(copyValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1StringView(table))).toInt() == 0, table);
    // What belongs to no catalogue stays.
    QCOMPARE(copyValue(QStringLiteral("SELECT SetupCompany FROM CompanyDefault")).toString(), QStringLiteral("Acme"));
}

void TestWorkingDatabase::failingStepLeavesBuilderDatabase_data()
{
    QTest::addColumn<WorkingStep>("step");
    // "no folder" and "folder in the way" are handled specially; any other text is SQL run on the
    // builder's database before the build.
    QTest::addColumn<QString>("breakWith"); // SQL run on the builder's database, or a file to put in the way
    QTest::newRow("copy: no working folder") << WorkingStep::Copy << "no folder";
    // The trigger aborts any delete from ShipChoices, which the reduce step needs in order to drop
    // Kitchen's rows.
    QTest::newRow("reduce: a row refuses to go")
        << WorkingStep::Reduce
        << "CREATE TRIGGER keep BEFORE DELETE ON ShipChoices BEGIN SELECT RAISE(ABORT, 'kept'); END";
    // The trigger aborts any item update, which the item pass needs in order to store a picture.
    QTest::newRow("items: a row refuses its picture")
        << WorkingStep::ItemFiles
        << "CREATE TRIGGER keep BEFORE UPDATE ON ItemMaster BEGIN SELECT RAISE(ABORT, 'kept'); END";
    // A folder named buildcompact.mdb blocks the compacted file the compact step writes.
    QTest::newRow("compact: a folder in the way") << WorkingStep::Compact << "folder in the way";
}

void TestWorkingDatabase::failingStepLeavesBuilderDatabase()
{
    QFETCH(WorkingStep, step);
    QFETCH(QString, breakWith);
    build::WorkingDatabaseRequest req = request();
    if (breakWith == QLatin1String("no folder")) {
        req.workFolder = QDir(m_work).filePath(QStringLiteral("missing"));
    } else if (breakWith == QLatin1String("folder in the way")) {
        QVERIFY(QDir(m_work).mkpath(QStringLiteral("buildcompact.mdb/inside")));
    } else {
        auto db = test::openKeyed(m_builderDb);
        QVERIFY(db->execute(breakWith));
    }
    // Taken after the fixture is broken and before the build, so only the build itself could
    // change it.
    const QByteArray before = fileHash(m_builderDb);

    RecordingProgress progress;
    // The build writes the step that failed here.
    WorkingStep failedAt = WorkingStep::Copy;
    auto made = build::MakeWorkingDatabase(req, progress, &failedAt);
    QVERIFY(!made);
    QCOMPARE(failedAt, step);
    // The message is the step's failure text, a newline, and then a detail that the size check
    // requires to be non-empty.
    QVERIFY2(made.error().description.startsWith(build::workingStepFailureText(step) + QLatin1Char('\n')),
             qPrintable(made.error().description));
    QVERIFY(made.error().description.size() > build::workingStepFailureText(step).size() + 1);
    QCOMPARE(fileHash(m_builderDb), before);
    // No journal is left beside the builder's file, so no write to it was left open.
    QVERIFY(!QFile::exists(m_builderDb + QStringLiteral("-journal")));
    // A failed build leaves no copy behind.
    QVERIFY(!QFile::exists(QDir(m_work).filePath(QStringLiteral("main.mdb"))));
}

void TestWorkingDatabase::cancelStopsTheItemPass()
{
    RecordingProgress progress;
    // The build is asked to stop as soon as the item pass sets its label.
    progress.stopAtLabel = QStringLiteral("Compacting Item Images");
    WorkingStep failedAt = WorkingStep::Copy;
    auto made = build::MakeWorkingDatabase(request(), progress, &failedAt);
    QVERIFY(!made);
    QCOMPARE(failedAt, WorkingStep::ItemFiles);
    QVERIFY(made.error().description.contains(QStringLiteral("cancelled")));
    // The three file passes set their labels in this order, and no later label was set after the
    // cancel.
    QCOMPARE(progress.labels, (QStringList{QStringLiteral("Compacting Catalogue Logo & Banner Images"),
                                           QStringLiteral("Compacting Category Logo Images"),
                                           QStringLiteral("Compacting Item Images")}));
    // No half-made copy is left for anything to go on with.
    QVERIFY(QDir(m_work).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestWorkingDatabase::runsOnTheTaskRunner()
{
    // The build runs through the task runner; TaskStepProgress passes the task context to the
    // build as its progress.
    const auto outcome = tasks::runAndWait<build::WorkingDatabaseOutcome>(
        [req = request()](tasks::TaskContext &context) -> Result<build::WorkingDatabaseOutcome> {
            build::TaskStepProgress progress(context);
            return build::MakeWorkingDatabase(req, progress);
        });
    QCOMPARE(outcome.status, tasks::TaskStatus::Succeeded);
    // All six Garden items are in the copy.
    QCOMPARE(copyValue(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")).toInt(), 6);
}

void TestWorkingDatabase::secondBuildReplacesTheCopy()
{
    RecordingProgress progress;
    QVERIFY(build::MakeWorkingDatabase(request(), progress));
    // The second build of the other catalogue takes nothing of the first.
    auto made = build::MakeWorkingDatabase({m_builderDb, m_work, m_kitchen}, progress);
    QVERIFY2(made, qPrintable(made.error().description));
    QCOMPARE(copyValue(QStringLiteral("SELECT group_concat(ItemName) FROM ItemMaster")).toString(), QStringLiteral("Wok"));
    // The progress ends full at 1 of 1, so the second run's counts come from its own catalogue and
    // not from the first copy.
    QCOMPARE(progress.lastMaximum, 1);
    QCOMPARE(progress.lastValue, 1);
}

// Each file is read, stored and let go before the next: 48 pictures of 1 MB
// leave the peak well below what holding them all would take.
void TestWorkingDatabase::memoryStaysFlatWithLargePictures()
{
    constexpr int kItems = 48;
    // Random noise saved at JPEG quality 100 barely compresses, so the file exceeds 700 KB, which
    // the check below requires.
    QImage noise(640, 600, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random->generate() | 0xFF000000u;
    }
    const QString first = QDir(m_files).filePath(QStringLiteral("big0.jpg"));
    QVERIFY(noise.save(first, "JPEG", 100));
    const qint64 pictureBytes = QFileInfo(first).size();
    QVERIFY2(pictureBytes > 700 * 1024, qPrintable(QString::number(pictureBytes)));
    {
        auto db = test::openKeyed(m_builderDb);
        const int category = test::addCategory(*db, m_garden, QStringLiteral("Large"));
        for (int i = 0; i < kItems; ++i) {
            const QString path = QDir(m_files).filePath(QStringLiteral("big%1.jpg").arg(i));
            // Picture 0 is the saved original; the other 47 are copies of it, so all 48 have the
            // same size.
            QVERIFY(i == 0 || QFile::copy(first, path));
            QVERIFY(addItemWithFiles(*db, category, QStringLiteral("Big %1").arg(i), 0, path));
        }
    }
    // Against the memory in use now, not the peak so far: an earlier peak
    // must not hide the growth.
    const long before = residentKilobytesNow();
    QVERIFY(before > 0);
    RecordingProgress progress;
    auto made = build::MakeWorkingDatabase(request(), progress);
    QVERIFY2(made, qPrintable(made.error().description));
    const long grownKilobytes = peakResidentKilobytes() - before;
    // Every item's Image is exactly the file's size, so each JPEG was stored as its own bytes.
    QCOMPARE(copyValue(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE length(Image) = ?"), {pictureBytes}).toInt(),
             kItems);
    // Growth must stay under a third of all pictures together: 48 pictures of 800 KB are 38,400
    // KB, so the peak may grow by less than 12,800 KB.
    QVERIFY2(grownKilobytes * 1024 < kItems * pictureBytes / 3,
             qPrintable(QStringLiteral("peak grew by %1 KB").arg(grownKilobytes)));
}

// A main without a GUI application, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestWorkingDatabase)
#include "tst_workingdatabase.moc"
