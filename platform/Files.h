#pragma once

// Whole-file primitives for every program that writes files: the builder's
// maintenance, the distributable build, the setup program, the web
// generator and every save of a user's file. Each either finishes or leaves
// the target as it was, and a failure comes back as an Error worded by
// FileErrors. Each file they make and each write into it first asks
// platform/WriteCalls.h, through which a test makes one step fail as a full
// disk or a failing device would (folder work has its own seam,
// platform/FolderCalls.h).
//
// Every whole file the programs write goes through FileWriter below (or
// writeWholeFile, its one-call form): no other code writes a file by name
// and puts it in place. Qt's QSaveFile is not used: on Qt 6.4 its commit()
// reports success after its buffered bytes failed to reach the file at the
// final flush, and puts the cut-short file in place of the old one.

#include "platform/Result.h"
#include "platform/StopCheck.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <time.h>

class QIODevice;

namespace kv::platform {

// How FileWriter treats the file it replaces.
struct WriteOptions {
    // What a link at the target means. Follow: the file it leads to is
    // written in its own folder and the link stays a link (what a user's
    // own files need), also where that file is not there yet: it is made
    // where the link leads, as the system's own open() through a link would
    // make it, and a link that leads into a folder that is not there, or
    // round in a circle, is refused. Replace: the new file takes the link's
    // place and what it led to is left alone.
    enum class Link { Follow, Replace };
    Link link = Link::Follow;
    // The new file's permission bits. Without them it takes those of the
    // file it replaces, or 0666 less the umask where there is none.
    std::optional<mode_t> mode;
    // Whether the bytes are put on the disk before the file takes its name,
    // and the name after. Without, a crash soon after may leave the old file
    // (or none): only for a file in a staged folder that is put on the disk
    // whole (one syncfs) before it takes its place, a working file that goes
    // with its run, and the many small files of a generated web site.
    bool sync = true;
    // Whether open() first removes what saves of this same file that were
    // killed left beside it: work files with this file's mark, of this
    // user, that no live save holds. It reads the whole folder, so writers
    // of many files into one folder go without (writeFileUnsynced): theirs
    // is a marked work folder of its own, cleared whole.
    bool removeAbandoned = true;
};

// Writes one whole file: the bytes go to a work file beside the target, and
// only commit() puts the file on the disk and renames it over the target.
// So the target is always the old file or the complete new one.
//
// The work file is hidden: "." and the target's name (cut short, at a
// character's end, where the whole would not leave room), then "." and a
// mark of sixteen letters and digits, ten random and six that a fixed hash
// of those ten and the target's whole name gives. So a name the user chose
// passes for a work file once in some two billion, and the mark tells which
// file a work file was for, however short its name was cut. While a save
// goes on it holds a lock on its work file (flock), which the system lets go
// however the process ends. A save killed outright leaves its work file;
// the next save of the same file removes it (WriteOptions::removeAbandoned)
// when it is this user's, a plain file and its lock can be taken, so a
// live save in another process, another user's file and a look-alike name
// without the mark all stay. Where the file system cannot lock, a save goes
// on unlocked and no work file there is ever taken for abandoned.
//
// Every write through write() is checked to have put every byte in the
// file, at once. The device (device()) collects what is written into it in
// blocks of 64 KB and writes a block when it is full, before a seek and at
// commit(). A write that fails is remembered, however it was made and even
// when its caller ignores the answer: commit() then refuses, removes the
// work file and reports the first failure, naming the target in FileErrors'
// words. commit() also checks that the file holds exactly the bytes written,
// so one cut or grown behind the writer's back is refused too. A writer
// dropped without commit() removes its work file.
// Every step asks platform/WriteCalls.h first: the opening, each write,
// the flush, the close and the rename into place.
class FileWriter
{
public:
    explicit FileWriter(const QString &target, const WriteOptions &options = {});
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Makes the work file beside the target, after removing what killed
    // saves of it left (see above). (Step::Open)
    Result<void> open();
    // Writes at the current position, which then moves past the bytes. (Step::Write)
    Result<void> write(const char *data, qint64 size);
    Result<void> write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Moves the position, for a file whose head is written last.
    Result<void> seek(qint64 position);
    // The position: the device's while the device is in use.
    qint64 pos() const;
    // The writer as a device, for code that writes into a QIODevice (a PDF
    // writer, an image writer), buffered as said above; its failed writes,
    // seeks and flushes count as the writer's own, and its position and
    // size are the file's. A writer is written through the device or
    // through write(), not both.
    QIODevice &device();
    // The work file's descriptor while it is open, -1 otherwise. What the
    // device holds in its block is not in the file yet.
    int handle() const;
    // The first failure so far, if any.
    Result<void> status() const;
    // Puts the file in place: writes what the device holds, checks the
    // file's size, sets its permissions, flushes it to the disk (asking
    // `stop` between blocks, as syncFile does; a stopped flush returns
    // ErrStopped), closes it and renames it over the target, each step
    // checked. (Step::Flush, Step::Close, Step::Rename)
    Result<void> commit(const StopCheck &stop = {});
    // Removes the work file; the target stays as it was.
    void discard();
    const QString &target() const;

private:
    friend class WriterDevice;
    struct State;
    std::unique_ptr<State> d;
};

// Writes `bytes` as the whole file `path` through a FileWriter.
Result<void> writeWholeFile(const QString &path, const QByteArray &bytes, const WriteOptions &options = {});

// Bytes done and the total, reported while a copy goes on.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Copies a regular file to `target` through a FileWriter, so the target is
// either the complete copy, flushed to the disk, or what it was before; the
// copy keeps the source's permission bits (unless `options` gives a mode),
// and a link at the target is followed (unless `options` says to replace it).
// A copy into a staged folder that is flushed whole before it takes its
// place (Folder::sync) goes without a flush of its own (`options.sync`).
// Anything but a regular file (a FIFO, a device, a folder) is refused unread.
// `stop` is asked between two blocks (a megabyte each); a stopped copy
// leaves the target as it was.
Result<void> copyFileAtomically(const QString &source, const QString &target, const CopyProgress &progress = {},
                                const StopCheck &stop = {}, const WriteOptions &options = {});

enum class Permissions { KeepTarget, KeepSource };

// Renames `from` over `to` in one step, so `to` is the old file or the new
// one, never a mix; with KeepTarget the new file takes the permissions of the
// file it replaces (when there is one). The rename is made durable.
Result<void> replaceFile(const QString &from, const QString &to, Permissions permissions = Permissions::KeepTarget);
// The same without the flush of the folder, for a file renamed into a staged
// folder that is flushed whole before it takes its place (Folder::sync), or
// into a work folder that goes with the run.
Result<void> replaceFileUnsynced(const QString &from, const QString &to,
                                 Permissions permissions = Permissions::KeepTarget);

// Writes a whole file the quick way, for the many small files of a generated
// web site: a FileWriter without the flushes, so a reader sees the old file
// or the new one, never half of one; but nothing is flushed to the disk, so
// a crash soon after may leave the old file (or none). A link at `path` is
// replaced, not followed. The new file is readable by everyone (0644). Not
// for the user's own files: they go through writeWholeFile or
// copyFileAtomically.
Result<void> writeFileUnsynced(const QString &path, const QByteArray &bytes);
// The same for a copy of a regular file (bytes read whole: small files only).
Result<void> copyFileUnsynced(const QString &source, const QString &target);

// The file `path` names, with every link on the way followed, so that it can
// be replaced in its own folder and a link to it stays a link. A link that
// leads to nothing yet gives the path it leads to (its folder's links
// followed too, where that folder is there). `path` itself when it names
// nothing, or when its links go round in a circle.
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
