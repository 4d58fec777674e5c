#include "platform/Files.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/WorkMarks.h"
#include "platform/WriteCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kv::platform {

namespace writecalls {

namespace {
Hook &hook()
{
    static Hook h;
    return h;
}
} // namespace

void setHook(Hook h)
{
    hook() = std::move(h);
}

int injected(Step step, const QString &path)
{
    const Hook &h = hook();
    return h ? h(step, path) : 0;
}

} // namespace writecalls

namespace {

using writecalls::injected;
using writecalls::Step;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Opens `path` for reading without waiting and makes sure it is a regular
// file: a FIFO or a device put in the file's place after any earlier check
// is refused here, never read. On success *fd is open and *info filled.
Result<void> openRegularFile(const QString &path, int *fd, struct stat *info)
{
    *fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (*fd < 0)
        return fileError(path, errno, FileAccess::Read);
    if (::fstat(*fd, info) != 0) {
        const int cause = errno;
        ::close(*fd);
        *fd = -1;
        return fileError(path, cause, FileAccess::Read);
    }
    if (!S_ISREG(info->st_mode)) {
        ::close(*fd);
        *fd = -1;
        return Error{ErrFileAccess, notRegularFileText(path)};
    }
    return {};
}

// The marks of the writer's work files: "." and the target's name (cut
// short where it must be), "." and ten random letters and digits, then six
// that a hash of those ten and the target's whole name gives.
constexpr QByteArrayView kMarkKind = "Kestovar work file ";

QByteArray markOwner(const QByteArray &name)
{
    return '/' + name;
}

// The start of every work file for the file `name`: "." and as much of the
// name as leaves room for "." and the mark within the folder's longest
// name, cut where a character ends (a name the user sees in a listing is
// not cut inside a letter).
QByteArray workFileStem(const QByteArray &name, long nameMax)
{
    const qsizetype room = std::max<qsizetype>(1, qsizetype(nameMax) - 2 - kWorkMarkLength);
    qsizetype keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() && (uchar(name.at(keep)) & 0xC0) == 0x80)
        --keep;
    return '.' + name.left(keep) + '.';
}

// Whether `entry` is a work file made for the file `name` (whose work files
// start with `stem`).
bool isWorkFileOf(const char *entry, const QByteArray &stem, const QByteArray &name)
{
    const QByteArrayView seen(entry);
    return seen.size() == stem.size() + kWorkMarkLength && seen.startsWith(stem)
           && isWorkMark(seen.sliced(stem.size()), kMarkKind, markOwner(name));
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes from the folder `folder` the work files for `name` that saves
// killed outright left: each must be a plain file of this user whose lock
// can be taken, so none that a live save holds goes. It is removed while
// its lock is held, once it is seen to still have its name. Nothing here is
// reported: what cannot go stays, as it was.
void removeAbandonedWorkFiles(const QByteArray &folder, const QByteArray &stem, const QByteArray &name)
{
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR *list = ::fdopendir(folderFd);
    if (!list) {
        ::close(folderFd);
        return;
    }
    std::vector<QByteArray> found;
    while (const dirent *entry = ::readdir(list)) {
        if (isWorkFileOf(entry->d_name, stem, name))
            found.emplace_back(entry->d_name);
    }
    const uid_t me = ::geteuid();
    for (const QByteArray &entry : found) {
        struct stat seen {};
        if (::fstatat(folderFd, entry.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)
            || seen.st_uid != me)
            continue;
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        int fd = ::openat(folderFd, entry.constData(), O_RDONLY | kFlags);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(folderFd, entry.constData(), O_WRONLY | kFlags);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat now {};
        if (::fstat(fd, &held) == 0 && sameFile(held, seen) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderFd, entry.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, held))
            static_cast<void>(::unlinkat(folderFd, entry.constData(), 0));
        ::close(fd);
    }
    ::closedir(list);
}

// The folder and the name of a file's path, as bytes, split at its last
// "/" without tidying the rest: "a/../b" stays what the system makes of it.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray("."), path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

} // namespace

// The writer's own device, for code that writes into a QIODevice. What is
// written into it is collected in a block, written when the block is full
// (up to the next multiple of 64 KB in the file), before a seek and at the
// commit; a failure of any of these is the writer's. Its position is the
// file's, and its size the furthest byte written, the block's included.
class WriterDevice final : public QIODevice
{
public:
    static constexpr qint64 kBlock = qint64(64) << 10;

