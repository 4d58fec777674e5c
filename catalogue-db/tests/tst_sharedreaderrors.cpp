// Every read of the shared layer tells a failed read from a record that is
// not there: on a database another client holds locked, and on one whose
// pages turned to garbage while it was open, each read is an error, never a
// value, an empty list or "absent". The same reads on a sound database give
// what it holds, so a read that failed everywhere would not pass either.

#include "catalogue-db/CatalogueReads.h"
#include "catalogue-db/CategoryPassword.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/SlideShow.h"
#include "catalogue-db/Upgrade.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/testsupport/OtherSqliteClient.h"
#include "platform/testsupport/Results.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <functional>
#include <vector>

using namespace kv;
using namespace kv::catalogue;

namespace {

struct Codes {
    int catalogue = 0;
    int category = 0;
    int item = 0;
};

// A read and what it gives on the sound database: true when the answer is the
// one that database holds (a row found, a list of one, a protected category,
// nothing to upgrade).
using Read = std::function<Result<bool>(db::Database &, const Codes &, db::Recordset &categoryRow)>;

template <typename T, typename Check>
Result<bool> answer(const Result<T> &read, Check check)
{
    if (!read)
        return read.error();
    return bool(check(read.value()));
}

const auto found = [](const auto &row) { return row.has_value(); };
const auto one = [](const QList<ListEntry> &list) { return list.size() == 1; };
const auto yes = [](bool value) { return value; };
const auto no = [](bool value) { return !value; };

const std::vector<std::pair<const char *, Read>> &reads()
{
    static const std::vector<std::pair<const char *, Read>> list{
        {"ReadCompanyDefaults", [](db::Database &db, const Codes &, db::Recordset &) {
             return answer(ReadCompanyDefaults(db), found);
         }},
        {"ReadCatalogueCompany", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(ReadCatalogueCompany(db, c.catalogue, true), found);
         }},
        {"ReadDefaultCategorySettings", [](db::Database &db, const Codes &, db::Recordset &) {
             return answer(ReadDefaultCategorySettings(db), found);
         }},
        {"ReadCategorySettings", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(ReadCategorySettings(db, c.category), found);
         }},
        {"CategorySettingsOfRow", [](db::Database &, const Codes &, db::Recordset &row) {
             return answer(CategorySettingsOfRow(row), [](const CategorySettings &s) { return s.thumbsize == 2; });
         }},
        {"ReadCatalogueDetails", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(ReadCatalogueDetails(db, c.catalogue), found);
         }},
        {"ReadCategoryDetails", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(ReadCategoryDetails(db, c.category), found);
         }},
        {"ReadCatalogueWizardRecord", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(ReadCatalogueWizardRecord(db, c.catalogue), found);
         }},
        {"ReadCategoryWizardRecord", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(ReadCategoryWizardRecord(db, c.category), found);
         }},
        {"CatalogueList", [](db::Database &db, const Codes &, db::Recordset &) {
             return answer(CatalogueList(db), one);
         }},
        {"CategoryList", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(CategoryList(db, c.catalogue), one);
         }},
        {"CategoryIsProtected", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(CategoryIsProtected(db, c.category), yes);
         }},
        // The right password: on a database that cannot be read it must still
        // not let anyone in.
        {"CheckCategoryPassword", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(CheckCategoryPassword(db, c.category, QStringLiteral("pw")), yes);
         }},
        {"LoadSlide", [](db::Database &db, const Codes &c, db::Recordset &) {
             return answer(slideshow::LoadSlide(db, c.item), found);
         }},
        {"ReadColours", [](db::Database &db, const Codes &, db::Recordset &) {
             return answer(slideshow::ReadColours(db), [](const slideshow::Colours &colours) {
                 return colours.back == QColor(0x11, 0x22, 0x33);
             });
         }},
        {"NeedsItemNoRename", [](db::Database &db, const Codes &, db::Recordset &) {
             return answer(NeedsItemNoRename(db), no);
         }},
        {"NeedsOtherDiscount", [](db::Database &db, const Codes &, db::Recordset &) {
             return answer(NeedsOtherDiscount(db), no);
         }},
        {"NeedsItemListIndex", [](db::Database &db, const Codes &, db::Recordset &) {
             return answer(NeedsItemListIndex(db), no);
         }},
        {"DatabaseNeedsUpgrade", [](db::Database &db, const Codes &, db::Recordset &) {
             return answer(DatabaseNeedsUpgrade(db), no);
         }},
    };
    return list;
}

Read readNamed(const QString &name)
{
    for (const auto &[n, read] : reads()) {
        if (name == QLatin1String(n))
            return read;
    }
    return {};
}

