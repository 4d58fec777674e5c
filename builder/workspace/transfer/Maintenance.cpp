#include "builder/workspace/transfer/Maintenance.h"

#include "platform/AppPaths.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/OpenCatalogue.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/OpenDatabase.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "catalogue-db/FileHelpers.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseKey.h"
#include "platform/tasks/TaskRunner.h"
#include "platform/ui/UserInterface.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <unistd.h>
#include <functional>
#include <optional>
#include <thread>
#include <variant>

namespace kv::transfer {

namespace {

using namespace std::chrono_literals;

QString name(const char *fileName)
{
    return QString::fromLatin1(fileName);
}

bool samePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The backup's work file beside the backup: a name of its own for every
// backup, hidden, and of a form nothing else uses, so that a crash's leftover
// can be recognised.
QString backupWorkFilePath(const QString &folder)
{
    return QDir(folder).filePath(QLatin1Char('.') + name(kBackupFileName) + QLatin1Char('.')
                                 + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp"));
}

bool isBackupWorkFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\.mainback\.mdb\.[0-9a-f]{32}\.tmp(-journal)?$)"));
    return pattern.match(fileName).hasMatch();
}

// Runs work that cannot be cancelled on a worker thread while the window goes
// on handling events behind a progress indication: busy, or the percentage
// the work reports. The work's error, or one for a work that threw.
Result<void> runWithProgress(const QString &label, const std::function<Result<void>(tasks::TaskContext &)> &work,
                             bool showsPercent = false)
{
    auto progress = ui::current().startProgress(label, showsPercent ? 100 : 0, false);
    const auto result = tasks::runAndWait<std::monostate>(
        [&work](tasks::TaskContext &context) -> Result<std::monostate> {
            if (auto done = work(context); !done)
                return done.error();
            return std::monostate{};
        },
        progress.get());
    if (!result.outcome)
        return result.outcome.error();
    return {};
}

// Reports a copy's progress as the percentage done.
platform::CopyProgress reportInto(tasks::TaskContext &context)
{
    context.setMaximum(100);
    return [&context](qint64 done, qint64 total) { context.setValue(total > 0 ? int(done * 100 / total) : 100); };
}

// Puts the database file `from` in the place of `to` in one step, both in
// one folder (every work file is made beside the file it replaces). No
// journal left beside the old file by a crash may be played back into the
// new one. The removals and the rename go through the folder's calls, so
// that a fault at any of them is seen as the system would give it.
Result<void> replaceDatabaseFile(const QString &from, const QString &to,
                                 platform::Permissions permissions = platform::Permissions::KeepTarget)
{
    const platform::Folder folder(QFileInfo(to).absolutePath());
    if (!folder.isOpen())
        return folder.error(FileAccess::Write);
    if (!samePath(QFileInfo(from).absolutePath(), folder.path()))
        return Error{ErrFileAccess, QStringLiteral("%1 is not beside %2.").arg(native(from), native(to))};
    const QByteArray toName = QFile::encodeName(QFileInfo(to).fileName());
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QByteArray stale = toName + suffix;
        if (folder.kindOf(stale.constData()) == 0)
            continue;
        if (const platform::Done removed = folder.remove(stale.constData()); !removed)
            return removed.error(folder.pathOf(stale.constData()));
    }
    if (permissions == platform::Permissions::KeepTarget && QFileInfo::exists(to))
        QFile::setPermissions(from, QFileInfo(to).permissions());
    const QByteArray fromName = QFile::encodeName(QFileInfo(from).fileName());
    if (const platform::Done renamed = folder.rename(fromName.constData(), folder, toName.constData()); !renamed)
        return renamed.error(to);
    // A failed flush leaves the rename done, only not yet certain on disk:
    // nothing to undo or report.
    static_cast<void>(folder.flush());
    return {};
}

