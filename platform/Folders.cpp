#include "platform/Folders.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace kv::platform {

namespace {

int folderFlags(Links links)
{
    return O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::DoNotFollow ? O_NOFOLLOW : 0);
}

} // namespace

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

Folder::Folder(const QString &path, Links links) : m_path(path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), folderFlags(links));
    m_error = m_fd < 0 ? errno : 0;
}

Folder::Folder(const Folder &parent, const QString &name, Links links) : m_path(parent.pathOf(name))
{
    if (!parent.isOpen()) {
        m_error = parent.m_error != 0 ? parent.m_error : EBADF;
        return;
    }
    m_fd = ::openat(parent.fd(), QFile::encodeName(name).constData(), folderFlags(links));
    m_error = m_fd < 0 ? errno : 0;
}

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

QString Folder::pathOf(const QString &name) const
{
    if (m_path.endsWith(QLatin1Char('/')))
        return m_path + name;
    return m_path + QLatin1Char('/') + name;
}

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
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
                mode_t kind = 0;
                switch (entry->d_type) {
                case DT_REG: kind = S_IFREG; break;
                case DT_DIR: kind = S_IFDIR; break;
                case DT_LNK: kind = S_IFLNK; break;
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

bool Folder::sameMount(const Folder &other) const
{
    struct statx mine {}, theirs {};
    if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &mine) == 0
        && ::statx(other.m_fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &theirs) == 0
        && (mine.stx_mask & theirs.stx_mask & STATX_MNT_ID) != 0)
        return mine.stx_mnt_id == theirs.stx_mnt_id;
    struct stat a {}, b {};
    return status(&a) && other.status(&b) && a.st_dev == b.st_dev;
}

int Folder::release()
{
    return std::exchange(m_fd, -1);
}

} // namespace kv::platform