    explicit WriterDevice(FileWriter::State &state) : m_state(state) {}
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override;
    qint64 size() const override { return std::max(m_end, pos()); }
    // What a caller that closes the device wrote is written, not dropped.
    void close() override
    {
        static_cast<void>(writeBlock());
        QIODevice::close();
    }
    // Writes what the block holds; false when that failed (or the writer
    // had failed before), the failure remembered by the writer.
    bool writeBlock();
    // Forgets the block, for a writer that is given up.
    void dropBlock() { m_block.truncate(0); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool refused();

    FileWriter::State &m_state;
    QByteArray m_block;
    qint64 m_blockAt = 0; // where in the file the block's first byte goes
    qint64 m_end = 0;
};

struct FileWriter::State {
    QString target;
    WriteOptions options;
    QString finalPath;     // the target, or the file a link at it leads to
    QByteArray temporary;  // the work file's path, while it exists
    int fd = -1;
    int keeper = -1;       // holds the work file's lock from its close to its rename
    qint64 position = 0;
    qint64 end = 0;        // the most bytes written so far
    std::optional<mode_t> keepMode;
    Error error;           // the first failure
    bool committed = false;
    std::unique_ptr<WriterDevice> device;

    Error failed(int cause)
    {
        if (!error)
            error = fileError(target, cause, FileAccess::Write);
        return error;
    }
    // Removed while its lock is still held, so no other save takes it meanwhile.
    void removeTemporary()
    {
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        temporary.clear();
        for (int *held : {&fd, &keeper}) {
            if (*held >= 0)
                ::close(*held);
            *held = -1;
        }
    }
    // Writes every byte at `at`, or remembers why not.
    Result<void> writeAt(qint64 at, const char *data, qint64 size)
    {
        if (error)
            return error;
        if (fd < 0)
            return failed(EBADF);
        if (const int cause = injected(Step::Write, target))
            return failed(cause);
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd, data + done, std::size_t(size - done), off_t(at + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return failed(errno);
            }
            // A write that takes nothing would take nothing again.
            if (n == 0)
                return failed(ENOSPC);
            done += n;
        }
        end = std::max(end, at + size);
        return {};
    }
    Result<void> writeDeviceBlock()
    {
        if (device && !device->writeBlock())
            return error;
        return {};
    }
    // The work file's bytes put on the disk.
    Result<void> flush(const StopCheck &stop)
    {
        if (const int cause = injected(Step::Flush, target))
            return failed(cause);
        if (auto synced = syncFile(fd, target, stop); !synced) {
            if (!error)
                error = synced.error();
            return synced.error();
        }
        return {};
    }
    // The work file closed, its answer checked: a network or quota-limited
    // file system reports there what it could not write. The lock stays
    // with the keeper.
    Result<void> close()
    {
        const int cause = injected(Step::Close, target);
        const int closed = ::close(std::exchange(fd, -1));
        if (cause)
            return failed(cause);
        if (closed != 0)
            return failed(errno);
        return {};
    }
    Result<void> rename()
    {
        if (const int cause = injected(Step::Rename, target))
            return failed(cause);
        if (::rename(temporary.constData(), encoded(finalPath).constData()) != 0)
            return failed(errno);
        return {};
    }
};

bool WriterDevice::refused()
{
    if (m_state.error)
        setErrorString(m_state.error.description);
    return false;
}

bool WriterDevice::writeBlock()
{
    if (m_block.isEmpty())
        return !m_state.error || refused();
    const auto written = m_state.writeAt(m_blockAt, m_block.constData(), m_block.size());
    m_blockAt += m_block.size();
    m_block.truncate(0);
    return written.ok() || refused();
}

bool WriterDevice::seek(qint64 position)
{
    if (!writeBlock() || !QIODevice::seek(position))
        return false;
    m_blockAt = position;
    return true;
}

qint64 WriterDevice::writeData(const char *data, qint64 size)
{
    if (m_state.error) {
        refused();
        return -1;
    }
    const qint64 at = pos();
    if (at != m_blockAt + m_block.size() && !writeBlock())
        return -1;
    if (m_block.isEmpty()) {
        m_blockAt = at;
        m_block.reserve(kBlock);
    }
    qint64 done = 0;
    while (done < size) {
        // Whole blocks of the caller's go straight to the file.
        if (m_block.isEmpty() && m_blockAt % kBlock == 0 && size - done >= kBlock) {
            const qint64 whole = (size - done) / kBlock * kBlock;
            if (!m_state.writeAt(m_blockAt, data + done, whole)) {
                refused();
                return -1;
            }
            m_blockAt += whole;
            done += whole;
            continue;
        }
        const qint64 room = kBlock - (m_blockAt + m_block.size()) % kBlock;
        const qint64 take = std::min(room, size - done);
        m_block.append(data + done, take);
        done += take;
        if (take == room && !writeBlock())
            return -1;
    }
    m_end = std::max(m_end, at + size);
    return size;
}

