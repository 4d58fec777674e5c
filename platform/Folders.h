#pragma once

// Folders looked at and worked in through a descriptor, for every program
// that removes or replaces files among the user's: the web generator, the
// build, the uninstaller, the builder's maintenance and the private work
// folders. A folder held open stays the same folder whatever is renamed on
// the way to it meanwhile, and its entries are worked on by name, never by a
// path looked up again. Every operation that changes the disk is a method
// here and goes through one fault seam (platform/FolderCalls.h), so a test
// can fail or stop any of them; callers take no descriptor out to make
// system calls of their own.

#include "platform/FileErrors.h"
#include "platform/Result.h"
#include "platform/StopCheck.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace kv::platform {

// What is at `path` itself, a link not followed: S_IFREG, S_IFDIR, S_IFLNK
// and so on; 0 when nothing is there.
mode_t entryKind(const QString &path);

// Whether anything is at `path`, a link that leads nowhere included.
bool entryExists(const QString &path);

enum class Links { Follow, DoNotFollow };

// What one operation on a folder came to: done, or the errno it failed with.
// errno is left at the same number, so a caller may read either.
class [[nodiscard]] Done
{
public:
    Done() = default;
    static Done failed(int cause)
    {
        Done done;
        done.m_cause = cause;
        return done;
    }
    bool ok() const { return m_cause == 0; }
    explicit operator bool() const { return ok(); }
    // The errno of the failure; 0 when done.
    int cause() const { return m_cause; }
    // The failure worded for the user, naming `path` (platform/FileErrors).
    Error error(const QString &path, FileAccess access = FileAccess::Write) const
    {
        return fileError(path, m_cause, access);
    }

private:
    int m_cause = 0;
};

enum class LockKind { Shared, Exclusive };

// A lock held on a file in a folder (flock), let go when this is destroyed
// or reset, and by the system however the process ends, killed or not. One
// that could not be taken holds nothing and says why.
class HeldLock
{
public:
    HeldLock() = default;
    ~HeldLock() { reset(); }
    HeldLock(HeldLock &&other) noexcept;
    HeldLock &operator=(HeldLock &&other) noexcept;
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // The errno of a lock not taken: EWOULDBLOCK while another holds it,
    // ESTALE when the file was removed or replaced while it was taken.
    int cause() const { return m_cause; }
    // Lets go of the lock.
    void reset();

private:
    friend class Folder;
    int m_fd = -1;
    int m_cause = EBADF;
};

class Folder
{
public:
    // A folder that is not open (error() says nothing was tried).
    Folder() = default;
    // Opens `path` for reading its entries; with DoNotFollow a link there is
    // refused as not a folder (ENOTDIR) rather than followed. (Call::Open)
    explicit Folder(const QString &path, Links links = Links::Follow);
    // The folder `name` directly inside `parent`, opened the same way.
    Folder(const Folder &parent, const QString &name, Links links = Links::Follow);
    Folder(const Folder &parent, const char *name, Links links = Links::Follow);
    // One that could not be opened, for a caller that knows why.
    static Folder failed(const QString &path, int error);
    ~Folder();
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The errno of the failed open; 0 when it is open.
    int openError() const { return m_error; }
    Error error(FileAccess access) const { return fileError(m_path, m_error, access); }
    const QString &path() const { return m_path; }
    QString pathOf(const char *name) const;
    QString pathOf(const QString &name) const;

    // The kind of the entry `name` (S_IFREG, S_IFDIR, S_IFLNK...), by
    // default not following a link; 0 when there is none, errno then saying
    // why.
    mode_t kindOf(const char *name, Links links = Links::DoNotFollow) const;
    // The folder's own status (fstat); false with errno set when it fails.
    bool status(struct stat *info) const;
    // The status of the entry `name` (fstatat), by default not following a
    // link; false with errno set when it fails.
    bool statusOf(const char *name, struct stat *info, Links links = Links::DoNotFollow) const;
    // Whether this user may add, rename and remove entries in the folder
    // (write and search permission, as the effective user). A probe: it
    // changes nothing and does not go through the seam.
    Done mayChange() const;
    // Whether `other` is on the same mount as this folder, so that a rename
    // between them can work: told apart by the mounts' identities where the
    // system gives them (a folder mounted over with a part of the same file
    // system is another mount), else by their devices. (Call::SameMount: a
    // fault says they are not.)
    bool sameMount(const Folder &other) const;

    // The operations. Names are entries of this folder; `to` is the folder
    // a rename, exchange, link or copy goes into (this one or another).

