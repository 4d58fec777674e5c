#include "builder/distribution/WorkingDatabase.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/Schema.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseKey.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/tasks/TaskRunner.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>

namespace kv::build {

namespace {

QString name(const char *fileName)
{
    return QString::fromLatin1(fileName);
}

Error failed(WorkingStep step, const Error &cause)
{
    return Error{cause.number, workingStepFailureText(step) + QLatin1Char('\n') + cause.description};
}

Error cancelled()
{
    return stoppedError(QStringLiteral("The build was cancelled."));
}

// A path field names a file when it is not empty and a directory search
// would find it: a file (or a link to one) that is not hidden.
bool namesExistingFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

// The picture of a file as the row stores it: a JPEG file's own bytes (its
// quality and its orientation tag stay; decoding and encoding it again would
// only lose detail and time), any other picture encoded as JPEG at the
// quality that stands for the factors 5 and 10.
Result<QByteArray> storedPictureBytes(const QString &path)
{
    auto bytes = platform::readWholeFile(path);
    if (!bytes)
        return bytes.error();
    {
        QBuffer buffer(&bytes.value());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        if (reader.canRead() && reader.format() == "jpeg" && reader.size().isValid())
            return std::move(bytes).value();
    }
    auto picture = imaging::decodePicture(bytes.value(), path);
    if (!picture)
        return picture.error();
    return imaging::encodePicture(picture.value(), imaging::PictureType::Jpeg,
                                  {imaging::PictureType::Jpeg, 5, 10});
}

} // namespace

void TaskStepProgress::setLabel(const QString &label)
{
    m_context.setLabel(label);
}

void TaskStepProgress::setMaximum(int maximum)
{
    m_context.setMaximum(maximum);
}

void TaskStepProgress::setValue(int value)
{
    m_context.setValue(value);
}

bool TaskStepProgress::isCancelled() const
{
    return m_context.isCancelled();
}

const std::vector<WorkingStep> &workingSteps()
{
    static const std::vector<WorkingStep> steps = {
        // Compacted before the pictures go in: what the other catalogues
        // leave free is reclaimed while the copy is small, and the pictures
        // are written once, into a file that then has nothing to reclaim.
        WorkingStep::Copy,          WorkingStep::Open,            WorkingStep::Reduce,
        WorkingStep::BlankPasswords, WorkingStep::Compact,        WorkingStep::CatalogPictures,
        WorkingStep::CategoryPictures, WorkingStep::ItemFiles,    WorkingStep::Close};
    return steps;
}

QString workingStepFailureText(WorkingStep step)
{
    switch (step) {
    case WorkingStep::Copy:
        return QStringLiteral("The catalogue database could not be copied for the build.");
    case WorkingStep::Open:
        return QStringLiteral("The build's working database could not be opened.");
    case WorkingStep::Reduce:
        return QStringLiteral("The other catalogues could not be removed from the build's working database.");
    case WorkingStep::BlankPasswords:
        return QStringLiteral("The category passwords could not be removed from the build's working database.");
    case WorkingStep::CatalogPictures:
        return QStringLiteral("The catalogue's logo and banner could not be stored in the build's working database.");
    case WorkingStep::CategoryPictures:
        return QStringLiteral("The category logos could not be stored in the build's working database.");
    case WorkingStep::ItemFiles:
        return QStringLiteral("The item pictures and media could not be stored in the build's working database.");
    case WorkingStep::Compact:
        return QStringLiteral("The build's working database could not be compacted.");
    case WorkingStep::Close:
        return QStringLiteral("The build's working database could not be closed.");
    }
    return {};
}

WorkingDatabase::WorkingDatabase(WorkingDatabaseRequest request) : m_request(std::move(request)) {}

WorkingDatabase::~WorkingDatabase() = default;

QString WorkingDatabase::path() const
{
    return QDir(m_request.workFolder).filePath(name(kWorkingDatabaseName));
}

void WorkingDatabase::discard()
{
    m_db.reset();
    const QString copy = path();
    for (const QString &file : {copy, QString(copy + QStringLiteral("-journal")),
                                QDir(m_request.workFolder).filePath(name(kCompactedDatabaseName))})
        static_cast<void>(DeleteFileIfExists(file));
}

Result<void> WorkingDatabase::run(WorkingStep step, StepProgress &progress)
{
    // The step's long statements and copies stop with it; the check goes
    // with the step, since the progress may not outlive it.
    m_stop = [&progress] { return progress.isCancelled(); };
    if (m_db)
        m_db->setStopCheck(m_stop);
    const auto stepEnded = qScopeGuard([this] {
        m_stop = {};
        if (m_db)
            m_db->setStopCheck({});
    });
    Result<void> done;
    switch (step) {
    case WorkingStep::Copy:
        done = copy();
        break;
    case WorkingStep::Open:
        done = open();
        break;
    case WorkingStep::Reduce:
        done = reduce();
        break;
    case WorkingStep::BlankPasswords:
        done = blankPasswords();
        break;
    case WorkingStep::CatalogPictures:
        done = storeCatalogPictures(progress);
        break;
    case WorkingStep::CategoryPictures:
        done = storeCategoryPictures(progress);
        break;
    case WorkingStep::ItemFiles:
        done = storeItemFiles(progress);
        break;
    case WorkingStep::Compact:
        done = compact();
        break;
    case WorkingStep::Close:
        done = close();
        break;
    }
    // A step stopped wherever it heard the stop says so in the build's words.
    if (!done)
        return failed(step, done.error().number == ErrStopped ? cancelled() : done.error());
    return {};
}

Result<void> WorkingDatabase::engineError() const
{
    return m_db->lastError();
}

// A consistent copy of the builder's file read under the engine's read lock;
// the builder's file is opened read-only and never written.
Result<void> WorkingDatabase::copy()
{
    m_db.reset();
    m_skipped.clear();
    if (!FolderExists(m_request.workFolder))
        return Error{ErrFilePathNotFound, QStringLiteral("The folder %1 does not exist.")
                                              .arg(QDir::toNativeSeparators(m_request.workFolder))};
    const QString target = path();
    for (const QString &stale : {target, QString(target + QStringLiteral("-journal"))}) {
        if (auto removed = DeleteFileIfExists(stale); !removed)
            return removed.error();
    }
    auto source = db::Database::open(m_request.builderDatabase, db::OpenOptions{false, true, db::databaseKey()});
    if (!source)
        return source.error();
    source.value()->setStopCheck(m_stop);
    return source.value()->backupTo(target);
}

Result<void> WorkingDatabase::open()
{
    auto opened = OpenDatabaseWithPassword(path());
    if (!opened)
        return opened.error();
    m_db = std::move(opened).value();
    m_db->setStopCheck(m_stop);
    // A file from before the key gets it here, so the copy that ships is
    // protected whatever the builder's file is.
    if (!m_db->isKeyed() && !m_db->setPassword(db::databaseKey()))
        return engineError();
    // A copy that a crash spoils is made again by the next build: nothing is
    // gained by waiting for the disk after every row.
    if (!m_db->execute(QStringLiteral("PRAGMA synchronous = OFF")))
        return engineError();
    return {};
}

// The catalogue's own rows go with it by the relations; the rows that other
// catalogues' rows refer to, or that no row of this catalogue uses, go here
// too, so the copy gives away nothing of another catalogue.
Result<void> WorkingDatabase::reduce()
{
    const QVariantList code{m_request.catalogCode};
    struct Statement {
        const char *sql;
        bool withCode;
    };
    static const Statement statements[] = {
        {"DELETE FROM CatalogMaster WHERE Code <> ?", true},
        {"DELETE FROM CategoryMaster WHERE CatalogCode IS NOT ?", true},
        {"DELETE FROM ItemMaster WHERE CategoryCode IS NULL OR CategoryCode NOT IN (SELECT Code FROM CategoryMaster)",
         false},
        {"DELETE FROM OrderLabel WHERE CatalogCode IS NOT ?", true},
        {"DELETE FROM WebOrderLabel WHERE CatalogCode IS NOT ?", true},
        {"DELETE FROM PaymentChoices WHERE CatalogCode IS NOT ?", true},
        {"DELETE FROM ShipChoices WHERE CatalogCode IS NOT ?", true},
        {"DELETE FROM SetUsed WHERE ItemCode IS NULL OR ItemCode NOT IN (SELECT Code FROM ItemMaster)", false},
        {"DELETE FROM SetMaster WHERE SetCode NOT IN (SELECT SetCode FROM SetUsed WHERE SetCode IS NOT NULL)", false},
        {"DELETE FROM SetDetail WHERE SetCode IS NULL OR SetCode NOT IN (SELECT SetCode FROM SetMaster)", false},
        {"DELETE FROM SetUsed WHERE SetCode IS NULL OR SetCode NOT IN (SELECT SetCode FROM SetMaster)", false},
        {"DELETE FROM DiscountMaster WHERE DiscountCode NOT IN "
         "(SELECT Discount FROM ItemMaster WHERE Discount IS NOT NULL)",
         false},
    };
    db::Transaction transaction(*m_db);
    if (!transaction.isActive())
        return engineError();
    for (const Statement &statement : statements) {
        if (!m_db->execute(QString::fromLatin1(statement.sql), statement.withCode ? code : QVariantList{}))
            return engineError();
    }
    // Each table's counter still stands at the highest code the builder ever
    // gave, other catalogues' rows included: set it back to the highest kept
    // code (every counted column is the table's row id), so the copy tells
    // nothing of what was taken out.
    const std::optional<QVariant> counted =
        m_db->scalar(QStringLiteral("SELECT group_concat(name, char(9)) FROM sqlite_sequence"));
    if (!counted)
        return engineError();
    for (const QString &table : counted->toString().split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!m_db->execute(QStringLiteral("UPDATE sqlite_sequence SET seq = IFNULL((SELECT MAX(rowid) FROM \"")
                               + quoted + QStringLiteral("\"), 0) WHERE name = ?"),
                           {table}))
            return engineError();
    }
    if (!transaction.commit())
        return engineError();
    return {};
}