// One row of everything the reads look for.
bool fill(db::Database &db, Codes *codes)
{
    codes->catalogue = test::addCatalog(db, QStringLiteral("Spring"));
    codes->category = test::addCategory(db, codes->catalogue, QStringLiteral("Shoes"));
    codes->item = test::addItem(db, codes->category, QStringLiteral("Boot"));
    return codes->catalogue && codes->category && codes->item
           && db.execute(QStringLiteral("INSERT INTO CompanyDefault (Name) VALUES ('Acme')"))
           && db.execute(QStringLiteral("UPDATE CategoryMaster SET Protected = -1, Password = ?, thumbsize = 2 "
                                        "WHERE Code = ?"),
                         {HashPassword(QStringLiteral("pw")), codes->category})
           && db.execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, Image = ? WHERE Code = ?"),
                         {test::jpegOf(QSize(40, 30), Qt::red), codes->item})
           && db.execute(QStringLiteral("UPDATE Colors SET SlideShow_Back = ? WHERE rowid = (SELECT min(rowid) FROM Colors)"),
                         {0x332211});
}

// Garbage over every byte after the file header, with the header's change
// counter moved on so that the open connection reads the pages again rather
// than trusting the ones it has cached: the file as a failing disk leaves it.
bool damage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() <= 100)
        return false;
    if (!file.seek(24))
        return false;
    const QByteArray counter = file.read(4);
    if (counter.size() != 4)
        return false;
    uchar next[4];
    qToBigEndian<quint32>(qFromBigEndian<quint32>(counter.constData()) + 1, next);
    return file.seek(24) && file.write(reinterpret_cast<const char *>(next), 4) == 4 && file.seek(100)
           && file.write(QByteArray(file.size() - 100, '\xa5')) == file.size() - 100;
}

} // namespace

class TestSharedReadErrors : public QObject
{
    Q_OBJECT

private slots:
    void readFailureIsAnError_data();
    void readFailureIsAnError();
};

void TestSharedReadErrors::readFailureIsAnError_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("database");
    for (const auto &entry : reads()) {
        for (const char *database : {"sound", "locked", "damaged"}) {
            QTest::addRow("%s, %s", entry.first, database)
                << QString::fromLatin1(entry.first) << QString::fromLatin1(database);
        }
    }
}

void TestSharedReadErrors::readFailureIsAnError()
{
    QFETCH(QString, read);
    QFETCH(QString, database);
    const Read run = readNamed(read);
    QVERIFY(run);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The damaged file is a plaintext one, so that its garbage reads as a
    // malformed file rather than as a wrong key.
    QString path;
    std::unique_ptr<db::Database> db;
    db::Error error;
    if (database == QLatin1String("damaged")) {
        path = QDir(dir.path()).filePath(QStringLiteral("main.mdb"));
        QVERIFY(test::succeeded(createTemplateDatabase(path, QByteArray()), &error));
        db = test::take(db::Database::open(path, db::OpenOptions{}), &error);
    } else {
        path = test::makeTemplate(dir.path());
        db = test::openKeyed(path);
    }
    QVERIFY2(db, qPrintable(error.description));
    Codes codes;
    QVERIFY2(fill(*db, &codes), qPrintable(db->lastError().description));
    // The row a recordset stands on is taken before the file goes bad.
    auto categoryRow = db->openRecordset(QStringLiteral("SELECT * FROM CategoryMaster WHERE Code = ?"),
                                         {codes.category}, db::RecordsetType::Snapshot);
    QVERIFY(categoryRow && !categoryRow->eof());

    std::unique_ptr<db::EngineExclusiveLock> lock;
    if (database == QLatin1String("locked")) {
        test::SetLockWait(*db, 0);
        lock = test::take(db::EngineExclusiveLock::take(path), &error);
        QVERIFY2(lock, qPrintable(error.description));
    } else if (database == QLatin1String("damaged")) {
        QVERIFY(damage(path));
    }

    const Result<bool> outcome = run(*db, codes, *categoryRow);
    if (database == QLatin1String("sound")) {
        QVERIFY2(outcome, qPrintable(outcome.error().description));
        QVERIFY(outcome.value());
        return;
    }
    QVERIFY2(!outcome, "the read gave an answer instead of its failure");
    QVERIFY(outcome.error().number != 0);
    QVERIFY(!outcome.error().description.isEmpty());
    if (database == QLatin1String("locked"))
        QCOMPARE(outcome.error().number, int(db::ErrLocked));
    else
        QVERIFY(outcome.error().number != int(db::ErrLocked));
}

QTEST_GUILESS_MAIN(TestSharedReadErrors)
#include "tst_sharedreaderrors.moc"
