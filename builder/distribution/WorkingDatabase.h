#pragma once

// The working database of a distributable build: a copy of the builder's
// catalogue database, in the build's private working folder, that holds one
// catalogue and nothing of the others, with its pictures and media stored in
// its rows, its category passwords blanked, compacted and protected with the
// key. The builder's own database is only read (never opened for writing),
// so a failure at any step leaves it as it was; the error names the step.
//
// The steps are window-free and run one after the other on a worker thread
// (platform/tasks): a runner may report progress and stop between any two of
// them; the picture passes also stop between two rows, and the copy, the
// key, the removal of the other catalogues and the compaction at their
// cancel points (platform/StopCheck.h), so a stop is heard within a moment. Pictures and media
// are read one file at a time, so memory does not grow with the catalogue.

#include "platform/Result.h"
#include "platform/StopCheck.h"

#include <QString>

#include <memory>
#include <vector>

namespace kv::db {
class Database;
}

namespace kv::tasks {
class TaskContext;
}

namespace kv::build {

// The working copy's name in the working folder, and the compacted copy made
// beside it and renamed over it.
inline constexpr char kWorkingDatabaseName[] = "main.mdb";
inline constexpr char kCompactedDatabaseName[] = "buildcompact.mdb";

// What a step reports while it runs, and how it learns that it should stop.
class StepProgress
{
public:
    virtual ~StepProgress() = default;
    virtual void setLabel(const QString &) {}
    virtual void setMaximum(int) {}
    virtual void setValue(int) {}
    virtual bool isCancelled() const { return false; }
};

// The progress of a task on the task runner.
class TaskStepProgress final : public StepProgress
{
public:
    explicit TaskStepProgress(tasks::TaskContext &context) : m_context(context) {}
    void setLabel(const QString &label) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    bool isCancelled() const override;

private:
    tasks::TaskContext &m_context;
};

enum class WorkingStep {
    Copy,             // the builder's database copied into the working folder
    Open,             // the copy opened, and given the key when it had none
    Reduce,           // every row of the other catalogues removed, in one transaction
    BlankPasswords,   // category passwords blanked
    CatalogPictures,  // the catalogue's banner and logo stored
    CategoryPictures, // the categories' logos stored
    ItemFiles,        // the items' pictures, audio and video stored
    Compact,          // compacted with the key into a copy that replaces the working copy
    Close             // the working copy closed, whole on the disk
};

// The steps in the order they run.
const std::vector<WorkingStep> &workingSteps();
// What failed, as the first line of a failed step's error: "The build's
// working database could not be compacted."
QString workingStepFailureText(WorkingStep step);

// A picture or media file that was named by a row and exists, but could not
// be read (or holds no picture): its row keeps the path, without a marker.
struct SkippedFile {
    QString table;  // "CatalogMaster", "CategoryMaster" or "ItemMaster"
    qint64 code = 0;
    QString field;  // the path field, as "imagefile"
    QString path;
    QString reason; // the read error, in words for the user
};

struct WorkingDatabaseRequest {
    QString builderDatabase; // the builder's database file (gDBPath), closed by the caller
    QString workFolder;      // the build's private working folder; must exist
    int catalogCode = 0;     // the catalogue to keep
};

// One working database made step by step. The working copy is open from the
// Open step until Close or the object's end.
class WorkingDatabase
{
public:
    explicit WorkingDatabase(WorkingDatabaseRequest request);
    ~WorkingDatabase();
    WorkingDatabase(const WorkingDatabase &) = delete;
    WorkingDatabase &operator=(const WorkingDatabase &) = delete;

    // Runs one step; the steps must run in the order of workingSteps(). The
    // error's description is workingStepFailureText(step), a line break and
    // the cause. A step that `progress` stops fails with ErrStopped.
    Result<void> run(WorkingStep step, StepProgress &progress);

    // The working copy's path: the work folder's "main.mdb".
    QString path() const;
    // Closes and deletes the working copy and its compacted copy, so that
    // nothing goes on with half of one.
    void discard();
    const std::vector<SkippedFile> &skipped() const { return m_skipped; }

private:
    Result<void> copy();
    Result<void> open();
    Result<void> reduce();
    Result<void> blankPasswords();
    // A path field and the long-binary field its picture goes into.
    struct PictureField {
        QString path;
        QString data;
    };
    Result<void> storeTablePictures(const QString &table, const std::vector<PictureField> &fields,
                                    const QString &label, StepProgress &progress);
    Result<void> storeCatalogPictures(StepProgress &progress);
    Result<void> storeCategoryPictures(StepProgress &progress);
    Result<void> storeItemFiles(StepProgress &progress);
    Result<void> compact();
    Result<void> close();
    Result<bool> storePicture(const QString &table, qint64 code, const QString &pathField, const QString &path,
                              const QString &dataField, const QString &alsoSet);
    Result<bool> storeMedia(qint64 code, const QString &pathField, const QString &path, const QString &dataField,
                            const QString &marker);
    Result<void> engineError() const;

    WorkingDatabaseRequest m_request;
    StopCheck m_stop; // the running step's
    std::unique_ptr<db::Database> m_db;
    std::vector<SkippedFile> m_skipped;
};

struct WorkingDatabaseOutcome {
    QString path;
    std::vector<SkippedFile> skipped;
};

// Every step in order, stopping at the first failure or when the progress
// asks to stop between two steps; a failed or stopped run leaves no working
// copy behind. `failedAt`, when given, is set to the step that failed or was
// cancelled.
Result<WorkingDatabaseOutcome> MakeWorkingDatabase(const WorkingDatabaseRequest &request, StepProgress &progress,
                                                   WorkingStep *failedAt = nullptr);

// The report of the skipped files for the user, one line each; empty when none.
QString skippedFilesText(const std::vector<SkippedFile> &skipped);

} // namespace kv::build