    // Renames `name` to `toName` in `to`, replacing a file there, or an
    // empty folder when `name` is a folder. (Call::Rename, flags 0)
    Done rename(const char *name, const Folder &to, const char *toName) const;
    // Swaps `name` and `toName` in `to` in one step (RENAME_EXCHANGE): both
    // must be there. (Call::Exchange)
    Done exchange(const char *name, const Folder &to, const char *toName) const;
    // Renames `name` to `toName` in `to` only where nothing is under that
    // name; EEXIST (or ENOTEMPTY) when something is. The first try is one
    // rename with RENAME_NOREPLACE (Call::Rename with that flag). A file
    // system that cannot be told not to replace answers EINVAL (the flag
    // unknown to it) or ENOSYS (no renameat2): then, and only then, the same
    // is done in steps that each refuse a name in use, every step through
    // the seam. Anything but a folder is linked under the new name (a link
    // never replaces) and its old name removed. A folder is renamed when a
    // look finds the name free: a rename replaces at most an empty folder,
    // so only one made in that instant is unguarded, and no step comes
    // between that a stop could leave half done. Where the file system has
    // no links (EPERM, EOPNOTSUPP), a file is renamed the same way. Any
    // other errno, EXDEV included, is the answer.
    Done renameWithoutReplacing(const char *name, const Folder &to, const char *toName) const;
    // Removes the file (or link) `name`. (Call::Remove, flags 0)
    Done remove(const char *name) const;
    // Removes the empty folder `name`. (Call::Remove, flags AT_REMOVEDIR)
    Done removeFolder(const char *name) const;
    // Removes the folder `name` with all in it, never following a link: what
    // a link points to is never touched. A folder in it that its owner made
    // read-only is made writable first, since it goes. Gone already is done.
    // The error names the entry that could not go. `stop`, when given, is
    // asked before each entry: a stopped removal leaves the rest as it is
    // and returns ErrStopped.
    Result<void> removeTree(const char *name, const StopCheck &stop = {}) const;
    // Removes what is in this folder, with `subfolders` its folders with all
    // in them too, else its files and links only; the same rules.
    enum class Subfolders { Keep, Remove };
    Result<void> removeContents(Subfolders subfolders, const StopCheck &stop = {}) const;
    // Makes the folder `name` with `mode` (less the umask). (Call::MakeFolder)
    Done makeFolder(const char *name, mode_t mode) const;
    // Gives the entry `name` the second name `toName` in `to`; a link is
    // linked as a link, never what it leads to. (Call::Link)
    Done link(const char *name, const Folder &to, const char *toName) const;
    // Copies the regular file `name` to `toName` in `to`, a new file there
    // (never over one) with the same permissions, not flushed. The error
    // names the file that could not be read or written. (Call::Copy)
    Result<void> copyFile(const char *name, const Folder &to, const char *toName) const;
    // The folder's own permissions and owner. (Call::SetMode, Call::SetOwner)
    Done setMode(mode_t mode) const;
    Done setOwner(uid_t owner, gid_t group) const;
    // Puts everything written on the file system this folder is on on the
    // disk (syncfs). (Call::Sync)
    Done sync() const;
    // Puts the folder's own entries on the disk (fsync of the folder): the
    // names made, renamed and removed in it so far. (Call::Flush)
    Done flush() const;
    // Writes `bytes` as the new file `name` (mode 0600, never over an entry
    // there, a link included), then puts the file and the folder's entry
    // for it on the disk: when it answers done, both are there. A failure
    // removes what it made. For small files of the program's own (a list of
    // what a run carried). (Call::Write, then Call::Flush of the file and of
    // the folder)
    Done writeNewFile(const char *name, const QByteArray &bytes) const;
    // Takes a lock of the folder itself without waiting, held while this
    // Folder is open; EWOULDBLOCK while another holds it. A file system that
    // cannot lock folders answers with its own errno. (Call::Lock)
    Done lock(LockKind kind) const;
    // Takes the exclusive lock of the file `name` in this folder without
    // waiting, never following a link; with `create` the file is made when
    // it is missing (mode 0600). The lock is checked to be on the file that
    // still has the name, so a lock taken on one removed meanwhile is not
    // held. (Call::Lock, with the file's path)
    HeldLock lockFile(const char *name, bool create) const;

    // Calls `each` with the name and kind (as kindOf, a link not followed)
    // of every entry but "." and "..", read a block at a time: the folders
    // worked in may hold a hundred thousand files, and a list of them all
    // would be a program's largest piece of memory. `each` may remove or
    // rename away the entry it is given; since a folder changed while it is
    // read need not show every entry that stayed, the folder is read again
    // until a reading finds nothing to do (`each` says whether it did
    // something). An error of `each` ends the walk and is returned.
    Result<void> forEachEntry(const std::function<Result<bool>(const char *name, mode_t kind)> &each) const;

private:
    // No descriptor leaves a Folder: what a caller does with a folder is an
    // operation here, and so goes through the seam.
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace kv::platform
