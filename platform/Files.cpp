#include "platform/Files.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/WriteCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

// The writer's own device, for code that writes into a QIODevice: its
// writes are the writer's, and so is its position.
class WriterDevice final : public QIODevice
{
public:
    explicit WriterDevice(FileWriter &writer) : m_writer(writer) {}
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override
    {
        if (!QIODevice::seek(position))
            return false;
        if (auto moved = m_writer.seek(position); !moved) {
            setErrorString(moved.error().description);
            return false;
        }
        return true;
    }
    qint64 size() const override { return std::max(m_end, pos()); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (auto written = m_writer.write(data, size); !written) {
            setErrorString(written.error().description);
            return -1;
        }
        m_end = std::max(m_end, m_writer.pos());
        return size;
    }

private:
    FileWriter &m_writer;
    qint64 m_end = 0;
};

struct FileWriter::State {
    QString target;
    WriteOptions options;
    QString finalPath;     // the target, or the file a link at it leads to
    QByteArray temporary;  // the new file's name, while it exists
    int fd = -1;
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
    void removeTemporary()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        temporary.clear();
    }
};

FileWriter::FileWriter(const QString &target, const WriteOptions &options) : d(std::make_unique<State>())
{
    d->target = target;
    d->options = options;
}

FileWriter::~FileWriter()
{
    if (d->device && d->device->isOpen())
        d->device->close();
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
    struct stat info {};
    if (::lstat(encoded(d->finalPath).constData(), &info) == 0 && S_ISREG(info.st_mode))
        d->keepMode = info.st_mode & 07777;
    const QFileInfo place(d->finalPath);
    const QString stem = place.absolutePath() + QStringLiteral("/.") + place.fileName() + QLatin1Char('.');
    // Made with the permissions it is to have (0666 for a new file, which
    // the umask then narrows), never more: a private file is never readable
    // by others, not even for a moment. The commit sets them exactly.
    const mode_t creation = d->options.mode ? *d->options.mode : d->keepMode ? *d->keepMode : mode_t(0666);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = encoded(stem);
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creation);
        if (fd >= 0) {
            d->fd = fd;
            d->temporary = std::move(name);
            return {};
        }
        if (errno != EEXIST)
            return d->failed(errno);
    }
    return d->failed(EEXIST);
}

Result<void> FileWriter::write(const char *data, qint64 size)
{
    if (d->error)
        return d->error;
    if (d->fd < 0)
        return d->failed(EBADF);
    if (const int cause = injected(Step::Write, d->target))
        return d->failed(cause);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(d->fd, data + done, std::size_t(size - done), off_t(d->position + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return d->failed(errno);
        }
        // A write that takes nothing would take nothing again.
        if (n == 0)
            return d->failed(ENOSPC);
        done += n;
    }
    d->position += size;
    d->end = std::max(d->end, d->position);
    return {};
}

Result<void> FileWriter::seek(qint64 position)
{
    if (d->error)
        return d->error;
    if (position < 0)
        return d->failed(EINVAL);
    d->position = position;
    return {};
}

qint64 FileWriter::pos() const
{
    return d->position;
}

QIODevice &FileWriter::device()
{
    if (!d->device) {
        d->device = std::make_unique<WriterDevice>(*this);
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
        d->removeTemporary();
        return error;
    };
    if (d->error)
        return refuse(d->error);
    // Every byte written is in the file: nothing was lost on the way.
    struct stat info {};
    if (::fstat(d->fd, &info) != 0)
        return refuse(d->failed(errno));
    if (info.st_size != d->end)
        return refuse(d->failed(EIO));
    const std::optional<mode_t> mode = d->options.mode ? d->options.mode : d->keepMode;
    if (mode && ::fchmod(d->fd, *mode) != 0)
        return refuse(d->failed(errno));
    if (d->options.sync) {
        if (auto synced = syncFile(d->fd, d->target, stop); !synced) {
            if (!d->error)
                d->error = synced.error();
            return refuse(synced.error());
        }
    }
    const int fd = std::exchange(d->fd, -1);
    if (::close(fd) != 0)
        return refuse(d->failed(errno));
    if (::rename(d->temporary.constData(), encoded(d->finalPath).constData()) != 0)
        return refuse(d->failed(errno));
    d->temporary.clear();
    d->committed = true;
    if (d->device)
        d->device->close();
    // A failed flush of the folder leaves the rename done, only not yet
    // certain on disk: nothing to undo or report. The folder is opened here,
    // not as a platform::Folder: a file's writing is not folder work, and
    // goes through the write seam alone.
    if (d->options.sync) {
        const int folder = ::open(encoded(QFileInfo(d->finalPath).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            static_cast<void>(::fsync(folder));
            ::close(folder);
        }
    }
    return {};
}

void FileWriter::discard()
{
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
    return resolved.isEmpty() ? path : resolved;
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
