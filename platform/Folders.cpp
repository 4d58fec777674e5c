/*
 * Implements Folder, an open descriptor of a folder together with its path, through which entries
 * are made, renamed, linked, copied, removed, locked and flushed by name relative to that
 * descriptor. Each call that changes the disk first asks the test hook through refused(), which
 * runs under one mutex, and the atomic gHookSet lets every call skip that step, and the building
 * of paths for it, when no hook is set. Failures keep their errno: in m_error for a folder that
 * did not open, in a Done or a Result for an operation. removeTree and removeContents call each
 * other through forEachEntry, and renameWithoutReplacing falls back from RENAME_NOREPLACE to
 * link-and-remove and then to a look followed by a rename.
 */
#include "platform/Folders.h"

#include "platform/FolderCalls.h"

#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace kv::platform {

namespace {

// A function-local static is made on first use, so it exists before any setHook or refused call,
// whatever order static objects are made in.
foldercalls::Hook &theHook()
{
    static foldercalls::Hook hook;
    return hook;
}

// The hook is called by one thread at a time (a site's earlier files are
// removed on threads of their own).
std::mutex gOneCallAtATime;

// Whether a hook is set, told without the lock: without one (every run but
// a test's) no call builds the paths it would tell the hook, which a removal
// of a hundred thousand files would otherwise do for each.
std::atomic<bool> gHookSet{false};

// The acquire load pairs with the release store in setHook; a false answer lets a caller skip
// refused() and the paths it would build.
bool hookSet()
{
    return gHookSet.load(std::memory_order_acquire);
}

// True when the hook refuses the call about to be made; errno then says why.
bool refused(foldercalls::Call call, const QString &path, const QString &to = {}, unsigned flags = 0)
{
    // The lock is held across the hook's own call, so the hook sees one call at a time and setHook
    // cannot replace it in the middle of one.
    const std::lock_guard<std::mutex> held(gOneCallAtATime);
    const foldercalls::Hook &hook = theHook();
    if (!hook)
        return false;
    const int answer = hook(foldercalls::Attempt{call, path, to, flags});
    if (answer == 0)
        return false;
    // Setting errno lets refusal() and the constructors' m_error = errno read the hook's number
    // exactly as if the system call itself had failed.
    errno = answer;
    return true;
}

// What a system call that answers 0 or -1 came to.
Done doneBy(int answer)
{
    // errno must be read straight after the system call, before anything else can change it.
    return answer == 0 ? Done() : Done::failed(errno);
}

Done refusal()
{
    // Only meaningful right after refused() answered true, which left the hook's number in errno.
    return Done::failed(errno);
}

int folderFlags(Links links)
{
    // O_DIRECTORY makes the open fail with ENOTDIR on anything but a folder; with DoNotFollow, a
    // link as the last part of the path fails instead of being followed.
    return O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::DoNotFollow ? O_NOFOLLOW : 0);
}

using foldercalls::Call;

} // namespace

// Declared for the tests only, in platform/testsupport/FolderFaults.h.
namespace foldercalls {
// The flag is changed under the same mutex as the hook; refused() still checks for an empty hook,
// so clearing the hook is also handled.
void setHook(Hook hook)
{
    const std::lock_guard<std::mutex> held(gOneCallAtATime);
    gHookSet.store(static_cast<bool>(hook), std::memory_order_release);
    theHook() = std::move(hook);
}
} // namespace foldercalls

// The moved-from lock keeps no descriptor and the cause EBADF, the same state reset() leaves, so
// only one object ever closes the descriptor.
HeldLock::HeldLock(HeldLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_cause(std::exchange(other.m_cause, EBADF))
{
}

HeldLock &HeldLock::operator=(HeldLock &&other) noexcept
{
    if (this != &other) {
        // Closing the old descriptor also lets go of the flock taken on it.
        reset();
        m_fd = std::exchange(other.m_fd, -1);
        m_cause = std::exchange(other.m_cause, EBADF);
    }
    return *this;
}

void HeldLock::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_cause = EBADF;
}

