/*
 * Takes exclusive hold of a database file in one of two ways. ExclusiveFileHold uses a
 * non-blocking flock on its own descriptor. EngineExclusiveLock opens an engine connection and
 * climbs the file layer's lock levels to exclusive, so that engine connections in this process see
 * the lock too. Both first check that the path is a regular file, and both report a missing file
 * as ErrFileNotFound and a held lock as ErrLocked. Each lock lasts until its object is destroyed.
 */
#include "platform/db/Database.h"
#include "platform/db/EngineDetail.h"

#include "platform/FileErrors.h"
#include "platform/db/KeyDerivation.h"
#include "platform/db/UnicodeLike.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_set>
namespace kv::db {

using namespace detail;

// --- ExclusiveFileHold ----------------------------------------------------

Result<std::unique_ptr<ExclusiveFileHold>> ExclusiveFileHold::take(const QString &path)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // ENOENT alone maps to file-not-found; any other open failure is reported through the shared
    // file-error wording.
    if (fd < 0) {
        return errno == ENOENT
                   ? Error{ErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path))}
                   : Error{ErrEngine, systemError(path)};
    }
    // fstat on the open descriptor, not the path, checks the very file that will be locked;
    // directories and FIFOs are refused.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error{ErrEngine, QStringLiteral("'%1' is not a regular file.").arg(QDir::toNativeSeparators(path))};
    }
    // The same lock as an exclusive open takes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Error{ErrLocked, QStringLiteral("The database file '%1' is open in another program.")
                                    .arg(QDir::toNativeSeparators(path))};
    }
    // The holder owns the descriptor, and the flock lasts exactly as long as it stays open.
    return std::unique_ptr<ExclusiveFileHold>(new ExclusiveFileHold(fd));
}

// Closing the descriptor also drops its flock.
ExclusiveFileHold::~ExclusiveFileHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// --- EngineExclusiveLock --------------------------------------------------

Result<std::unique_ptr<EngineExclusiveLock>> EngineExclusiveLock::take(const QString &path)
{
    // Checking first with stat lets a missing file report ErrFileNotFound rather than an engine
    // error.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT
                   ? Error{ErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path))}
                   : Error{ErrEngine, systemError(path)};
    if (!S_ISREG(info.st_mode))
        return Error{ErrEngine, QStringLiteral("'%1' is not a regular file.").arg(QDir::toNativeSeparators(path))};

    std::unique_ptr<EngineExclusiveLock> lock(new EngineExclusiveLock);
    // The engine opens the file at once but reads nothing of it until asked.
    configureEngine();
    // Without SQLITE_OPEN_CREATE the engine never creates the file.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &lock->m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_file *file = nullptr;
    // Any early return destroys the lock, whose release() closes whatever connection handle was
    // made.
    if (rc != SQLITE_OK || sqlite3_file_control(lock->m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK
        || !file || !file->pMethods)
        return Error{ErrEngine, QStringLiteral("The database file '%1' could not be locked: %2")
                                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errstr(rc)))};
    // For a read-only connection no levels are climbed and m_file stays null, so release() only
    // closes the connection.
    if (sqlite3_db_readonly(lock->m_db, "main") == 1)
        return lock;

    // The lock is taken through the engine's own file, in its own steps, so
    // that connections of this process see it as well as other programs do.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    // The connection's own mutex keeps other users of this connection off the file while xLock is
    // driven directly.
    sqlite3_mutex_enter(sqlite3_db_mutex(lock->m_db));
    int level = SQLITE_LOCK_NONE;
    int lockRc = SQLITE_OK;
    // The file layer moves up one level at a time: shared, then reserved, then exclusive.
    for (const int next : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE}) {
        // One deadline covers all three steps. If shared took 2000 ms, reserved and exclusive
        // share the remaining 1000 ms, polled every 20 ms.
        while ((lockRc = file->pMethods->xLock(file, next)) == SQLITE_BUSY && std::chrono::steady_clock::now() < giveUpAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (lockRc != SQLITE_OK)
            break;
        level = next;
    }
    // Dropping back to none gives up any shared or reserved level already reached.
    if (lockRc != SQLITE_OK)
        file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
    sqlite3_mutex_leave(sqlite3_db_mutex(lock->m_db));
    // Still busy at the deadline means another connection holds the file.
    if (lockRc == SQLITE_BUSY)
        return Error{ErrLocked, databaseInUseText(path)};
    if (lockRc != SQLITE_OK || level != SQLITE_LOCK_EXCLUSIVE)
        return Error{ErrEngine, QStringLiteral("The database file '%1' could not be locked: %2")
                                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errstr(lockRc)))};
    // A non-null m_file is what tells release() there is a lock to undo.
    lock->m_file = file;
    return lock;
}

// Unlocks before closing, and nulls both members, so a second call does nothing.
void EngineExclusiveLock::release()
{
    if (m_file) {
        auto *file = static_cast<sqlite3_file *>(m_file);
        sqlite3_mutex_enter(sqlite3_db_mutex(m_db));
        file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
        sqlite3_mutex_leave(sqlite3_db_mutex(m_db));
        m_file = nullptr;
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

EngineExclusiveLock::~EngineExclusiveLock()
{
    release();
}

} // namespace kv::db