// Keeps the database a restore is about to replace under a dated name beside
// it ("main-rescue-20240131-154501.mdb"), with a journal a crash left for it,
// so it can still be rolled back. The caller holds the file exclusively.
// Returns the rescue copy's path.
Result<QString> keepRescueCopy(const QString &live)
{
    const QFileInfo info(live);
    const platform::Folder folder(info.absolutePath());
    if (!folder.isOpen())
        return folder.error(FileAccess::Write);
    const QByteArray liveName = QFile::encodeName(info.fileName());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0; n < 100; ++n) {
        const QString fileName = QStringLiteral("%1-rescue-%2%3.%4")
                                     .arg(info.completeBaseName(), stamp,
                                          n == 0 ? QString() : QStringLiteral("-%1").arg(n), info.suffix());
        const QString rescue = folder.pathOf(fileName);
        if (platform::entryExists(rescue))
            continue;
        const QByteArray rescueName = QFile::encodeName(fileName);
        // A second name for the same file: nothing is copied, nothing can be
        // half written. A file system without hard links gets a copy.
        if (const platform::Done linked = folder.link(liveName.constData(), folder, rescueName.constData()); !linked) {
            if (linked.cause() == EEXIST)
                continue;
            if (auto copied = platform::copyFileAtomically(live, rescue); !copied)
                return copied.error();
            QFile::setPermissions(rescue, info.permissions());
        }
        const QByteArray journal = liveName + "-journal";
        if (folder.kindOf(journal.constData()) != 0) {
            if (const platform::Done moved =
                    folder.rename(journal.constData(), folder, QByteArray(rescueName + "-journal").constData());
                !moved) {
                const Error error = moved.error(folder.pathOf(journal.constData()));
                static_cast<void>(folder.remove(rescueName.constData()));
                return error;
            }
        }
        static_cast<void>(platform::syncFolderOf(rescue));
        return rescue;
    }
    return Error{ErrFileAccess, QStringLiteral("No free name for a rescue copy of %1.").arg(native(live))};
}

// Undoes keepRescueCopy when the replacement did not happen: the live file
// is still there under its own name.
void dropRescueCopy(const QString &rescue, const QString &live)
{
    // Both in one folder: the rescue copy was made beside the live file.
    const platform::Folder folder(QFileInfo(rescue).absolutePath());
    const QByteArray rescueName = QFile::encodeName(QFileInfo(rescue).fileName());
    const QByteArray journal = rescueName + "-journal";
    if (folder.kindOf(journal.constData()) != 0)
        static_cast<void>(folder.rename(journal.constData(), folder,
                                        QByteArray(QFile::encodeName(QFileInfo(live).fileName()) + "-journal").constData()));
    static_cast<void>(folder.remove(rescueName.constData()));
}

// A consistent copy of the database at `source` in the new file `work`,
// checked as a catalogue database. Runs on a worker thread.
Result<void> snapshotDatabase(const QString &source, const QString &work, tasks::TaskContext &context)
{
    // The key opens a keyed file; a plaintext file opens without it.
    auto database = db::Database::open(source, db::OpenOptions{false, false, db::databaseKey()});
    if (!database)
        return database.error();
    database.value()->setStopCheck(context.stopCheck());
    if (auto copied = database.value()->backupTo(work, reportInto(context)); !copied)
        return copied;
    database.value().reset();
    return isCatalogueDatabase(work, context.stopCheck());
}

void reportError(const QString &description)
{
    ui::current().message(QStringLiteral("Error:") + description, ui::Icon::None);
}

} // namespace

WorkFolderHold::WorkFolderHold(const QString &folder) : m_folder(folder)
{
    if (!m_folder.isOpen())
        return;
    // The start-up clean-up holds the folder only for a moment. Where the
    // file system cannot lock folders the work goes on unguarded.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const platform::Done locked = m_folder.lock(platform::LockKind::Shared);
        if (locked)
            return;
        if (locked.cause() != EWOULDBLOCK)
            break;
        std::this_thread::sleep_for(20ms);
    }
    m_folder = platform::Folder();
}