// Looks with lstat, so a link reports S_IFLNK and is not followed; 0 means nothing is there or the
// look failed.
mode_t entryKind(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

bool entryExists(const QString &path)
{
    return entryKind(path) != 0;
}

// m_error holds the hook's number or open's errno; it is 0 only when the folder opened.
Folder::Folder(const QString &path, Links links) : m_path(path)
{
    if (hookSet() && refused(Call::Open, path)) {
        m_error = errno;
        return;
    }
    m_fd = ::open(QFile::encodeName(path).constData(), folderFlags(links));
    m_error = m_fd < 0 ? errno : 0;
}

Folder::Folder(const Folder &parent, const QString &name, Links links)
    : Folder(parent, QFile::encodeName(name).constData(), links)
{
}

// The path is built even when the parent failed, so the error still names the child; a failed
// parent passes on its own cause, or EBADF when it recorded none.
Folder::Folder(const Folder &parent, const char *name, Links links) : m_path(parent.pathOf(name))
{
    if (!parent.isOpen()) {
        m_error = parent.m_error != 0 ? parent.m_error : EBADF;
        return;
    }
    if (hookSet() && refused(Call::Open, m_path)) {
        m_error = errno;
        return;
    }
    m_fd = ::openat(parent.m_fd, name, folderFlags(links));
    m_error = m_fd < 0 ? errno : 0;
}

// A folder that was never opened and reports `error` for `path`.
Folder Folder::failed(const QString &path, int error)
{
    Folder folder;
    folder.m_path = path;
    folder.m_error = error;
    return folder;
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The descriptor moves, so only one Folder closes it.
Folder::Folder(Folder &&other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error)
{
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

QString Folder::pathOf(const char *name) const
{
    return pathOf(QFile::decodeName(name));
}

// Avoids a doubled slash: "/" and "a" give "/a", while "/x" and "a" give "/x/a".
QString Folder::pathOf(const QString &name) const
{
    if (m_path.endsWith(QLatin1Char('/')))
        return m_path + name;
    return m_path + QLatin1Char('/') + name;
}

// Gives 0 when fstatat fails, leaving errno to say why; renameWhereSeenFree relies on that errno.
mode_t Folder::kindOf(const char *name, Links links) const
{
    struct stat info {};
    const int flags = links == Links::DoNotFollow ? AT_SYMLINK_NOFOLLOW : 0;
    return ::fstatat(m_fd, name, &info, flags) == 0 ? (info.st_mode & S_IFMT) : 0;
}

bool Folder::status(struct stat *info) const
{
    return ::fstat(m_fd, info) == 0;
}

bool Folder::statusOf(const char *name, struct stat *info, Links links) const
{
    return ::fstatat(m_fd, name, info, links == Links::DoNotFollow ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

// Calls `each` for every entry except "." and "..". Whenever any call in a pass answers true, the
// folder is rewound and read again, until a pass in which every answer is false; the first error
// stops the walk.
Result<void> Folder::forEachEntry(const std::function<Result<bool>(const char *name, mode_t kind)> &each) const
{
    // A reading of its own (its own position in the folder), so that a walk
    // inside another walk of the same folder does not disturb it.
    const int readFd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = readFd >= 0 ? ::fdopendir(readFd) : nullptr;
    if (!dir) {
        const int cause = errno;
        if (readFd >= 0)
            ::close(readFd);
        return fileError(m_path, cause, FileAccess::Read);
    }
    Result<void> outcome;
    bool again = true;
    while (again && outcome) {
        again = false;
        ::rewinddir(dir);
        errno = 0;
        // errno is cleared before each readdir, so a null return can tell the end of the folder
        // (errno 0) from a failed read.
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
                mode_t kind = 0;
                switch (entry->d_type) {
                case DT_REG: kind = S_IFREG; break;
                case DT_DIR: kind = S_IFDIR; break;
                case DT_LNK: kind = S_IFLNK; break;
                // File systems that give no type in the entry, for example DT_UNKNOWN, have the
                // kind looked up, which is 0 if the entry has gone since.
                default: kind = kindOf(name); break;
                }
                auto done = each(name, kind);
                if (!done) {
                    outcome = done.error();
                    break;
                }
                again = again || done.value();
            }
            errno = 0;
        }
        if (outcome && errno != 0)
            outcome = fileError(m_path, errno, FileAccess::Read);
    }
    ::closedir(dir);
    return outcome;
}

Done Folder::mayChange() const
{
    // AT_EACCESS checks with the effective ids; write and search permission on the folder are what
    // making and removing entries in it need.
    return doneBy(::faccessat(m_fd, ".", W_OK | X_OK, AT_EACCESS));
}

bool Folder::sameMount(const Folder &other) const
{
    // A refused probe answers that the folders are not on one mount.
    if (hookSet() && refused(Call::SameMount, m_path, other.m_path))
        return false;
    struct statx mine {}, theirs {};
    // Mount ids are compared only where statx reported them for both folders; otherwise the device
    // numbers are compared.
    if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &mine) == 0
        && ::statx(other.m_fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &theirs) == 0
        && (mine.stx_mask & theirs.stx_mask & STATX_MNT_ID) != 0)
        return mine.stx_mnt_id == theirs.stx_mnt_id;
    struct stat a {}, b {};
    return status(&a) && other.status(&b) && a.st_dev == b.st_dev;
}

Done Folder::rename(const char *name, const Folder &to, const char *toName) const
{
    // With no flags, a plain rename silently replaces any file already at toName.
    if (hookSet() && refused(Call::Rename, pathOf(name), to.pathOf(toName), 0))
        return refusal();
    return doneBy(::renameat2(m_fd, name, to.m_fd, toName, 0));
}

Done Folder::exchange(const char *name, const Folder &to, const char *toName) const
{
    if (hookSet() && refused(Call::Exchange, pathOf(name), to.pathOf(toName), RENAME_EXCHANGE))
        return refusal();
    return doneBy(::renameat2(m_fd, name, to.m_fd, toName, RENAME_EXCHANGE));
}

namespace {
// The last resort of a rename that must not replace: a look at the new name,
// then a plain rename if nothing was seen there.
Done renameWhereSeenFree(const Folder &from, const char *name, const Folder &to, const char *toName)
{
    // Goes on only when the look found nothing and errno is ENOENT; any other failed look is
    // reported as it is.
    if (to.kindOf(toName) != 0) {
        errno = EEXIST;
        return Done::failed(EEXIST);
    }
    if (errno != ENOENT)
        return Done::failed(errno);
    return from.rename(name, to, toName);
}
} // namespace

Done Folder::renameWithoutReplacing(const char *name, const Folder &to, const char *toName) const
{
    // EINVAL or ENOSYS means the flag is not supported here, so the fallbacks below run; any other
    // answer, success included, is final.
    Done first = hookSet() && refused(Call::Rename, pathOf(name), to.pathOf(toName), RENAME_NOREPLACE)
                     ? refusal()
                     : doneBy(::renameat2(m_fd, name, to.m_fd, toName, RENAME_NOREPLACE));
    if (first || (first.cause() != EINVAL && first.cause() != ENOSYS))
        return first;
    // A file system that cannot be told not to replace.
    struct stat info {};
    if (!statusOf(name, &info))
        return Done::failed(errno);
    if (S_ISDIR(info.st_mode)) {
        // A rename of a folder replaces nothing but an empty folder: renamed
        // where a look finds the name free, only an empty folder made in
        // that instant could go. No step of its own comes between, so a
        // stop at any step leaves nothing made under the new name.
        return renameWhereSeenFree(*this, name, to, toName);
    }
    // linkat fails with EEXIST when toName is taken, so linking and then removing the old name
    // never replaces anything; between the two steps the file has both names.
    Done linked = link(name, to, toName);
    if (linked) {
        // ENOENT counts as done, since the old name is already gone.
        Done removed = remove(name);
        if (removed || removed.cause() == ENOENT)
            return {};
        // The removal failed, so the new name is dropped again and the file keeps only its old
        // name; the removal's cause is reported.
        static_cast<void>(to.remove(toName));
        errno = removed.cause();
        return removed;
    }
    // EPERM or EOPNOTSUPP means the file system has no hard links; any other cause, EEXIST
    // included, is the answer.
    if (linked.cause() != EPERM && linked.cause() != EOPNOTSUPP)
        return linked;
    // Nor links: renamed where the name is seen to be free.
    return renameWhereSeenFree(*this, name, to, toName);
}

Done Folder::remove(const char *name) const
{
    if (hookSet() && refused(Call::Remove, pathOf(name), {}, 0))
        return refusal();
    return doneBy(::unlinkat(m_fd, name, 0));
}

Done Folder::removeFolder(const char *name) const
{
    if (hookSet() && refused(Call::Remove, pathOf(name), {}, AT_REMOVEDIR))
        return refusal();
    return doneBy(::unlinkat(m_fd, name, AT_REMOVEDIR));
}

Result<void> Folder::removeTree(const char *name, const StopCheck &stop) const
{
    {
        // Opened without following links, so a link named `name` makes the open fail rather than
        // lead elsewhere; a folder that is not there counts as removed.
        const Folder folder(*this, name, Links::DoNotFollow);
        if (!folder.isOpen())
            return folder.openError() == ENOENT ? Result<void>() : folder.error(FileAccess::Write);
        // A folder its owner made read-only (it came with an earlier site)
        // is ours to empty now.
        struct stat info {};
        // Without all of the owner's bits its entries could be neither listed nor removed; the
        // other bits are kept, and a failed setMode is ignored, leaving the removal to report.
        if (folder.status(&info) && (info.st_mode & S_IRWXU) != S_IRWXU)
            static_cast<void>(folder.setMode((info.st_mode & 07777) | S_IRWXU));
        if (auto emptied = folder.removeContents(Subfolders::Remove, stop); !emptied)
            return emptied;
    }
    // ENOENT counts as done: the folder is already gone.
    if (Done removed = removeFolder(name); !removed && removed.cause() != ENOENT)
        return removed.error(pathOf(name));
    return {};
}

Result<void> Folder::removeContents(Subfolders subfolders, const StopCheck &stop) const
{
    // Each removal answers true, so forEachEntry reads the folder again until a pass removes
    // nothing. Example with Keep: files a and b are removed in the first pass, and the second sees
    // only subfolder s, answers false and ends. The stop check is asked before each entry.
    return forEachEntry([this, subfolders, &stop](const char *entry, mode_t kind) -> Result<bool> {
        if (stop && stop())
            return stoppedError(QStringLiteral("The removal of \"%1\" was stopped.").arg(m_path));
        if (kind == S_IFDIR) {
            if (subfolders == Subfolders::Keep)
                return false;
            if (auto removed = removeTree(entry, stop); !removed)
                return removed.error();
        } else if (Done removed = remove(entry); !removed && removed.cause() != ENOENT) {
            return removed.error(pathOf(entry));
        }
        return true;
    });
}

Done Folder::makeFolder(const char *name, mode_t mode) const
{
    if (hookSet() && refused(Call::MakeFolder, pathOf(name)))
        return refusal();
    return doneBy(::mkdirat(m_fd, name, mode));
}

Done Folder::link(const char *name, const Folder &to, const char *toName) const
{
    if (hookSet() && refused(Call::Link, pathOf(name), to.pathOf(toName)))
        return refusal();
    return doneBy(::linkat(m_fd, name, to.m_fd, toName, 0));
}

Result<void> Folder::copyFile(const char *name, const Folder &to, const char *toName) const
{
    const auto failed = [](const QString &path, int number) { return fileError(path, number, FileAccess::Write); };
    if (hookSet() && refused(Call::Copy, pathOf(name), to.pathOf(toName)))
        return failed(to.pathOf(toName), errno);
    // The source is opened without following a link, and the target is made with O_EXCL, so an
    // existing target fails with EEXIST and is never replaced. The copy takes the source's
    // permission bits, less the umask, and is not flushed.
    const int in = ::openat(m_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return failed(pathOf(name), errno);
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A failed look keeps its own cause; what is no file is not copied.
        const int number = info.st_mode == 0 ? errno : EINVAL;
        ::close(in);
        return failed(pathOf(name), number);
    }
    const int out = ::openat(to.m_fd, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        const int number = errno;
        ::close(in);
        return failed(to.pathOf(toName), number);
    }
    std::array<char, 64 * 1024> buffer;
    int number = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            number = got < 0 ? errno : 0;
            break;
        }
        // Writes until the whole block is out; a write of 0 bytes is taken as ENOSPC, so the loop
        // cannot spin forever.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                number = put < 0 ? errno : ENOSPC;
                break;
            }
            done += put;
        }
        if (number != 0)
            break;
    }
    // A failure at close counts only when nothing failed before, so the first cause is the one
    // reported.
    if (::close(out) != 0 && number == 0)
        number = errno;
    ::close(in);
    if (number != 0) {
        // Not left half written under the name.
        ::unlinkat(to.m_fd, toName, 0);
        return failed(to.pathOf(toName), number);
    }
    return {};
}

