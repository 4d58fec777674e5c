/*
 * Puts a file layer named "kv-stoppable" on top of the engine's default file layer, registered
 * once per process. Every call, whether on the layer or on a file it opened, goes straight to the
 * default layer, with one exception: a read asks the file's stop first. Each open file is a
 * StoppableFile followed, in the same block the engine allocates, by the default layer's own file.
 * stoppableVfsName must have returned a name before a connection opens with it. setReadStop then
 * sets or clears the stop on one file of such a connection.
 */
#include "platform/db/EngineDetail.h"

#include <mutex>

// A thin layer between the engine and the system's own file layer (its
// "VFS"): every call is passed on unchanged, but a read of a file given a
// read stop fails once that stop says so. The engine's integrity check walks
// the whole file within one step of its work, where its progress callback
// never comes and an interrupt is only seen at the end; a failing read ends
// the walk at once, as it ends any other long read.

namespace kv::db::detail {

namespace {

// base comes first, so the engine's sqlite3_file pointer is also a pointer to this struct.
struct StoppableFile {
    sqlite3_file base;   // pMethods: kFileMethods, or null when the open failed
    // Set by vfsOpen to the bytes just past this struct, inside the block of szOsFile bytes.
    sqlite3_file *real;  // the system layer's file, right after this struct
    ReadStop stop;       // null: reads are never stopped
    // Passed unchanged to stop on every read.
    void *stopArgument;
};

// pAppData holds the default layer, set once in stoppableVfsName.
sqlite3_vfs *realVfs(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

sqlite3_file *realFile(sqlite3_file *file)
{
    return reinterpret_cast<StoppableFile *>(file)->real;
}

int fileClose(sqlite3_file *file)
{
    sqlite3_file *real = realFile(file);
    // A lower file left without methods needs no close. Clearing pMethods afterwards means
    // setReadStop no longer recognises the file.
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    file->pMethods = nullptr;
    return rc;
}

int fileRead(sqlite3_file *file, void *into, int amount, sqlite3_int64 offset)
{
    auto *f = reinterpret_cast<StoppableFile *>(file);
    // The stop is asked anew on each read, so a stop that turns true fails the next read, and one
    // that turns false again lets reads through.
    if (f->stop && f->stop(f->stopArgument))
        return SQLITE_IOERR_READ;
    return f->real->pMethods->xRead(f->real, into, amount, offset);
}

int fileWrite(sqlite3_file *file, const void *from, int amount, sqlite3_int64 offset)
{
    return realFile(file)->pMethods->xWrite(realFile(file), from, amount, offset);
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return realFile(file)->pMethods->xTruncate(realFile(file), size);
}

int fileSync(sqlite3_file *file, int flags)
{
    return realFile(file)->pMethods->xSync(realFile(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realFile(file)->pMethods->xFileSize(realFile(file), size);
}

int fileLock(sqlite3_file *file, int level)
{
    return realFile(file)->pMethods->xLock(realFile(file), level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    return realFile(file)->pMethods->xUnlock(realFile(file), level);
}

int fileCheckReservedLock(sqlite3_file *file, int *out)
{
    return realFile(file)->pMethods->xCheckReservedLock(realFile(file), out);
}

int fileControl(sqlite3_file *file, int op, void *argument)
{
    return realFile(file)->pMethods->xFileControl(realFile(file), op, argument);
}

int fileSectorSize(sqlite3_file *file)
{
    return realFile(file)->pMethods->xSectorSize(realFile(file));
}

int fileDeviceCharacteristics(sqlite3_file *file)
{
    return realFile(file)->pMethods->xDeviceCharacteristics(realFile(file));
}

int fileShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **mapped)
{
    sqlite3_file *real = realFile(file);
    // Only method tables of version 2 or later have the shared-memory members. With an older lower
    // table, map and lock report an error, while barrier and unmap do nothing.
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmMap(real, region, size, extend, mapped)
                                         : SQLITE_IOERR_SHMMAP;
}

int fileShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmLock(real, offset, count, flags) : SQLITE_IOERR_SHMLOCK;
}

void fileShmBarrier(sqlite3_file *file)
{
    sqlite3_file *real = realFile(file);
    if (real->pMethods->iVersion >= 2)
        real->pMethods->xShmBarrier(real);
}

int fileShmUnmap(sqlite3_file *file, int deleteFlag)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmUnmap(real, deleteFlag) : SQLITE_OK;
}

int fileFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    sqlite3_file *real = realFile(file);
    // A null pointer with SQLITE_OK makes the engine read that page with xRead instead, so the
    // read still passes the stop.
    if (real->pMethods->iVersion >= 3)
        return real->pMethods->xFetch(real, offset, amount, pointer);
    *pointer = nullptr;
    return SQLITE_OK;
}

int fileUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    sqlite3_file *real = realFile(file);
    return real->pMethods->iVersion >= 3 ? real->pMethods->xUnfetch(real, offset, pointer) : SQLITE_OK;
}

// Version 3, so the engine uses every slot. The methods above check the lower file's own version
// before calling members that it may lack.
const sqlite3_io_methods kFileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *f = reinterpret_cast<StoppableFile *>(file);
    // The lower file lives right after this struct. For example, with a 32-byte header the lower
    // file starts 32 bytes into the block.
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    // Cleared on every open, so a block the engine reuses carries no stop from an earlier file.
    f->stop = nullptr;
    f->stopArgument = nullptr;
    const int rc = realVfs(vfs)->xOpen(realVfs(vfs), name, f->real, flags, outFlags);
    // The engine closes a file whose methods are set, even when the open failed.
    f->base.pMethods = f->real->pMethods ? &kFileMethods : nullptr;
    return rc;
}