namespace {

enum class WorkFiles { All, BackupOnly };

// Removes the work files of `kind` in `folder` unless a WorkFolderHold holds
// it: another builder compacting, backing up or restoring there, whose work
// files are in use.
bool removeWorkFilesUnlessHeld(const QString &folder, WorkFiles kind)
{
    const platform::Folder held(folder);
    if (!held.isOpen() || !held.lock(platform::LockKind::Exclusive))
        return false;
    const QDir dir(folder);
    if (kind == WorkFiles::All) {
        for (const char *fileName : {kCompactFileName, kRestoreWorkFileName}) {
            static_cast<void>(DeleteFileIfExists(dir.filePath(name(fileName))));
            static_cast<void>(DeleteFileIfExists(dir.filePath(name(fileName) + QStringLiteral("-journal"))));
        }
    }
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (isBackupWorkFileName(entry))
            static_cast<void>(DeleteFileIfExists(dir.filePath(entry)));
    }
    return true;
}

} // namespace

bool RemoveStaleWorkFiles(const QString &folder)
{
    return removeWorkFilesUnlessHeld(folder, WorkFiles::All);
}

Result<void> isCatalogueDatabase(const QString &path, const StopCheck &stop)
{
    auto opened = OpenDatabaseWithPassword(path);
    if (!opened)
        return opened.error();
    const std::unique_ptr<db::Database> database = std::move(opened).value();
    database->setStopCheck(stop);
    if (auto sound = database->checkIntegrity(); !sound)
        return sound.error();
    for (const char *table : {"CatalogMaster", "CategoryMaster", "ItemMaster", "CompanyDefault", "LabelMaster"}) {
        if (!database->tableExists(QString::fromLatin1(table)))
            return Error{Error::kUnnumbered, QStringLiteral("The table %1 is missing.").arg(QString::fromLatin1(table))};
    }
    return {};
}

namespace {

std::function<void(const QString &)> &compactedCopyMadeHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Makes the compacted copy of `live` in `work`, checked, and puts it in place
// unless another program changed `live` meanwhile.
Result<void> compactInto(const QString &live, const QString &work, bool *madeWork)
{
    if (samePath(live, work))
        return Error{Error::kUnnumbered,
                     QStringLiteral("The open database is itself named %1; open it under another name to compact it.")
                         .arg(name(kCompactFileName))};
    // A work file left by an earlier failure is ours to remove; the live
    // database was never touched by it.
    if (auto removed = DeleteFileIfExists(work); !removed)
        return removed.error();
    const platform::FileStamp before = platform::fileStamp(live);
    const auto compacted =
        runWithProgress(QStringLiteral("Compacting the database..."), [&](tasks::TaskContext &context) {
            if (auto made = db::Database::compact(live, work, db::databaseKey(), context.stopCheck()); !made)
                return made;
            return isCatalogueDatabase(work, context.stopCheck());
        });
    *madeWork = compacted.ok() || QFileInfo::exists(work);
    if (!compacted) {
        // The engine's export tells a full disk in its own words only.
        if (db::isEngineDiskFullError(compacted.error()))
            return fileError(work, ENOSPC, FileAccess::Write);
        return compacted;
    }
    if (const auto &hook = compactedCopyMadeHook())
        hook(live);
    // Compaction's own exclusive open has ended by now. Until the rename, the
    // live file is held again, and one that another program opened or wrote
    // meanwhile is not replaced: its changes would go with the old file. The
    // builders' hold keeps builders out; the engine's lock keeps out any
    // SQLite client, so that no commit is under way while the file goes.
    auto held = db::ExclusiveFileHold::take(live);
    if (!held)
        return held.error();
    auto locked = db::EngineExclusiveLock::take(live);
    if (!locked)
        return locked.error();
    if (platform::fileStamp(live) != before)
        return Error{Error::kUnnumbered,
                     QStringLiteral("%1 was changed by another program while it was compacted; nothing was "
                                    "replaced. Compact it again.")
                         .arg(native(live))};
    return replaceDatabaseFile(work, live);
}

} // namespace

void setCompactedCopyMadeHook(std::function<void(const QString &live)> hook)
{
    compactedCopyMadeHook() = std::move(hook);
}