FileWriter::FileWriter(const QString &target, const WriteOptions &options) : d(std::make_unique<State>())
{
    d->target = target;
    d->options = options;
}

FileWriter::~FileWriter()
{
    if (d->device) {
        d->device->dropBlock();
        if (d->device->isOpen())
            d->device->close();
    }
    d->removeTemporary();
}

const QString &FileWriter::target() const
{
    return d->target;
}

Result<void> FileWriter::open()
{
    if (d->fd >= 0 || d->committed)
        return d->failed(EBUSY);
    if (d->error)
        return d->error;
    if (const int cause = injected(Step::Open, d->target))
        return d->failed(cause);
    d->finalPath = d->options.link == WriteOptions::Link::Follow ? resolvedFilePath(d->target) : d->target;
    const QByteArray finalPath = encoded(d->finalPath);
    struct stat info {};
    if (::lstat(finalPath.constData(), &info) == 0) {
        // A link that could not be followed (round in a circle) is not
        // replaced by a file where it was to stay a link.
        if (S_ISLNK(info.st_mode) && d->options.link == WriteOptions::Link::Follow)
            return d->failed(ELOOP);
        if (S_ISREG(info.st_mode))
            d->keepMode = info.st_mode & 07777;
    }
    const auto [folder, name] = splitPath(finalPath);
    const long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const QByteArray stem = workFileStem(name, nameMax > 0 ? nameMax : NAME_MAX);
    if (d->options.removeAbandoned)
        removeAbandonedWorkFiles(folder, stem, name);
    const QByteArray start = (folder == "/" ? folder : folder + '/') + stem;
    // Made with the permissions it is to have (0666 for a new file, which
    // the umask then narrows), never more: a private file is never readable
    // by others, not even for a moment. The commit sets them exactly.
    const mode_t creation = d->options.mode ? *d->options.mode : d->keepMode ? *d->keepMode : mode_t(0666);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray path = start + newWorkMark(kMarkKind, markOwner(name));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creation);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return d->failed(errno);
        }
        // Until its lock is taken, another save may take the new file for a
        // killed one's: it is then gone (or going), and another name is
        // tried. A file system that cannot lock leaves it unlocked, and
        // there no save takes another's work file for abandoned.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat mine {};
            struct stat named {};
            if (::fstat(fd, &mine) != 0 || ::lstat(path.constData(), &named) != 0 || !sameFile(mine, named)) {
                ::close(fd);
                continue;
            }
        } else if (errno == EWOULDBLOCK || errno == EINTR) {
            ::close(fd);
            continue;
        }
        d->fd = fd;
        d->temporary = std::move(path);
        return {};
    }
    return d->failed(EEXIST);
}

Result<void> FileWriter::write(const char *data, qint64 size)
{
    if (auto written = d->writeDeviceBlock(); !written)
        return written;
    if (auto written = d->writeAt(d->position, data, size); !written)
        return written;
    d->position += size;
    return {};
}

Result<void> FileWriter::seek(qint64 position)
{
    if (auto written = d->writeDeviceBlock(); !written)
        return written;
    if (d->error)
        return d->error;
    if (position < 0)
        return d->failed(EINVAL);
    d->position = position;
    return {};
}

qint64 FileWriter::pos() const
{
    return d->device && d->device->isOpen() ? d->device->pos() : d->position;
}

