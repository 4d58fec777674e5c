#include "platform/PrivateFolder.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

const QString kLockName = QStringLiteral(".lock");

QByteArray lockPath(const QString &folder)
{
    return QFile::encodeName(QDir(folder).filePath(kLockName));
}

// Everything in the folder but its lock; then the lock file goes and the
// lock is let go, then the empty folder. While the lock is held nobody else
// removes anything here.
void removeHeld(const QString &folder, int lockFd)
{
    const QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == kLockName)
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    ::unlink(lockPath(folder).constData());
    ::close(lockFd);
    QDir().rmdir(folder);
}

Error notMade(const QString &parent, const QString &path, int cause)
{
    Error error = fileError(path, cause, FileAccess::Write);
    error.description = QStringLiteral("No private folder could be made in %1. %2")
                            .arg(QDir::toNativeSeparators(parent), error.description);
    return error;
}

} // namespace

PrivateFolder::PrivateFolder(QString path, int lockFd) : m_path(std::move(path)), m_lockFd(lockFd) {}

PrivateFolder::~PrivateFolder()
{
    if (m_lockFd >= 0)
        removeHeld(m_path, m_lockFd);
}

void PrivateFolder::leave()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

Result<std::unique_ptr<PrivateFolder>> PrivateFolder::make(const QString &parent, const QString &prefix)
{
    if (parent.isEmpty() || !QDir::isAbsolutePath(parent))
        return Error{ErrFilePathNotFound,
                     QStringLiteral("No private folder could be made: the folder for temporary files is not there.")};
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    errno = 0;
    // mkdtemp makes it 0700 under a name nobody had.
    if (::mkdtemp(pattern.data()) == nullptr)
        return notMade(parent, parent, errno);
    const QString path = QFile::decodeName(pattern);
    // The lock is taken under another name and then renamed: a ".lock" that
    // can be seen is always held, so nobody takes a folder being made for
    // an abandoned one. The descriptor is not handed to child programs,
    // which could outlive this one.
    const QByteArray taking = QFile::encodeName(QDir(path).filePath(QStringLiteral(".lock-taking")));
    errno = 0;
    const int fd = ::open(taking.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(taking.constData(), lockPath(path).constData()) != 0) {
        const int cause = errno;
        if (fd >= 0)
            ::close(fd);
        QDir(path).removeRecursively();
        return notMade(parent, QFile::decodeName(taking), cause);
    }
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(path, fd));
}

QStringList removeAbandonedFolders(const QString &parent, const QString &prefix,
                                   const std::function<bool(const QString &folder)> &beforeRemoving)
{
    QStringList removed;
    if (parent.isEmpty() || prefix.isEmpty())
        return removed;
    // Read a block at a time: the parent may be a folder of a great many
    // files (a web site's), of which only these few folders are kept.
    const platform::Folder folder(parent);
    QStringList names;
    // A name is decoded only when its bytes could begin with the prefix.
    const QByteArray bytes = QFile::encodeName(prefix);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    static_cast<void>(folder.forEachEntry([&](const char *entry, mode_t kind) -> Result<bool> {
        if (kind == S_IFDIR && (!ascii || ::strncasecmp(entry, bytes.constData(), std::size_t(bytes.size())) == 0)) {
            const QString name = QFile::decodeName(entry);
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                names << name;
        }
        return false;
    }));
    names.sort();
    for (const QString &name : names) {
        const QString path = QDir(parent).filePath(name);
        // What is looked at is the folder itself, opened without following
        // a link: a link named like the folders (one put there after the
        // listing too) leads nowhere. In a shared /tmp, another user's
        // folders are theirs to clear; one of this user's, once seen to be
        // that, cannot be swapped for anything else by anyone but its owner
        // (the sticky folder lets nobody else rename or remove it).
        const platform::Folder held(folder, name, platform::Links::DoNotFollow);
        if (!held.isOpen())
            continue;
        struct stat info {};
        const bool own = held.status(&info) && info.st_uid == ::getuid();
        const int fd =
            own ? ::openat(held.fd(), QFile::encodeName(kLockName).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW) : -1;
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || (beforeRemoving && !beforeRemoving(path))) {
            ::close(fd);
            continue;
        }
        removeHeld(path, fd);
        if (!QFileInfo::exists(path))
            removed << path;
    }
    return removed;
}

} // namespace kv