int vfsDelete(sqlite3_vfs *vfs, const char *name, int syncFolder)
{
    return realVfs(vfs)->xDelete(realVfs(vfs), name, syncFolder);
}

int vfsAccess(sqlite3_vfs *vfs, const char *name, int flags, int *out)
{
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}

int vfsFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *vfs, const char *name)
{
    return realVfs(vfs)->xDlOpen(realVfs(vfs), name);
}

void vfsDlError(sqlite3_vfs *vfs, int size, char *out)
{
    realVfs(vfs)->xDlError(realVfs(vfs), size, out);
}

void (*vfsDlSym(sqlite3_vfs *vfs, void *library, const char *symbol))(void)
{
    return realVfs(vfs)->xDlSym(realVfs(vfs), library, symbol);
}

void vfsDlClose(sqlite3_vfs *vfs, void *library)
{
    realVfs(vfs)->xDlClose(realVfs(vfs), library);
}

int vfsRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    return realVfs(vfs)->xRandomness(realVfs(vfs), size, out);
}

int vfsSleep(sqlite3_vfs *vfs, int microseconds)
{
    return realVfs(vfs)->xSleep(realVfs(vfs), microseconds);
}

int vfsCurrentTime(sqlite3_vfs *vfs, double *now)
{
    return realVfs(vfs)->xCurrentTime(realVfs(vfs), now);
}

int vfsGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    return realVfs(vfs)->xGetLastError(realVfs(vfs), size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *now)
{
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), now);
}

} // namespace

const char *stoppableVfsName()
{
    // The engine keeps the pointer passed to sqlite3_vfs_register, so the struct must live for the
    // rest of the process.
    static sqlite3_vfs vfs{};
    static std::once_flag once;
    static bool registered = false;
    // Callers that arrive together register once; later calls only read registered.
    std::call_once(once, [] {
        sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
        // The system layer of every build of the engine this program meets
        // has the version 2 calls; without them nothing is put between.
        if (!real || real->iVersion < 2)
            return;
        vfs.iVersion = 2;
        // The engine allocates this many bytes per open file. For example, a 32-byte StoppableFile
        // over a 100-byte lower file gives 132.
        vfs.szOsFile = int(sizeof(StoppableFile)) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = "kv-stoppable";
        vfs.pAppData = real;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        // The 0 leaves the default layer as it is; only connections that name this layer use it.
        // If registration fails, registered stays false.
        registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    });
    // Null tells the caller to open without this layer.
    return registered ? vfs.zName : nullptr;
}

void setReadStop(sqlite3_file *file, ReadStop stop, void *argument)
{
    // A file this layer did not open, or one already closed or never opened, has other methods and
    // is left untouched.
    if (!file || file->pMethods != &kFileMethods)
        return;
    auto *f = reinterpret_cast<StoppableFile *>(file);
    // A null stop means reads of this file are never stopped.
    f->stop = stop;
    f->stopArgument = argument;
}

} // namespace kv::db::detail