bool CompactMainDatabase(OpenCatalogue &s)
{
    ui::BusyCursor busy;
    CloseMainDatabase(s);

    // A link stays a link: the file it points to is replaced, in its own folder.
    const QString live = platform::resolvedFilePath(s.gDBPath);
    const QString work = QFileInfo(live).absoluteDir().filePath(name(kCompactFileName));
    WorkFolderHold hold(QFileInfo(work).absolutePath());
    bool madeWork = false;
    const auto compacted = compactInto(live, work, &madeWork);
    if (!compacted && madeWork)
        static_cast<void>(DeleteFileIfExists(work));

    const bool reopened = OpenMainDatabase(s, false);
    if (!compacted) {
        if (compacted.error().number != ErrStopped)
            reportError(compacted.error().description);
        return false;
    }
    if (reopened)
        ui::current().message(QStringLiteral("Database Compacted..."), ui::Icon::Information,
                              QStringLiteral("Compact & Repair Database"));
    return reopened;
}

QString backupFilePath(const QString &folder)
{
    return WithTrailingSlash(folder) + name(kBackupFileName);
}

bool BackupMainDatabase(OpenCatalogue &s, const QString &folder)
{
    auto &ui = ui::current();
    if (!FolderExists(folder)) {
        ui.message(QStringLiteral("Please Select Valid Path"), ui::Icon::Information);
        return false;
    }
    const QString target = backupFilePath(folder);
    if (QFileInfo::exists(target)
        && ui.ask(QStringLiteral("Backup File already exist...\n\nDo You Want to Overwrite"), ui::Buttons::YesNo,
                  ui::Icon::None)
               != ui::Answer::Yes)
        return false;
    // Whatever stands under the backup's name is replaced by a rename, never
    // opened; still, only a file is replaced.
    if (QFileInfo::exists(target) && !platform::isRegularFile(target)) {
        reportError(notRegularFileText(target));
        return true;
    }

    Result<void> done;
    {
        ui::BusyCursor busy;
        // A backup killed while writing here left its work file for good
        // unless the next one removes it: the start-up only cleans the data
        // folder.
        static_cast<void>(removeWorkFilesUnlessHeld(folder, WorkFiles::BackupOnly));
        WorkFolderHold hold(folder);
        CloseMainDatabase(s);
        // The copy is made and checked under a name of its own; an older
        // backup is replaced only by a complete, sound one.
        const QString work = backupWorkFilePath(folder);
        done = runWithProgress(
            QStringLiteral("Backing up the database..."),
            [&, source = s.gDBPath](tasks::TaskContext &context) { return snapshotDatabase(source, work, context); },
            true);
        // The copy's permissions are the database's own, not the old backup's.
        if (done)
            done = replaceDatabaseFile(work, target, platform::Permissions::KeepSource);
        if (!done)
            static_cast<void>(DeleteFileIfExists(work));
        OpenMainDatabase(s, false);
    }
    if (!done) {
        if (done.error().number != ErrStopped)
            reportError(done.error().description);
        return true;
    }
    ui.message(QStringLiteral("Backup Process Complete..."), ui::Icon::Information, QStringLiteral("Backup"));
    return true;
}

namespace {

// Asks for the backup file until one named "mainback.mdb" is chosen; empty
// when the user cancelled.
QString chooseBackupFile()
{
    auto &ui = ui::current();
    for (;;) {
        const QString chosen = ui.openFile(QStringLiteral("Please Select 'mainback.mdb'"), AppPaths::dataFolder(),
                                           name(kBackupFileName), QStringLiteral("MDB File|*.mdb"));
        if (chosen.isEmpty() || FileNameFromPath(chosen) == name(kBackupFileName))
            return chosen;
        ui.message(QStringLiteral("Plese Select 'mainback.mdb'"), ui::Icon::None);
    }
}

// Empty for a restore that was stopped: nothing is said.
QString errorText(const Error &error)
{
    return error.number == ErrStopped ? QString() : QStringLiteral("Error:") + error.description;
}

// One restore of the chosen backup over "main.mdb" in the data folder, in
// the steps it takes. The builder's database is closed throughout; every
// failure opens the previous one again and tells the user.
class Restore
{
public:
    Restore(OpenCatalogue &s, ExplorerLink &explorer, QString chosen)
        : m_s(s), m_explorer(explorer), m_chosen(std::move(chosen)), m_previous(s.gDBPath),
          m_name(AppPaths::dataPath(QStringLiteral("main.mdb"))), m_target(platform::resolvedFilePath(m_name)),
          m_work(QFileInfo(m_target).absoluteDir().filePath(name(kRestoreWorkFileName)))
    {
    }