// The viewer never asks for a category password.
Result<void> WorkingDatabase::blankPasswords()
{
    if (!m_db->execute(QStringLiteral("UPDATE CategoryMaster SET Password = '', Protected = 0")))
        return engineError();
    return {};
}

// True when the picture was stored; false when its file could not be read,
// which is noted and leaves the row as it was. The marker is written in the
// same statement as the bytes, so no row carries one without them.
Result<bool> WorkingDatabase::storePicture(const QString &table, qint64 code, const QString &pathField,
                                           const QString &path, const QString &dataField, const QString &alsoSet)
{
    auto bytes = storedPictureBytes(path);
    if (!bytes) {
        m_skipped.push_back({table, code, pathField, path, bytes.error().description});
        return false;
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?%4 WHERE Code = ?")
                            .arg(table, dataField, pathField, alsoSet.isEmpty() ? QString() : QStringLiteral(", ") + alsoSet);
    if (!m_db->execute(sql, {bytes.value(), catalogue::kStoredPictureMarker, code}))
        return m_db->lastError();
    return true;
}

// Audio and video are stored as the file's bytes, unchanged.
Result<bool> WorkingDatabase::storeMedia(qint64 code, const QString &pathField, const QString &path,
                                         const QString &dataField, const QString &marker)
{
    auto bytes = platform::readWholeFile(path);
    if (!bytes) {
        m_skipped.push_back({QStringLiteral("ItemMaster"), code, pathField, path, bytes.error().description});
        return false;
    }
    const QString sql = QStringLiteral("UPDATE ItemMaster SET %1 = ?, %2 = ? WHERE Code = ?").arg(dataField, pathField);
    if (!m_db->execute(sql, {bytes.value(), marker, code}))
        return m_db->lastError();
    return true;
}

namespace {

// The rows of a pass, without their long-binary fields.
struct PassRows {
    std::unique_ptr<db::Recordset> rows;
    int count = 0;
};

Result<PassRows> openPass(db::Database &database, const QString &sql, const QString &label, StepProgress &progress)
{
    progress.setLabel(label);
    progress.setValue(0);
    auto rows = database.openRecordset(sql, {}, db::RecordsetType::Snapshot);
    if (!rows)
        return database.lastError();
    const int count = rows->recordCount();
    // A table without rows leaves the maximum the previous pass set.
    if (count > 0)
        progress.setMaximum(count);
    return PassRows{std::move(rows), count};
}

} // namespace

// The catalogue and category passes: every picture field of every row of
// `table` that names an existing file, in one transaction.
Result<void> WorkingDatabase::storeTablePictures(const QString &table, const std::vector<PictureField> &fields,
                                                 const QString &label, StepProgress &progress)
{
    QStringList columns{QStringLiteral("Code")};
    for (const PictureField &field : fields)
        columns << field.path;
    auto pass = openPass(*m_db,
                         QStringLiteral("SELECT %1 FROM %2 ORDER BY Code").arg(columns.join(QStringLiteral(", ")), table),
                         label, progress);
    if (!pass)
        return pass.error();
    db::Transaction transaction(*m_db);
    if (!transaction.isActive())
        return engineError();
    db::Recordset &rows = *pass->rows;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        if (progress.isCancelled())
            return cancelled();
        const qint64 code = rows.value(QStringLiteral("Code")).toLongLong();
        for (const PictureField &field : fields) {
            const QString picture = rows.text(field.path);
            if (!namesExistingFile(picture))
                continue;
            if (auto stored = storePicture(table, code, field.path, picture, field.data, {}); !stored)
                return stored.error();
        }
    }
    if (!transaction.commit())
        return engineError();
    return {};
}

