#include "platform/Files.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/WriteCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

Result<void> copyFileAtomically(const QString &source, const QString &target, const CopyProgress &progress,
                                const StopCheck &stop)
{
    int fd = -1;
    struct stat info {};
    if (auto opened = openRegularFile(source, &fd, &info); !opened)
        return opened;
    QFile in;
    errno = 0;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fileError(source, in, errno, FileAccess::Read);
    }
    if (const int cause = injected(Step::Open, target))
        return fileError(target, cause, FileAccess::Write);
    QSaveFile out(target);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return fileError(target, out, errno, FileAccess::Write);
    constexpr qint64 chunk = 1 << 20;
    const qint64 size = info.st_size;
    qint64 copied = 0;
    while (!in.atEnd()) {
        if (stop && stop()) {
            out.cancelWriting();
            return stoppedError(QStringLiteral("The copy of '%1' was stopped before it ended.")
                                    .arg(QDir::toNativeSeparators(source)));
        }
        errno = 0;
        const QByteArray bytes = in.read(chunk);
        if (in.error() != QFileDevice::NoError) {
            const Error error = fileError(source, in, errno, FileAccess::Read);
            out.cancelWriting();
            return error;
        }
        if (const int cause = injected(Step::Write, target)) {
            out.cancelWriting();
            return fileError(target, cause, FileAccess::Write);
        }
        errno = 0;
        if (out.write(bytes) != bytes.size()) {
            const Error error = fileError(target, out, errno, FileAccess::Write);
            out.cancelWriting();
            return error;
        }
        copied += bytes.size();
        if (progress)
            progress(copied, size);
    }
    // A copy keeps the source's permission bits (a program stays a program);
    // the save file would otherwise be made with the default ones.
    errno = 0;
    if (::fchmod(out.handle(), info.st_mode & 0777) != 0) {
        const Error error = fileError(target, errno, FileAccess::Write);
        out.cancelWriting();
        return error;
    }
    // Written to the disk a block at a time, so a stop is heard meanwhile;
    // the commit's own flush then finds nothing left to write.
    if (stop) {
        errno = 0;
        if (!out.flush()) {
            const Error error = fileError(target, out, errno, FileAccess::Write);
            out.cancelWriting();
            return error;
        }
        if (auto synced = syncFile(out.handle(), target, stop); !synced) {
            out.cancelWriting();
            return synced.error().number == ErrStopped
                       ? stoppedError(QStringLiteral("The copy of '%1' was stopped before it ended.")
                                          .arg(QDir::toNativeSeparators(source)))
                       : synced.error();
        }
    }
    errno = 0;
    if (!out.commit())
        return fileError(target, out, errno, FileAccess::Write);
    return {};
}

Result<void> replaceFile(const QString &from, const QString &to, Permissions permissions)
{
    if (permissions == Permissions::KeepTarget && QFileInfo::exists(to))
        QFile::setPermissions(from, QFileInfo(to).permissions());
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        return fileError(to, errno, FileAccess::Write);
    // A failed flush leaves the rename done, only not yet certain on disk:
    // nothing to undo or report.
    static_cast<void>(syncFolderOf(to));
    return {};
}

Result<void> writeFileUnsynced(const QString &path, const QByteArray &bytes)
{
    if (const int cause = injected(Step::Open, path))
        return fileError(path, cause, FileAccess::Write);
    const QFileInfo info(path);
    QByteArray temporary = encoded(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fileError(path, errno, FileAccess::Write);
    const auto fail = [&](int cause) {
        ::close(fd);
        ::unlink(temporary.constData());
        return fileError(path, cause, FileAccess::Write);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        if (const int cause = injected(Step::Write, path))
            return fail(cause);
        const ssize_t n = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        written += n;
    }
    if (::fchmod(fd, 0644) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int cause = errno;
        ::unlink(temporary.constData());
        return fileError(path, cause, FileAccess::Write);
    }
    if (::rename(temporary.constData(), encoded(path).constData()) != 0) {
        const int cause = errno;
        ::unlink(temporary.constData());
        return fileError(path, cause, FileAccess::Write);
    }
    return {};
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