    bool run()
    {
        bool upgraded = false;
        {
            ui::BusyCursor busy;
            WorkFolderHold hold(AppPaths::dataFolder());
            // "main.mdb" may be a link to a file elsewhere; the work is done there.
            std::optional<WorkFolderHold> targetFolderHold;
            if (!samePath(QFileInfo(m_target).absolutePath(), AppPaths::dataFolder()))
                targetFolderHold.emplace(QFileInfo(m_target).absolutePath());
            if (auto free = checkWorkFileIsFree(); !free)
                return giveUp(errorText(free.error()), ui::Icon::None);
            if (auto file = checkChosenIsFile(); !file)
                return refuse(file.error().description);
            if (auto held = holdLiveFile(); !held)
                return held.error().number == db::ErrLocked ? giveUp(liveFileInUseText(), ui::Icon::Critical)
                                                            : giveUp(errorText(held.error()), ui::Icon::None);
            if (auto copied = copyToWorkFile(); !copied)
                return giveUp(errorText(copied.error()), ui::Icon::None);
            if (auto sound = checkWorkFile(); !sound)
                return sound.error().number == ErrStopped ? giveUp({}, ui::Icon::None)
                                                          : refuse(sound.error().description);
            auto upgrade = upgradeWorkFile();
            if (!upgrade)
                return false;
            upgraded = upgrade.value();
            if (auto sound = checkWorkFile(); !sound)
                return giveUp(errorText(sound.error()), ui::Icon::None);
            if (auto placed = putInPlace(); !placed)
                return giveUp(errorText(placed.error()), ui::Icon::None);
            if (!reopen())
                return false;
        }
        reportDone(upgraded);
        return true;
    }

private:
    // The work file must be neither the open database nor the chosen backup.
    Result<void> checkWorkFileIsFree() const
    {
        if (samePath(m_work, m_previous) || samePath(m_work, m_chosen))
            return Error{ErrFileAccess, QStringLiteral("%1 is in use.").arg(native(m_work))};
        return {};
    }

    Result<void> checkChosenIsFile() const
    {
        if (QFileInfo::exists(m_chosen) && !platform::isRegularFile(m_chosen))
            return Error{ErrFileAccess, QStringLiteral("it is not a regular file")};
        return {};
    }

    // Held from before anything is copied until the new file is in place: a
    // builder that had "main.mdb" open would go on writing into the file the
    // restore takes away, and another SQLite client's commit could land half
    // in the rescue copy. Fails with db::ErrLocked while another program has
    // it open (a builder) or reads or writes it (any SQLite client).
    Result<void> holdLiveFile()
    {
        if (!QFileInfo::exists(m_target))
            return {};
        auto held = db::ExclusiveFileHold::take(m_target);
        if (!held)
            return held.error();
        m_targetHold = std::move(held).value();
        auto locked = db::EngineExclusiveLock::take(m_target);
        if (!locked) {
            releaseLiveFile();
            return locked.error();
        }
        m_engineLock = std::move(locked).value();
        return {};
    }

    // The engine's lock goes first: closing the hold's descriptor would drop
    // every lock this process has on the file, the engine's included.
    void releaseLiveFile()
    {
        m_engineLock.reset();
        m_targetHold.reset();
    }