QIODevice &FileWriter::device()
{
    if (!d->device) {
        d->device = std::make_unique<WriterDevice>(*d);
        d->device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    return *d->device;
}

int FileWriter::handle() const
{
    return d->fd;
}

Result<void> FileWriter::status() const
{
    if (d->error)
        return d->error;
    return {};
}

Result<void> FileWriter::commit(const StopCheck &stop)
{
    if (d->committed)
        return d->failed(EBUSY);
    if (!d->error && d->fd < 0)
        d->failed(EBADF);
    const auto refuse = [this](Error error) {
        if (d->device)
            d->device->dropBlock();
        d->removeTemporary();
        return error;
    };
    if (auto written = d->writeDeviceBlock(); !written)
        return refuse(written.error());
    if (d->error)
        return refuse(d->error);
    // Every byte written is in the file, and nothing else: nothing was lost
    // on the way, and nobody cut or grew the file behind the writer.
    struct stat info {};
    if (::fstat(d->fd, &info) != 0)
        return refuse(d->failed(errno));
    if (info.st_size != d->end)
        return refuse(d->failed(EIO));
    const std::optional<mode_t> mode = d->options.mode ? d->options.mode : d->keepMode;
    if (mode && ::fchmod(d->fd, *mode) != 0)
        return refuse(d->failed(errno));
    if (d->options.sync) {
        if (auto flushed = d->flush(stop); !flushed)
            return refuse(flushed.error());
    }
    // The lock goes with the last descriptor: a second one keeps it until
    // the file has its name, so no other save takes it for abandoned
    // between the close and the rename.
    d->keeper = ::fcntl(d->fd, F_DUPFD_CLOEXEC, 0);
    if (auto closed = d->close(); !closed)
        return refuse(closed.error());
    if (auto renamed = d->rename(); !renamed)
        return refuse(renamed.error());
    // The work file is the target now: only the keeper of its lock goes.
    d->temporary.clear();
    d->removeTemporary();
    d->committed = true;
    if (d->device) {
        d->device->dropBlock();
        d->device->close();
    }
    // A failed flush of the folder leaves the rename done, only not yet
    // certain on disk: nothing to undo or report. The folder is opened here,
    // not as a platform::Folder: a file's writing is not folder work, and
    // goes through the write seam alone.
    if (d->options.sync) {
        const int folder = ::open(splitPath(encoded(d->finalPath)).first.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            static_cast<void>(::fsync(folder));
            ::close(folder);
        }
    }
    return {};
}

void FileWriter::discard()
{
    if (d->device)
        d->device->dropBlock();
    d->removeTemporary();
}

Result<void> writeWholeFile(const QString &path, const QByteArray &bytes, const WriteOptions &options)
{
    FileWriter writer(path, options);
    if (auto opened = writer.open(); !opened)
        return opened;
    if (!bytes.isEmpty()) {
        if (auto written = writer.write(bytes); !written)
            return written;
    }
    return writer.commit();
}

Result<void> copyFileAtomically(const QString &source, const QString &target, const CopyProgress &progress,
                                const StopCheck &stop, const WriteOptions &copyOptions)
{
    int fd = -1;
    struct stat info {};
    if (auto opened = openRegularFile(source, &fd, &info); !opened)
        return opened;
    const auto stopped = [&source] {
        return stoppedError(
            QStringLiteral("The copy of '%1' was stopped before it ended.").arg(QDir::toNativeSeparators(source)));
    };
    // A copy keeps the source's permission bits (a program stays a program).
    WriteOptions options = copyOptions;
    if (!options.mode)
        options.mode = info.st_mode & 0777;
    FileWriter out(target, options);
    if (auto opened = out.open(); !opened) {
        ::close(fd);
        return opened;
    }
    constexpr qsizetype chunk = 1 << 20;
    const qint64 size = info.st_size;
    QByteArray bytes(chunk, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        if (stop && stop()) {
            ::close(fd);
            return stopped();
        }
        const ssize_t got = ::read(fd, bytes.data(), std::size_t(chunk));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int cause = errno;
            ::close(fd);
            return fileError(source, cause, FileAccess::Read);
        }
        if (got == 0)
            break;
        if (auto written = out.write(bytes.constData(), got); !written) {
            ::close(fd);
            return written;
        }
        copied += got;
        if (progress)
            progress(copied, size);
    }
    ::close(fd);
    if (auto committed = out.commit(stop); !committed)
        return committed.error().number == ErrStopped ? stopped() : committed.error();
    return {};
}

Result<void> replaceFileUnsynced(const QString &from, const QString &to, Permissions permissions)
{
    if (permissions == Permissions::KeepTarget && QFileInfo::exists(to))
        QFile::setPermissions(from, QFileInfo(to).permissions());
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        return fileError(to, errno, FileAccess::Write);
    return {};
}

Result<void> replaceFile(const QString &from, const QString &to, Permissions permissions)
{
    if (auto replaced = replaceFileUnsynced(from, to, permissions); !replaced)
        return replaced;
    // A failed flush leaves the rename done, only not yet certain on disk:
    // nothing to undo or report.
    static_cast<void>(syncFolderOf(to));
    return {};
}

Result<void> writeFileUnsynced(const QString &path, const QByteArray &bytes)
{
    WriteOptions options;
    options.link = WriteOptions::Link::Replace;
    options.mode = 0644;
    options.sync = false;
    options.removeAbandoned = false;
    return writeWholeFile(path, bytes, options);
}

