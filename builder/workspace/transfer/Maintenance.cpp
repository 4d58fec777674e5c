#include "builder/workspace/transfer/Maintenance.h"

#include "platform/AppPaths.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/OpenDatabase.h"
#include "platform/FileErrors.h"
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
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

QString systemError(const QString &path, FileAccess access = FileAccess::Read)
{
    return fileErrorText(path, errno, access);
}

// What tells whether a file was written: its identity, size and last change.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified {};
    bool operator!=(const FileStamp &o) const
    {
        return device != o.device || inode != o.inode || size != o.size || modified.tv_sec != o.modified.tv_sec
               || modified.tv_nsec != o.modified.tv_nsec;
    }
};

FileStamp fileStamp(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// Looks without opening: opening a FIFO would wait for a writer, and a
// device never ends.
bool isRegularFile(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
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
// the work reports. False when the work failed; when it failed by throwing,
// *error says why (otherwise the work has set its own error).
bool runWithProgress(const QString &label, const std::function<bool(tasks::TaskContext &)> &work,
                     bool showsPercent = false, QString *error = nullptr)
{
    auto progress = ui::current().startProgress(label, showsPercent ? 100 : 0, false);
    const auto result = tasks::runAndWait<bool>(
        [&work](tasks::TaskContext &context) -> std::variant<bool, tasks::TaskError> { return work(context); },
        progress.get());
    if (result.status == tasks::TaskStatus::Succeeded)
        return *result.value;
    if (error)
        *error = result.error.description;
    return false;
}

// Reports a copy's progress as the percentage done.
std::function<void(qint64, qint64)> reportInto(tasks::TaskContext &context)
{
    context.setMaximum(100);
    return [&context](qint64 done, qint64 total) { context.setValue(total > 0 ? int(done * 100 / total) : 100); };
}

// Copies a whole file through QSaveFile, so the target is either the complete
// copy or what it was before. Only a regular file is read.
bool copyFile(const QString &source, const QString &target, QString *error,
              const std::function<void(qint64, qint64)> &progress)
{
    // Opened without waiting, then looked at: a FIFO or a device put in the
    // file's place after any earlier check is refused here, never read.
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = systemError(source);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("%1 is not a regular file.").arg(native(source));
        return false;
    }
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = fileErrorText(source, in, errno, FileAccess::Read);
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = fileErrorText(target, out, errno, FileAccess::Write);
        return false;
    }
    constexpr qint64 chunk = 1 << 20;
    const qint64 size = info.st_size;
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        if (in.error() != QFileDevice::NoError) {
            *error = fileErrorText(source, in, errno, FileAccess::Read);
            out.cancelWriting();
            return false;
        }
        if (out.write(bytes) != bytes.size()) {
            *error = fileErrorText(target, out, errno, FileAccess::Write);
            out.cancelWriting();
            return false;
        }
        copied += bytes.size();
        if (progress)
            progress(copied, size);
    }
    if (!out.commit()) {
        *error = fileErrorText(target, out, errno, FileAccess::Write);
        return false;
    }
    return true;
}

void syncFolderOf(const QString &path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Puts `from` in the place of `to` in one step: `to` is either the old file
// or the new one, never a mix.
bool replaceFile(const QString &from, const QString &to, QString *error, bool keepTargetPermissions = true)
{
    // The new file keeps the old one's permissions (unless its own were set
    // on purpose), and no journal left beside the old file by a crash may be
    // played back into the new one.
    if (keepTargetPermissions && QFileInfo::exists(to))
        QFile::setPermissions(from, QFileInfo(to).permissions());
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString stale = to + QString::fromLatin1(suffix);
        if (QFileInfo::exists(stale) && !QFile::remove(stale)) {
            *error = QStringLiteral("%1 could not be removed.").arg(native(stale));
            return false;
        }
    }
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = systemError(to, FileAccess::Write);
        return false;
    }
    // Make the rename itself durable.
    syncFolderOf(to);
    return true;
}

