#pragma once

// Whole-file primitives for every program that writes files: the builder's
// maintenance, the distributable build, the setup program and the web
// generator. Each either finishes or leaves the target as it was, and a
// failure comes back as an Error worded by FileErrors. Each file they make
// and each write into it first asks platform/WriteCalls.h, through which a
// test makes one step fail as a full disk or a failing device would.

#include "platform/Result.h"
#include "platform/StopCheck.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>
#include <time.h>

namespace kv::platform {

// Bytes done and the total, reported while a copy goes on.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Copies a regular file to `target` through a temporary file renamed into
// place, so the target is either the complete copy or what it was before.
// Anything but a regular file (a FIFO, a device, a folder) is refused unread.
// `stop` is asked between two blocks (a megabyte each); a stopped copy
// leaves the target as it was.
Result<void> copyFileAtomically(const QString &source, const QString &target, const CopyProgress &progress = {},
                                const StopCheck &stop = {});

enum class Permissions { KeepTarget, KeepSource };

// Renames `from` over `to` in one step, so `to` is the old file or the new
// one, never a mix; with KeepTarget the new file takes the permissions of the
// file it replaces (when there is one). The rename is made durable.
Result<void> replaceFile(const QString &from, const QString &to, Permissions permissions = Permissions::KeepTarget);

// Writes a whole file the quick way, for the many small files of a generated
// web site: the bytes go to a temporary name in the same folder, which is
// renamed over `path`, so a reader sees the old file or the new one, never
// half of one; but nothing is flushed to the disk, so a crash soon after may
// leave the old file (or none). A link at `path` is replaced, not followed.
// The new file is readable by everyone (0644). Not for the user's own files:
// they go through copyFileAtomically or a QSaveFile.
Result<void> writeFileUnsynced(const QString &path, const QByteArray &bytes);
// The same for a copy of a regular file (bytes read whole: small files only).
Result<void> copyFileUnsynced(const QString &source, const QString &target);

// The file `path` names, with every link on the way followed, so that it can
// be replaced in its own folder and a link to it stays a link. `path` itself
// when it names nothing.
QString resolvedFilePath(const QString &path);

// Puts the bytes of the open file `fd` (at `path`, for the error) on the
// disk. With a stop check it writes them out a block of 32 MB at a time and
// asks `stop` between two blocks, since hundreds of megabytes take seconds
// to reach a disk, which a stop need not wait for; a stopped flush returns
// ErrStopped. Then the file is flushed whole (fsync).
Result<void> syncFile(int fd, const QString &path, const StopCheck &stop = {});

// Flushes the folder holding `path` to the disk, so a rename or a new name
// in it survives a crash.
Result<void> syncFolderOf(const QString &path);

// The most readWholeFile reads unless told otherwise.
inline constexpr qint64 kDefaultMaxFileBytes = qint64(1) << 30;

// The whole content of a regular file of at most `maxBytes`.
Result<QByteArray> readWholeFile(const QString &path, qint64 maxBytes = kDefaultMaxFileBytes);

// Whether `path` is a regular file, looked at without opening it: opening a
// FIFO would wait for a writer, and a device never ends.
bool isRegularFile(const QString &path);

// What tells whether a file was written since it was looked at: its
// identity, size and last change. A missing file has the empty stamp.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator==(const FileStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};
FileStamp fileStamp(const QString &path);

// Gives the file `existing` the further name `target` (a hard link, in the
// same file system), replacing a file of that name; nothing is flushed to
// the disk. Both names then show the same bytes, so this is for files that
// are written whole and never changed in place, such as many copies of one
// generated picture. Fails (and leaves `target` alone) where the file system
// has no such links; the caller then writes a copy.
Result<void> linkFileUnsynced(const QString &existing, const QString &target);

} // namespace kv::platform
