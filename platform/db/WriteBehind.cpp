/*
 * Registers, once per process, a file layer named "kv-write-behind" on top of the engine's default
 * layer. For the main database file, each write is copied into a queue of contiguous runs, and a
 * thread of that file's own writes them out. Any other file writes straight through. Before a call
 * that reads, resizes, syncs, sizes, unlocks or controls the file, the queue is emptied and a
 * failed background write is reported, so the engine never sees stale bytes. An open file is a
 * File header followed by the lower layer's file in one block.
 */
#include "platform/db/WriteBehind.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace kv::db::detail {

namespace {

constexpr char kLayerName[] = "kv-write-behind";
// One write of the thread joins at most this many bytes that follow each
// other in the file (the engine's own file layer writes no more than 128 KB
// in one call); the connection waits while more than kMaxPending are still
// to be written, so the memory held stays the same whatever is stored.
constexpr std::size_t kMaxRun = 64 * 1024;
// 8 << 20 is 8388608 bytes, 8 MiB of copied data waiting at most before hand blocks.
constexpr std::size_t kMaxPending = 8 << 20;

// Bytes that follow each other in the file, starting at offset.
struct Run {
    sqlite3_int64 offset = 0;
    std::vector<unsigned char> bytes;
};

// The writes handed over for one file and the thread that makes them.
class Writer
{
public:
    explicit Writer(sqlite3_file *file) : m_file(file) {}
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;
    // Sets m_stop under the lock. work returns only once the queue is empty, so runs still queued
    // are written before the join.
    ~Writer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Takes a copy of the bytes; the failure of an earlier write, if any.
    int hand(const void *data, int amount, sqlite3_int64 offset)
    {
        std::unique_lock lock(m_mutex);
        // A failure is reported once and then cleared. The bytes of this call are not queued.
        if (m_failure != SQLITE_OK)
            return takeFailure();
        // Blocks the connection while 8 MiB or more are still to be written. A failure also wakes
        // it, so it cannot wait forever on a stopped queue.
        m_changed.wait(lock, [&] { return m_pending < kMaxPending || m_failure != SQLITE_OK; });
        if (m_failure != SQLITE_OK)
            return takeFailure();
        const auto *bytes = static_cast<const unsigned char *>(data);
        if (!m_queue.empty()) {
            Run &last = m_queue.back();
            // Joins a write that starts where the last run ends. For example, a run at 4096
            // holding 4096 bytes takes a write at 8192 and grows to 8192 bytes. A run stops taking
            // writes once it holds kMaxRun bytes, so it can end up to one write longer than that.
            if (last.offset + sqlite3_int64(last.bytes.size()) == offset && last.bytes.size() < kMaxRun) {
                last.bytes.insert(last.bytes.end(), bytes, bytes + amount);
                m_pending += std::size_t(amount);
                return SQLITE_OK;
            }
        }
        Run run;
        run.offset = offset;
        // Reserving kMaxRun up front means later joins up to that size do not reallocate.
        run.bytes.reserve(kMaxRun);
        run.bytes.assign(bytes, bytes + amount);
        m_queue.push_back(std::move(run));
        m_pending += std::size_t(amount);
        // The thread is started by the first write handed over, one thread per Writer.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
        m_changed.notify_all();
        return SQLITE_OK;
    }

    // Waits until every write handed over is made; the first failure.
    int drain()
    {
        std::unique_lock lock(m_mutex);
        // m_writing covers the run already taken off the queue but not yet written; without it,
        // drain could return while that write is still under way.
        m_changed.wait(lock, [&] { return m_queue.empty() && !m_writing; });
        return takeFailure();
    }

private:
    // The first caller to see a failure takes it; later callers get SQLITE_OK.
    int takeFailure()
    {
        const int failure = m_failure;
        m_failure = SQLITE_OK;
        return failure;
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // On stop, work still takes runs until the queue is empty, then returns.
            m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            Run run = std::move(m_queue.front());
            m_queue.pop_front();
            m_writing = true;
            // The lock is released during the write, so hand can keep queuing.
            lock.unlock();
            const int rc = m_file->pMethods->xWrite(m_file, run.bytes.data(), int(run.bytes.size()), run.offset);
            lock.lock();
            m_writing = false;
            // Lowering m_pending only after the write frees a hand that is waiting on the limit.
            m_pending -= run.bytes.size();
            // Only the first failure is kept until it is taken.
            if (rc != SQLITE_OK && m_failure == SQLITE_OK)
                m_failure = rc;
            m_changed.notify_all();
        }
    }