// Keeps the database a restore is about to replace under a dated name beside
// it ("main-rescue-20240131-154501.mdb"), with a journal a crash left for it,
// so it can still be rolled back. The caller holds the file exclusively.
// Returns the rescue copy's path, or the empty string on failure.
QString keepRescueCopy(const QString &live, QString *error)
{
    const QFileInfo info(live);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0; n < 100; ++n) {
        const QString fileName = QStringLiteral("%1-rescue-%2%3.%4")
                                     .arg(info.completeBaseName(), stamp,
                                          n == 0 ? QString() : QStringLiteral("-%1").arg(n), info.suffix());
        const QString rescue = info.absoluteDir().filePath(fileName);
        if (QFileInfo::exists(rescue) || QFileInfo(rescue).isSymLink())
            continue;
        // A second name for the same file: nothing is copied, nothing can be
        // half written. A file system without hard links gets a copy.
        if (::link(QFile::encodeName(live).constData(), QFile::encodeName(rescue).constData()) != 0) {
            if (errno == EEXIST)
                continue;
            if (!copyFile(live, rescue, error, {}))
                return {};
            QFile::setPermissions(rescue, info.permissions());
        }
        const QString journal = live + QStringLiteral("-journal");
        if (QFileInfo::exists(journal)
            && ::rename(QFile::encodeName(journal).constData(),
                        QFile::encodeName(rescue + QStringLiteral("-journal")).constData())
                   != 0) {
            *error = systemError(journal, FileAccess::Write);
            QFile::remove(rescue);
            return {};
        }
        syncFolderOf(rescue);
        return rescue;
    }
    *error = QStringLiteral("No free name for a rescue copy of %1.").arg(native(live));
    return {};
}

// Undoes keepRescueCopy when the replacement did not happen: the live file
// is still there under its own name.
void dropRescueCopy(const QString &rescue, const QString &live)
{
    const QString journal = rescue + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        ::rename(QFile::encodeName(journal).constData(), QFile::encodeName(live + QStringLiteral("-journal")).constData());
    QFile::remove(rescue);
}

// A consistent copy of the database at `source` in the new file `work`,
// checked as a catalogue database. Runs on a worker thread.
bool snapshotDatabase(const QString &source, const QString &work, QString *error, tasks::TaskContext &context)
{
    // The key opens a keyed file; a plaintext file opens without it.
    auto database = db::Database::open(source, db::OpenOptions{false, false, db::databaseKey()});
    if (!database) {
        *error = database.error().description;
        return false;
    }
    if (auto copied = database.value()->backupTo(work, reportInto(context)); !copied) {
        *error = copied.error().description;
        return false;
    }
    database.value().reset();
    return isCatalogueDatabase(work, error);
}

void reportError(const QString &description)
{
    ui::current().message(QStringLiteral("Error:") + description, ui::Icon::None);
}

} // namespace

WorkFolderHold::WorkFolderHold(const QString &folder)
{
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // The start-up clean-up holds the folder only for a moment. Where the
    // file system cannot lock folders the work goes on unguarded.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK)
            break;
        std::this_thread::sleep_for(20ms);
    }
    ::close(m_fd);
    m_fd = -1;
}

WorkFolderHold::~WorkFolderHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RemoveStaleWorkFiles(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Another builder compacting, backing up or restoring here holds the
    // folder: its work files are in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const QDir dir(folder);
    for (const char *fileName : {kCompactFileName, kRestoreWorkFileName}) {
        static_cast<void>(DeleteFileIfExists(dir.filePath(name(fileName))));
        static_cast<void>(DeleteFileIfExists(dir.filePath(name(fileName) + QStringLiteral("-journal"))));
    }
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (isBackupWorkFileName(entry))
            static_cast<void>(DeleteFileIfExists(dir.filePath(entry)));
    }
    ::close(fd);
    return true;
}

bool isCatalogueDatabase(const QString &path, QString *reason)
{
    QString local;
    QString &why = reason ? *reason : local;
    auto opened = OpenDatabaseWithPassword(path);
    if (!opened) {
        why = opened.error().description;
        return false;
    }
    const std::unique_ptr<db::Database> database = std::move(opened).value();
    if (auto sound = database->checkIntegrity(); !sound) {
        why = sound.error().description;
        return false;
    }
    for (const char *table : {"CatalogMaster", "CategoryMaster", "ItemMaster", "CompanyDefault", "LabelMaster"}) {
        if (!database->tableExists(QString::fromLatin1(table))) {
            why = QStringLiteral("The table %1 is missing.").arg(QString::fromLatin1(table));
            return false;
        }
    }
    return true;
}