Result<void> WorkingDatabase::storeCatalogPictures(StepProgress &progress)
{
    return storeTablePictures(QStringLiteral("CatalogMaster"),
                              {{QStringLiteral("bannerimage"), QStringLiteral("Banner")},
                               {QStringLiteral("LogoImage"), QStringLiteral("Logo")}},
                              QStringLiteral("Compacting Catalogue Logo & Banner Images"), progress);
}

Result<void> WorkingDatabase::storeCategoryPictures(StepProgress &progress)
{
    return storeTablePictures(QStringLiteral("CategoryMaster"), {{QStringLiteral("LogoImage"), QStringLiteral("Logo")}},
                              QStringLiteral("Compacting Category Logo Images"), progress);
}

Result<void> WorkingDatabase::storeItemFiles(StepProgress &progress)
{
    auto pass = openPass(
        *m_db,
        QStringLiteral("SELECT Code, imgoption, imagefile, mmaudiofilename, mmvideofilename FROM ItemMaster ORDER BY Code"),
        QStringLiteral("Compacting Item Images"), progress);
    if (!pass)
        return pass.error();
    db::Transaction transaction(*m_db);
    if (!transaction.isActive())
        return engineError();
    db::Recordset &rows = *pass->rows;
    int value = 0;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        if (progress.isCancelled())
            return cancelled();
        const qint64 code = rows.value(QStringLiteral("Code")).toLongLong();
        // A Null option is not 0: only a picture kept as a file is stored.
        const QVariant option = rows.value(QStringLiteral("imgoption"));
        const QString picture = rows.text(QStringLiteral("imagefile"));
        if (!option.isNull() && option.toInt() == 0 && namesExistingFile(picture)) {
            if (auto stored = storePicture(QStringLiteral("ItemMaster"), code, QStringLiteral("imagefile"), picture,
                                           QStringLiteral("Image"), QStringLiteral("imgoption = 1"));
                !stored)
                return stored.error();
        }
        const QString audio = rows.text(QStringLiteral("mmaudiofilename"));
        if (namesExistingFile(audio)) {
            if (auto stored = storeMedia(code, QStringLiteral("mmaudiofilename"), audio, QStringLiteral("Audio"),
                                         catalogue::kStoredAudioMarker);
                !stored)
                return stored.error();
        }
        const QString video = rows.text(QStringLiteral("mmvideofilename"));
        if (namesExistingFile(video)) {
            if (auto stored = storeMedia(code, QStringLiteral("mmvideofilename"), video, QStringLiteral("Video"),
                                         catalogue::kStoredVideoMarker);
                !stored)
                return stored.error();
        }
        if (pass->count >= value + 1)
            progress.setValue(++value);
    }
    if (!transaction.commit())
        return engineError();
    return {};
}