    sqlite3_file *m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Run> m_queue;
    std::size_t m_pending = 0;
    bool m_writing = false;
    bool m_stop = false;
    int m_failure = SQLITE_OK;
    std::thread m_thread;
};

// The file as the engine sees it: this layer's part, then the file of the
// layer underneath.
struct File {
    sqlite3_file base;
    // Also null if the allocation in doOpen failed; the file then writes straight through.
    Writer *writer; // the main database file only
    sqlite3_file *below;
};

// g_below is set by registerLayer; g_methods is filled on the first successful open.
sqlite3_vfs g_layer{};
sqlite3_vfs *g_below = nullptr;
sqlite3_io_methods g_methods{};

File *fileOf(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file);
}

sqlite3_file *below(sqlite3_file *file)
{
    return fileOf(file)->below;
}

int drained(sqlite3_file *file)
{
    Writer *writer = fileOf(file)->writer;
    return writer ? writer->drain() : SQLITE_OK;
}

int doClose(sqlite3_file *file)
{
    File *f = fileOf(file);
    // Queued writes reach the file before it closes. A drain failure wins over the close result.
    int rc = drained(file);
    delete f->writer;
    f->writer = nullptr;
    const int closed = f->below->pMethods ? f->below->pMethods->xClose(f->below) : SQLITE_OK;
    return rc != SQLITE_OK ? rc : closed;
}

int doRead(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    // Waits so the read sees every byte already handed over.
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    return below(file)->pMethods->xRead(below(file), data, amount, offset);
}

int doWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    // Only the main database file has a Writer; other files write directly.
    if (Writer *writer = fileOf(file)->writer)
        return writer->hand(data, amount, offset);
    return below(file)->pMethods->xWrite(below(file), data, amount, offset);
}

int doTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    return below(file)->pMethods->xTruncate(below(file), size);
}

int doSync(sqlite3_file *file, int flags)
{
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    // The sync then covers every write handed over before it.
    return below(file)->pMethods->xSync(below(file), flags);
}

int doFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    return below(file)->pMethods->xFileSize(below(file), size);
}

int doLock(sqlite3_file *file, int level)
{
    return below(file)->pMethods->xLock(below(file), level);
}

// Another connection may read the file once this one lets go of it.
int doUnlock(sqlite3_file *file, int level)
{
    // The lock is released even when the drain failed.
    const int rc = drained(file);
    const int unlocked = below(file)->pMethods->xUnlock(below(file), level);
    return rc != SQLITE_OK ? rc : unlocked;
}

int doCheckReservedLock(sqlite3_file *file, int *out)
{
    return below(file)->pMethods->xCheckReservedLock(below(file), out);
}

int doFileControl(sqlite3_file *file, int op, void *arg)
{
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    return below(file)->pMethods->xFileControl(below(file), op, arg);
}

int doSectorSize(sqlite3_file *file)
{
    return below(file)->pMethods->xSectorSize(below(file));
}

int doDeviceCharacteristics(sqlite3_file *file)
{
    return below(file)->pMethods->xDeviceCharacteristics(below(file));
}

int doShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    return below(file)->pMethods->xShmMap(below(file), region, size, extend, out);
}

int doShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    return below(file)->pMethods->xShmLock(below(file), offset, n, flags);
}

void doShmBarrier(sqlite3_file *file)
{
    // Does not wait for the queue.
    below(file)->pMethods->xShmBarrier(below(file));
}

int doShmUnmap(sqlite3_file *file, int deleteFlag)
{
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    return below(file)->pMethods->xShmUnmap(below(file), deleteFlag);
}

int doFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    if (const int rc = drained(file); rc != SQLITE_OK)
        return rc;
    return below(file)->pMethods->xFetch(below(file), offset, amount, out);
}

int doUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    return below(file)->pMethods->xUnfetch(below(file), offset, page);
}

int doOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    File *f = fileOf(file);
    // Stays null unless the open succeeds, so the engine does not call doClose on a failed open.
    f->base.pMethods = nullptr;
    f->writer = nullptr;
    f->below = reinterpret_cast<sqlite3_file *>(f + 1);
    const int rc = g_below->xOpen(g_below, name, f->below, flags, outFlags);
    if (rc != SQLITE_OK || !f->below->pMethods)
        return rc;
    // The methods of the layer underneath are the same for every file it
    // opens; this layer offers what they offer.
    static std::once_flag once;
    std::call_once(once, [m = f->below->pMethods] {
        // Capped at 3 because this layer fills members only up to version 3. With a lower version,
        // the engine skips the members that version lacks.
        g_methods.iVersion = m->iVersion > 3 ? 3 : m->iVersion;
        g_methods.xClose = doClose;
        g_methods.xRead = doRead;
        g_methods.xWrite = doWrite;
        g_methods.xTruncate = doTruncate;
        g_methods.xSync = doSync;
        g_methods.xFileSize = doFileSize;
        g_methods.xLock = doLock;
        g_methods.xUnlock = doUnlock;
        g_methods.xCheckReservedLock = doCheckReservedLock;
        g_methods.xFileControl = doFileControl;
        g_methods.xSectorSize = doSectorSize;
        g_methods.xDeviceCharacteristics = doDeviceCharacteristics;
        g_methods.xShmMap = doShmMap;
        g_methods.xShmLock = doShmLock;
        g_methods.xShmBarrier = doShmBarrier;
        g_methods.xShmUnmap = doShmUnmap;
        g_methods.xFetch = doFetch;
        g_methods.xUnfetch = doUnfetch;
    });
    // Only the main database file gets a Writer. Allocation failure leaves it null rather than
    // failing the open.
    if (flags & SQLITE_OPEN_MAIN_DB)
        f->writer = new (std::nothrow) Writer(f->below);
    f->base.pMethods = &g_methods;
    return SQLITE_OK;
}

int doDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_below->xDelete(g_below, name, syncDir);
}

int doAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_below->xAccess(g_below, name, flags, out);
}

int doFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_below->xFullPathname(g_below, name, size, out);
}

void *doDlOpen(sqlite3_vfs *, const char *name)
{
    return g_below->xDlOpen(g_below, name);
}

void doDlError(sqlite3_vfs *, int size, char *out)
{
    g_below->xDlError(g_below, size, out);
}

void (*doDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_below->xDlSym(g_below, handle, symbol);
}

void doDlClose(sqlite3_vfs *, void *handle)
{
    g_below->xDlClose(g_below, handle);
}

int doRandomness(sqlite3_vfs *, int size, char *out)
{
    return g_below->xRandomness(g_below, size, out);
}

int doSleep(sqlite3_vfs *, int microseconds)
{
    return g_below->xSleep(g_below, microseconds);
}

int doCurrentTime(sqlite3_vfs *, double *out)
{
    return g_below->xCurrentTime(g_below, out);
}

int doGetLastError(sqlite3_vfs *, int size, char *out)
{
    // A lower layer without xGetLastError yields 0.
    return g_below->xGetLastError ? g_below->xGetLastError(g_below, size, out) : 0;
}

int doCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_below->xCurrentTimeInt64(g_below, out);
}

bool registerLayer()
{
    // If the engine fails to initialise, no layer is registered.
    if (sqlite3_initialize() != SQLITE_OK)
        return false;
    g_below = sqlite3_vfs_find(nullptr);
    if (!g_below || g_below->iVersion < 2)
        return false;
    // Version 2 includes xCurrentTimeInt64, which the check above guarantees the lower layer has.
    g_layer.iVersion = 2;
    g_layer.szOsFile = int(sizeof(File)) + g_below->szOsFile;
    g_layer.mxPathname = g_below->mxPathname;
    g_layer.zName = kLayerName;
    g_layer.xOpen = doOpen;
    g_layer.xDelete = doDelete;
    g_layer.xAccess = doAccess;
    g_layer.xFullPathname = doFullPathname;
    g_layer.xDlOpen = doDlOpen;
    g_layer.xDlError = doDlError;
    g_layer.xDlSym = doDlSym;
    g_layer.xDlClose = doDlClose;
    g_layer.xRandomness = doRandomness;
    g_layer.xSleep = doSleep;
    g_layer.xCurrentTime = doCurrentTime;
    g_layer.xGetLastError = doGetLastError;
    g_layer.xCurrentTimeInt64 = doCurrentTimeInt64;
    // The 0 keeps the default layer unchanged; only connections naming this layer use it.
    return sqlite3_vfs_register(&g_layer, 0) == SQLITE_OK;
}

} // namespace

const char *writeBehindLayerName()
{
    // The static initialiser runs registerLayer exactly once, even with concurrent first callers;
    // a failed registration is never retried.
    static const bool registered = registerLayer();
    return registered ? kLayerName : nullptr;
}

} // namespace kv::db::detail