bool CompactMainDatabase(BuilderState &s)
{
    ui::BusyCursor busy;
    CloseMainDatabase(s);

    const QString live = s.gDBPath;
    const QString work = QFileInfo(live).absoluteDir().filePath(name(kCompactFileName));
    WorkFolderHold hold(QFileInfo(work).absolutePath());
    QString error;
    bool ok = true;
    if (samePath(live, work)) {
        error = QStringLiteral("The open database is itself named %1; open it under another name to compact it.")
                    .arg(name(kCompactFileName));
        ok = false;
    }
    // A work file left by an earlier failure is ours to remove; the live
    // database was never touched by it.
    if (ok) {
        if (auto removed = DeleteFileIfExists(work); !removed) {
            error = removed.error().description;
            ok = false;
        }
    }
    bool madeWork = false;
    const FileStamp before = fileStamp(live);
    if (ok) {
        QString why;
        ok = runWithProgress(
            QStringLiteral("Compacting the database..."),
            [&](tasks::TaskContext &) {
                const auto compacted = db::Database::compact(live, work, db::databaseKey());
                if (!compacted)
                    why = compacted.error().description;
                return compacted && isCatalogueDatabase(work, &why);
            },
            false, &why);
        madeWork = ok || QFileInfo::exists(work);
        if (!ok)
            error = why;
    }
    // Compaction's own exclusive open has ended by now. Until the rename, the
    // live file is held again, and one that another program opened or wrote
    // meanwhile is not replaced: its changes would go with the old file.
    std::unique_ptr<db::ExclusiveFileHold> liveHold;
    if (ok) {
        auto held = db::ExclusiveFileHold::take(live);
        if (!held) {
            error = held.error().description;
            ok = false;
        } else {
            liveHold = std::move(held).value();
            if (fileStamp(live) != before) {
                error = QStringLiteral("%1 was changed by another program while it was compacted; nothing was "
                                       "replaced. Compact it again.")
                            .arg(native(live));
                ok = false;
            }
        }
    }
    if (ok)
        ok = replaceFile(work, live, &error);
    liveHold.reset();
    if (!ok && madeWork)
        static_cast<void>(DeleteFileIfExists(work));

    const bool reopened = OpenMainDatabase(s, false);
    if (!ok) {
        reportError(error);
        return false;
    }
    if (reopened)
        ui::current().message(QStringLiteral("Database Compacted..."), ui::Icon::Information,
                              QStringLiteral("Compact & Repair Database"));
    return reopened;
}

QString backupFilePath(const QString &folder)
{
    return AddBackslash(folder) + name(kBackupFileName);
}

bool BackupMainDatabase(BuilderState &s, const QString &folder)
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
    if (QFileInfo::exists(target) && !isRegularFile(target)) {
        reportError(QStringLiteral("%1 is not a regular file.").arg(native(target)));
        return true;
    }

    QString error;
    bool ok;
    {
        ui::BusyCursor busy;
        WorkFolderHold hold(folder);
        CloseMainDatabase(s);
        // The copy is made and checked under a name of its own; an older
        // backup is replaced only by a complete, sound one.
        const QString work = backupWorkFilePath(folder);
        ok = runWithProgress(
            QStringLiteral("Backing up the database..."),
            [&, source = s.gDBPath](tasks::TaskContext &context) { return snapshotDatabase(source, work, &error, context); },
            true, &error);
        // The copy's permissions are the database's own, not the old backup's.
        if (ok)
            ok = replaceFile(work, target, &error, false);
        if (!ok)
            static_cast<void>(DeleteFileIfExists(work));
        OpenMainDatabase(s, false);
    }
    if (!ok) {
        reportError(error);
        return true;
    }
    ui.message(QStringLiteral("Backup Process Complete..."), ui::Icon::Information, QStringLiteral("Backup"));
    return true;
}

