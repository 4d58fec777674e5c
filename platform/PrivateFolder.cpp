#include "platform/PrivateFolder.h"

#include "platform/FileErrors.h"
#include "platform/WorkMarks.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

using platform::Folder;
using platform::Links;

constexpr const char *kLockName = ".lock";
constexpr QByteArrayView kMarkKind = "Kestovar work folder ";

// Everything in the folder `name` of `parent` but its lock; then the lock
// file goes and the lock is let go, then the empty folder. While the lock is
// held nobody else removes anything there. A run killed on the way leaves a
// marked folder, which the next run clears.
void removeHeld(const Folder &parent, const char *name, platform::HeldLock &lock)
{
    {
        const Folder folder(parent, name, Links::DoNotFollow);
        if (!folder.isOpen())
            return;
        static_cast<void>(folder.forEachEntry([&folder](const char *entry, mode_t kind) -> Result<bool> {
            if (std::strcmp(entry, kLockName) == 0)
                return false;
            if (kind == S_IFDIR)
                return folder.removeTree(entry).ok();
            return folder.remove(entry).ok();
        }));
        static_cast<void>(folder.remove(kLockName));
    }
    lock.reset();
    static_cast<void>(parent.removeFolder(name));
}

Error notMade(const QString &parent, const QString &path, int cause)
{
    Error error = fileError(path, cause, FileAccess::Write);
    error.description = QStringLiteral("No private folder could be made in %1. %2")
                            .arg(QDir::toNativeSeparators(parent), error.description);
    return error;
}

} // namespace

bool isWorkFolderName(const QString &name, const QString &prefix)
{
    return name.size() > prefix.size() && name.startsWith(prefix, Qt::CaseInsensitive)
           && platform::isWorkMark(QFile::encodeName(name.mid(prefix.size())), kMarkKind);
}

PrivateFolder::PrivateFolder(QString parent, QString name, platform::HeldLock lock)
    : m_parent(std::move(parent)), m_name(std::move(name)), m_path(QDir(m_parent).filePath(m_name)),
      m_lock(std::move(lock))
{
}

PrivateFolder::~PrivateFolder()
{
    if (!m_lock.isHeld())
        return;
    const Folder parent(m_parent);
    if (parent.isOpen())
        removeHeld(parent, QFile::encodeName(m_name).constData(), m_lock);
}

void PrivateFolder::leave()
{
    m_lock.reset();
}

Result<std::unique_ptr<PrivateFolder>> PrivateFolder::make(const QString &parent, const QString &prefix)
{
    if (parent.isEmpty() || !QDir::isAbsolutePath(parent))
        return Error{ErrFilePathNotFound,
                     QStringLiteral("No private folder could be made: the folder for temporary files is not there.")};
    const Folder in(parent);
    if (!in.isOpen())
        return notMade(parent, parent, in.openError());
    // The folder has its mark, its name, as it is made. Until its lock is
    // taken another run may take it for a killed run's and remove it: then
    // the next name is tried, and the folder left behind is that run's to
    // clear.
    int cause = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = QFile::encodeName(prefix) + platform::newWorkMark(kMarkKind);
        const platform::Done made = in.makeFolder(name.constData(), 0700);
        if (!made) {
            if (made.cause() == EEXIST)
                continue;
            return notMade(parent, in.pathOf(name.constData()), made.cause());
        }
        const Folder folder(in, name.constData(), Links::DoNotFollow);
        platform::HeldLock lock =
            folder.isOpen() ? folder.lockFile(kLockName, true) : platform::HeldLock();
        if (lock.isHeld())
            return std::unique_ptr<PrivateFolder>(new PrivateFolder(parent, QFile::decodeName(name), std::move(lock)));
        cause = folder.isOpen() ? lock.cause() : folder.openError();
        if (cause == EWOULDBLOCK || cause == ESTALE || cause == ENOENT)
            continue;
        // Not this run's to use, nor anyone's: gone again. (A lock refused
        // by a file system that cannot lock leaves the folder as a killed
        // run would: marked, for the next run that can to clear.)
        static_cast<void>(in.removeFolder(name.constData()));
        return notMade(parent, folder.isOpen() ? folder.pathOf(kLockName) : folder.path(), cause);
    }
    return notMade(parent, parent, cause);
}

QStringList removeAbandonedFolders(const QString &parent, const QString &prefix,
                                   const std::function<bool(const QString &folder)> &beforeRemoving)
{
    QStringList removed;
    if (parent.isEmpty() || prefix.isEmpty())
        return removed;
    // Read a block at a time: the parent may be a folder of a great many
    // files (a web site's), of which only these few folders are kept.
    const Folder folder(parent);
    if (!folder.isOpen())
        return removed;
    QStringList names;
    // A name is decoded only when its bytes could begin with the prefix.
    const QByteArray bytes = QFile::encodeName(prefix);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    static_cast<void>(folder.forEachEntry([&](const char *entry, mode_t kind) -> Result<bool> {
        if (kind == S_IFDIR && (!ascii || ::strncasecmp(entry, bytes.constData(), std::size_t(bytes.size())) == 0)) {
            const QString name = QFile::decodeName(entry);
            if (isWorkFolderName(name, prefix))
                names << name;
        }
        return false;
    }));
    names.sort();
    for (const QString &name : names) {
        const QByteArray encoded = QFile::encodeName(name);
        const QString path = folder.pathOf(name);
        // What is looked at is the folder itself, opened without following
        // a link: a link named like the folders (one put there after the
        // listing too) leads nowhere. In a shared /tmp, another user's
        // folders are theirs to clear; one of this user's, once seen to be
        // that, cannot be swapped for anything else by anyone but its owner
        // (the sticky folder lets nobody else rename or remove it).
        platform::HeldLock lock;
        {
            const Folder held(folder, encoded.constData(), Links::DoNotFollow);
            if (!held.isOpen())
                continue;
            struct stat info {};
            if (!held.status(&info) || info.st_uid != ::getuid())
                continue;
            // Made here when the run was killed before its lock was.
            lock = held.lockFile(kLockName, true);
        }
        if (!lock.isHeld() || (beforeRemoving && !beforeRemoving(path)))
            continue;
        removeHeld(folder, encoded.constData(), lock);
        if (!platform::entryExists(path))
            removed << path;
    }
    return removed;
}

} // namespace kv
