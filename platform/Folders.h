#pragma once

// Folders looked at and worked in through a descriptor, for every program
// that removes or replaces files among the user's: the web generator, the
// uninstaller, the builder's maintenance and the private work folders. A
// folder held open stays the same folder whatever is renamed on the way to
// it meanwhile, and its entries are worked on by name, never by a path
// looked up again.

#include "platform/FileErrors.h"
#include "platform/Result.h"

#include <QString>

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

class Folder
{
public:
    // A folder that is not open (error() says nothing was tried).
    Folder() = default;
    // Opens `path` for reading its entries; with DoNotFollow a link there is
    // refused as not a folder (ENOTDIR) rather than followed.
    explicit Folder(const QString &path, Links links = Links::Follow);
    // The folder `name` directly inside `parent`, opened the same way.
    Folder(const Folder &parent, const QString &name, Links links = Links::Follow);
    // One that could not be opened, for a caller that knows why.
    static Folder failed(const QString &path, int error);
    ~Folder();
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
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
    // Whether `other` is on the same mount as this folder, so that a rename
    // between them can work: told apart by the mounts' identities where the
    // system gives them (a folder mounted over with a part of the same file
    // system is another mount), else by their devices.
    bool sameMount(const Folder &other) const;

    // Calls `each` with the name and kind (as kindOf, a link not followed)
    // of every entry but "." and "..", read a block at a time: the folders
    // worked in may hold a hundred thousand files, and a list of them all
    // would be a program's largest piece of memory. `each` may remove or
    // rename away the entry it is given; since a folder changed while it is
    // read need not show every entry that stayed, the folder is read again
    // until a reading finds nothing to do (`each` says whether it did
    // something). An error of `each` ends the walk and is returned.
    Result<void> forEachEntry(const std::function<Result<bool>(const char *name, mode_t kind)> &each) const;

    // Hands the descriptor over to the caller, who closes it; the Folder is
    // then no longer open.
    int release();

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace kv::platform