    Result<void> copyToWorkFile() const
    {
        static_cast<void>(DeleteFileIfExists(m_work));
        static_cast<void>(DeleteFileIfExists(m_work + QStringLiteral("-journal")));
        return runWithProgress(
            QStringLiteral("Restoring the database..."),
            [&](tasks::TaskContext &context) {
                return platform::copyFileAtomically(m_chosen, m_work, reportInto(context), context.stopCheck());
            },
            true);
    }

    Result<void> checkWorkFile() const
    {
        return runWithProgress(QStringLiteral("Checking the database..."), [&](tasks::TaskContext &context) {
            return isCatalogueDatabase(m_work, context.stopCheck());
        });
    }

    // The copy is opened and upgraded where it stands; only a copy that went
    // through that takes the place of "main.mdb". The value says whether the
    // upgrade succeeded; an error when the copy did not open (the opening has
    // told the user).
    Result<bool> upgradeWorkFile()
    {
        m_s.gDBPath = m_work;
        if (!OpenMainDatabase(m_s, false))
            return Error{Error::kUnnumbered, QStringLiteral("%1 could not be opened.").arg(native(m_work))};
        const bool upgraded = UpgradeDatabase(m_s).ok();
        CloseMainDatabase(m_s);
        return upgraded;
    }

    // The database being replaced stays beside the new one as a rescue copy.
    Result<void> putInPlace()
    {
        QString rescue;
        if (m_targetHold) {
            auto kept = keepRescueCopy(m_target);
            if (!kept)
                return kept.error();
            rescue = kept.value();
        }
        if (auto replaced = replaceDatabaseFile(m_work, m_target); !replaced) {
            if (!rescue.isEmpty())
                dropRescueCopy(rescue, m_target);
            return replaced;
        }
        releaseLiveFile();
        return {};
    }

    bool reopen()
    {
        m_s.gDBPath = m_name;
        return OpenMainDatabase(m_s, false);
    }

    void reportDone(bool upgraded)
    {
        auto &ui = ui::current();
        ui.message(QStringLiteral("Restore Complete"), ui::Icon::Information);
        if (!upgraded)
            ui.message(QStringLiteral("You are using Previous version of database \n"
                                      "Update of database is not done successfully.\n"
                                      "You may encounter Runtime error...."),
                       ui::Icon::Information);
        RefreshExplorer(m_explorer, true, false);
        Tree1_Click(m_explorer);
    }

    QString liveFileInUseText() const
    {
        return QStringLiteral("The database %1 is open in another program.\n"
                              "Close it there, then restore again.\n"
                              "The working database has not been changed.")
            .arg(native(m_name));
    }

    bool giveUp(const QString &text, ui::Icon icon)
    {
        if (!samePath(m_work, m_previous))
            static_cast<void>(DeleteFileIfExists(m_work));
        releaseLiveFile();
        m_s.gDBPath = m_previous;
        OpenMainDatabase(m_s, false);
        if (!text.isEmpty())
            ui::current().message(text, icon);
        return false;
    }

    bool refuse(const QString &why)
    {
        return giveUp(QStringLiteral("The file %1 is not a catalogue database (%2).\n"
                                     "The working database has not been changed.")
                          .arg(native(m_chosen), why),
                      ui::Icon::Critical);
    }

    OpenCatalogue &m_s;
    ExplorerLink &m_explorer;
    const QString m_chosen;
    const QString m_previous;
    const QString m_name; // "main.mdb" in the data folder, maybe a link
    const QString m_target; // the file it names
    const QString m_work;
    std::unique_ptr<db::ExclusiveFileHold> m_targetHold;
    std::unique_ptr<db::EngineExclusiveLock> m_engineLock;
};

} // namespace

bool RestoreMainDatabase(OpenCatalogue &s, ExplorerLink &explorer)
{
    CloseMainDatabase(s);
    const QString chosen = chooseBackupFile();
    if (chosen.isEmpty()
        || ui::current().ask(QStringLiteral("Do you want to restore?"), ui::Buttons::YesNo, ui::Icon::None)
               != ui::Answer::Yes) {
        OpenMainDatabase(s, false);
        return false;
    }
    return Restore(s, explorer, chosen).run();
}

} // namespace kv::transfer