Result<void> copyFileUnsynced(const QString &source, const QString &target)
{
    auto bytes = readWholeFile(source);
    if (!bytes)
        return bytes.error();
    return writeFileUnsynced(target, bytes.value());
}

QString resolvedFilePath(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    // Nothing there, or a link that leads to nothing yet: its links are
    // followed one at a time, as the system would follow them to make the
    // file, each relative one from the folder that holds it. No path is
    // tidied on the way: "a/../b" is what the system makes of it.
    QByteArray current = encoded(path);
    if (!current.startsWith('/'))
        current = encoded(QDir::currentPath()) + '/' + current;
    // The system's own limit of links followed for one path.
    constexpr int kMostLinks = 40;
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        struct stat info {};
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            if (followed == 0)
                return path;
            // Where the links end: a name not there yet, in a folder whose
            // own links are followed where it is there.
            const auto [folder, name] = splitPath(current);
            const QString place = QFileInfo(QFile::decodeName(folder)).canonicalFilePath();
            return place.isEmpty() ? QFile::decodeName(current)
                                   : place + (place.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
                                         + QFile::decodeName(name);
        }
        QByteArray to(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), to.data(), std::size_t(to.size()));
        if (n <= 0 || n >= to.size())
            return path;
        to.truncate(n);
        current = to.startsWith('/') ? to : splitPath(current).first + '/' + to;
    }
    return path;
}

Result<void> syncFile(int fd, const QString &path, const StopCheck &stop)
{
    const auto stopped = [&path] {
        return stoppedError(QStringLiteral("Writing '%1' to the disk was stopped before it ended.")
                                .arg(QDir::toNativeSeparators(path)));
    };
    if (stop) {
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            return fileError(path, errno, FileAccess::Write);
        constexpr off_t kBlock = off_t(32) << 20;
        for (off_t at = 0; at < info.st_size; at += kBlock) {
            if (stop())
                return stopped();
            // Where the file system cannot, the flush below does it all.
            if (::sync_file_range(fd, at, kBlock,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
                != 0)
                break;
        }
        if (stop())
            return stopped();
    }
    if (::fsync(fd) != 0)
        return fileError(path, errno, FileAccess::Write);
    return {};
}

Result<void> syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const Folder dir(folder);
    if (!dir.isOpen())
        return dir.error(FileAccess::Write);
    if (const Done flushed = dir.flush(); !flushed)
        return flushed.error(folder);
    return {};
}

Result<QByteArray> readWholeFile(const QString &path, qint64 maxBytes)
{
    int fd = -1;
    struct stat info {};
    if (auto opened = openRegularFile(path, &fd, &info); !opened)
        return opened.error();
    if (info.st_size > maxBytes) {
        ::close(fd);
        return Error{ErrFileAccess, fileTooLargeText(path, maxBytes)};
    }
    // The file may still grow while it is read: no more than the limit and
    // one byte to tell.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype total = 0;
    constexpr qsizetype kChunk = qsizetype(4) << 20;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes)
                break;
            bytes.resize(qsizetype(std::min<qint64>(total + kChunk, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, std::size_t(std::min(kChunk, bytes.size() - total)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int cause = errno;
            ::close(fd);
            return fileError(path, cause, FileAccess::Read);
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    if (total > maxBytes)
        return Error{ErrFileAccess, fileTooLargeText(path, maxBytes)};
    bytes.truncate(total);
    return bytes;
}

bool isRegularFile(const QString &path)
{
    struct stat info {};
    return ::stat(encoded(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

FileStamp fileStamp(const QString &path)
{
    struct stat info {};
    if (::stat(encoded(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

Result<void> linkFileUnsynced(const QString &existing, const QString &target)
{
    if (const int cause = injected(Step::Link, target))
        return fileError(target, cause, FileAccess::Write);
    const QByteArray from = encoded(existing);
    const QByteArray to = encoded(target);
    if (::link(from.constData(), to.constData()) == 0)
        return {};
    if (errno != EEXIST)
        return fileError(target, errno, FileAccess::Write);
    // Linked under a temporary name and renamed over the old file, so the
    // old name shows the old file or the new one, never none.
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray temporary = encoded(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                             + QStringLiteral(".link%1").arg(attempt));
        if (::link(from.constData(), temporary.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return fileError(target, errno, FileAccess::Write);
        }
        if (::rename(temporary.constData(), to.constData()) != 0) {
            const int cause = errno;
            ::unlink(temporary.constData());
            return fileError(target, cause, FileAccess::Write);
        }
        return {};
    }
    return fileError(target, EEXIST, FileAccess::Write);
}

} // namespace kv::platform