// Compacted with the key into "buildcompact.mdb" beside the copy, which then
// takes the copy's place in one rename; the working folder goes with the
// run, so the rename is not flushed on its own (the copy is, with the
// staged build folder it is laid out in).
Result<void> WorkingDatabase::compact()
{
    m_db.reset();
    const QString work = QDir(m_request.workFolder).filePath(name(kCompactedDatabaseName));
    if (auto removed = DeleteFileIfExists(work); !removed)
        return removed.error();
    if (auto compacted = db::Database::compact(path(), work, db::databaseKey(), m_stop); !compacted) {
        static_cast<void>(DeleteFileIfExists(work));
        return compacted;
    }
    if (auto replaced = platform::replaceFileUnsynced(work, path()); !replaced) {
        static_cast<void>(DeleteFileIfExists(work));
        return replaced;
    }
    // The picture passes go on in the compacted copy.
    return open();
}

Result<void> WorkingDatabase::close()
{
    // Closing the connection ends its last transaction on the disk; the file
    // is then whole for the layouts and the cabinet maker to take.
    m_db.reset();
    return {};
}

Result<WorkingDatabaseOutcome> MakeWorkingDatabase(const WorkingDatabaseRequest &request, StepProgress &progress,
                                                   WorkingStep *failedAt)
{
    WorkingDatabase working(request);
    for (WorkingStep step : workingSteps()) {
        if (failedAt)
            *failedAt = step;
        Result<void> done = progress.isCancelled() ? Result<void>(failed(step, cancelled())) : working.run(step, progress);
        if (!done) {
            working.discard();
            return done.error();
        }
    }
    return WorkingDatabaseOutcome{working.path(), working.skipped()};
}

QString skippedFilesText(const std::vector<SkippedFile> &skipped)
{
    QStringList lines;
    for (const SkippedFile &file : skipped)
        lines << QStringLiteral("%1 was not stored: %2").arg(QDir::toNativeSeparators(file.path), file.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace kv::build