bool RestoreMainDatabase(BuilderState &s)
{
    auto &ui = ui::current();
    CloseMainDatabase(s);

    QString chosen;
    for (;;) {
        chosen = ui.openFile(QStringLiteral("Please Select 'mainback.mdb'"), AppPaths::dataFolder(),
                             name(kBackupFileName), QStringLiteral("MDB File|*.mdb"));
        if (chosen.isEmpty()) {
            OpenMainDatabase(s, false);
            return false;
        }
        if (FileNameFromPath(chosen) == name(kBackupFileName))
            break;
        ui.message(QStringLiteral("Plese Select 'mainback.mdb'"), ui::Icon::None);
    }
    if (ui.ask(QStringLiteral("Do you want to restore?"), ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes) {
        OpenMainDatabase(s, false);
        return false;
    }

    const QString previous = s.gDBPath;
    const QString target = AppPaths::dataPath(QStringLiteral("main.mdb"));
    const QString work = AppPaths::dataPath(name(kRestoreWorkFileName));
    // Held from before anything is copied until the new file is in place:
    // a builder that had "main.mdb" open would go on writing into the file
    // the restore takes away.
    std::unique_ptr<db::ExclusiveFileHold> targetHold;
    const auto giveUp = [&](const QString &text, ui::Icon icon) {
        if (!samePath(work, previous))
            static_cast<void>(DeleteFileIfExists(work));
        targetHold.reset();
        s.gDBPath = previous;
        OpenMainDatabase(s, false);
        ui.message(text, icon);
        return false;
    };
    const auto refuse = [&](const QString &why) {
        return giveUp(QStringLiteral("The file %1 is not a catalogue database (%2).\n"
                                     "The working database has not been changed.")
                          .arg(native(chosen), why),
                      ui::Icon::Critical);
    };

    bool upgraded = false;
    {
        ui::BusyCursor busy;
        WorkFolderHold hold(AppPaths::dataFolder());
        QString error;
        if (samePath(work, previous) || samePath(work, chosen))
            return giveUp(QStringLiteral("Error:%1 is in use.").arg(native(work)), ui::Icon::None);
        if (QFileInfo::exists(chosen) && !isRegularFile(chosen))
            return refuse(QStringLiteral("it is not a regular file"));
        if (QFileInfo::exists(target)) {
            auto held = db::ExclusiveFileHold::take(target);
            const db::Error holdError = held.error();
            if (held)
                targetHold = std::move(held).value();
            if (!targetHold && holdError.number == db::ErrLocked)
                return giveUp(QStringLiteral("The database %1 is open in another program.\n"
                                             "Close it there, then restore again.\n"
                                             "The working database has not been changed.")
                                  .arg(native(target)),
                              ui::Icon::Critical);
            if (!targetHold)
                return giveUp(QStringLiteral("Error:") + holdError.description, ui::Icon::None);
        }
        static_cast<void>(DeleteFileIfExists(work));
        static_cast<void>(DeleteFileIfExists(work + QStringLiteral("-journal")));
        if (!runWithProgress(
                QStringLiteral("Restoring the database..."),
                [&](tasks::TaskContext &context) { return copyFile(chosen, work, &error, reportInto(context)); }, true,
                &error))
            return giveUp(QStringLiteral("Error:") + error, ui::Icon::None);
        if (!runWithProgress(
                QStringLiteral("Checking the database..."),
                [&](tasks::TaskContext &) { return isCatalogueDatabase(work, &error); }, false, &error))
            return refuse(error);

        // The copy is opened and upgraded where it stands; only a copy that
        // went through that takes the place of "main.mdb".
        s.gDBPath = work;
        if (!OpenMainDatabase(s, false))
            return false;
        upgraded = UpgradeDatabase(s).ok();
        CloseMainDatabase(s);
        if (!runWithProgress(
                QStringLiteral("Checking the database..."),
                [&](tasks::TaskContext &) { return isCatalogueDatabase(work, &error); }, false, &error))
            return giveUp(QStringLiteral("Error:") + error, ui::Icon::None);
        // The database being replaced stays beside the new one.
        QString rescue;
        if (targetHold) {
            rescue = keepRescueCopy(target, &error);
            if (rescue.isEmpty())
                return giveUp(QStringLiteral("Error:") + error, ui::Icon::None);
        }
        if (!replaceFile(work, target, &error)) {
            if (!rescue.isEmpty())
                dropRescueCopy(rescue, target);
            return giveUp(QStringLiteral("Error:") + error, ui::Icon::None);
        }
        targetHold.reset();
        s.gDBPath = target;
        if (!OpenMainDatabase(s, false))
            return false;
    }

    ui.message(QStringLiteral("Restore Complete"), ui::Icon::Information);
    if (!upgraded)
        ui.message(QStringLiteral("You are using Previous version of database \n"
                                  "Update of database is not done successfully.\n"
                                  "You may encounter Runtime error...."),
                   ui::Icon::Information);
    RefreshExplorer(s, true, false);
    Tree1_Click(s);
    return true;
}

} // namespace kv::transfer