Done Folder::setMode(mode_t mode) const
{
    if (hookSet() && refused(Call::SetMode, m_path))
        return refusal();
    return doneBy(::fchmod(m_fd, mode));
}

Done Folder::setOwner(uid_t owner, gid_t group) const
{
    if (hookSet() && refused(Call::SetOwner, m_path))
        return refusal();
    return doneBy(::fchown(m_fd, owner, group));
}

Done Folder::sync() const
{
    if (hookSet() && refused(Call::Sync, m_path))
        return refusal();
    return doneBy(::syncfs(m_fd));
}

Done Folder::flush() const
{
    if (hookSet() && refused(Call::Flush, m_path))
        return refusal();
    return doneBy(::fsync(m_fd));
}

Done Folder::writeNewFile(const char *name, const QByteArray &bytes) const
{
    if (hookSet() && refused(Call::Write, pathOf(name)))
        return refusal();
    // The file is made with O_EXCL and 0600 (less the umask), written whole, fsynced, closed, and
    // then its folder is flushed, so the new name survives a crash. Any failure removes the file
    // and leaves the cause in errno.
    const int fd = ::openat(m_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return refusal();
    const auto failed = [&](int cause) {
        ::close(fd);
        ::unlinkat(m_fd, name, 0);
        // `cause` is taken before close and unlink can change errno, and is put back in errno for
        // the caller.
        return Done::failed(errno = cause);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed(n < 0 ? errno : ENOSPC);
        written += n;
    }
    // The hook is asked once with the file's path before its fsync, and flush() asks again with
    // the folder's path.
    if (hookSet() && refused(Call::Flush, pathOf(name)))
        return failed(errno);
    if (::fsync(fd) != 0)
        return failed(errno);
    if (::close(fd) != 0) {
        const int cause = errno;
        ::unlinkat(m_fd, name, 0);
        return Done::failed(errno = cause);
    }
    if (const Done flushed = flush(); !flushed) {
        ::unlinkat(m_fd, name, 0);
        return Done::failed(errno = flushed.cause());
    }
    return {};
}

Done Folder::lock(LockKind kind) const
{
    if (hookSet() && refused(Call::Lock, m_path))
        return refusal();
    // With LOCK_NB, a conflicting lock makes the call fail at once with EWOULDBLOCK; the lock
    // lasts as long as this Folder's descriptor stays open.
    return doneBy(::flock(m_fd, (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB));
}

HeldLock Folder::lockFile(const char *name, bool create) const
{
    // The lock owns the descriptor only on success; on failure the descriptor is closed, and both
    // m_cause and errno hold why.
    HeldLock lock;
    if (hookSet() && refused(Call::Lock, pathOf(name))) {
        lock.m_cause = errno;
        return lock;
    }
    const int fd = ::openat(m_fd, name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        lock.m_cause = errno;
        return lock;
    }
    // Locked, and still the file under the name: one removed (or replaced)
    // by whoever held it before would hold nothing against the next taker.
    struct stat held {}, named {};
    // A holder that removed or replaced the file after this open leaves the flock on a file no
    // longer under the name: the device or inode then differs, or the name is gone, and ESTALE is
    // given.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lock.m_cause = errno;
    } else if (::fstat(fd, &held) != 0 || !statusOf(name, &named) || held.st_dev != named.st_dev
               || held.st_ino != named.st_ino) {
        lock.m_cause = ESTALE;
    } else {
        lock.m_fd = fd;
        lock.m_cause = 0;
        return lock;
    }
    ::close(fd);
    errno = lock.m_cause;
    return lock;
}

} // namespace kv::platform
