#include "setupkit/setup/InstallWork.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::setup {

namespace {

constexpr QLatin1StringView kNewFolder{"new"};
constexpr QLatin1StringView kOldFolder{"old"};
constexpr QLatin1StringView kJournal{"journal"};
constexpr QLatin1StringView kLock{"lock"};

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

Error linkText(const QString &path)
{
    return Error{ErrFileAccess, QStringLiteral("'%1' in the install folder is a symbolic link; setup does not write "
                                               "through it. Remove the link, or choose another folder.")
                                    .arg(QDir::toNativeSeparators(path))};
}

Error folderInTheWayText(const QString &path)
{
    return Error{ErrFileAccess, QStringLiteral("'%1' is a folder, where setup must put a file of the same name. Move "
                                               "the folder away, or choose another install folder.")
                                    .arg(QDir::toNativeSeparators(path))};
}

Error fileInTheWayText(const QString &path)
{
    return Error{ErrFileAccess, QStringLiteral("'%1' is a file, where setup must make a folder of the same name. Move "
                                               "the file away, or choose another install folder.")
                                    .arg(QDir::toNativeSeparators(path))};
}

Result<void> renamePath(const QString &from, const QString &to)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        return fileError(to, errno, FileAccess::Write);
    return {};
}

// The run number in a work folder's name, or 0.
qint64 ownerOf(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\.setup-(\d+)-[A-Za-z0-9]+$)"));
    const auto match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Whether the run that made the work folder `path` has ended: its lock is
// free (or was never taken) and its process is gone. A run whose process is
// alive keeps its folder even with the lock free: it may be between making
// the folder and locking it.
bool runHasEnded(const QString &path, qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    const int fd = ::open(encoded(QDir(path).filePath(kLock)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        if (held)
            return false;
    }
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

bool isWorkFolderName(const QString &name)
{
    return name.startsWith(QLatin1String(".setup-"), Qt::CaseInsensitive);
}

InstallWork::InstallWork(QString target, QString path, int lockFd)
    : m_target(std::move(target)), m_path(std::move(path)), m_lockFd(lockFd)
{
}

InstallWork::~InstallWork()
{
    QDir(m_path).removeRecursively();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

Result<std::unique_ptr<InstallWork>> InstallWork::create(const QString &target)
{
    // The owner's process number in the name tells the next run whether the
    // folder's owner still lives, even before it has taken its lock.
    QByteArray pattern = encoded(QDir(target).filePath(QStringLiteral(".setup-%1-XXXXXX").arg(::getpid())));
    if (!::mkdtemp(pattern.data()))
        return fileError(target, errno, FileAccess::Write);
    const QString path = QFile::decodeName(pattern);
    const int fd = ::open(encoded(QDir(path).filePath(kLock)).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const Error error = fileError(QDir(path).filePath(kLock), errno, FileAccess::Write);
        if (fd >= 0)
            ::close(fd);
        QDir(path).removeRecursively();
        return error;
    }
    std::unique_ptr<InstallWork> work(new InstallWork(target, path, fd));
    for (const QLatin1StringView sub : {kNewFolder, kOldFolder}) {
        if (::mkdir(encoded(QDir(path).filePath(sub)).constData(), 0700) != 0)
            return fileError(QDir(path).filePath(sub), errno, FileAccess::Write);
    }
    return work;
}

QString InstallWork::newFolder() const
{
    return QDir(m_path).filePath(kNewFolder);
}

Result<void> InstallWork::note(char step, const QString &relative, const QString &stored)
{
    QFile journal(QDir(m_path).filePath(kJournal));
    errno = 0;
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append))
        return fileError(journal.fileName(), journal, errno, FileAccess::Write);
    const QByteArray line = QByteArray(1, step) + ' ' + QUrl::toPercentEncoding(relative) + ' '
                            + QUrl::toPercentEncoding(stored) + '\n';
    errno = 0;
    if (journal.write(line) != line.size() || !journal.flush())
        return fileError(journal.fileName(), journal, errno, FileAccess::Write);
    return {};
}

Result<void> InstallWork::moveIntoPlace(const QString &stored, const QString &relative)
{
    const QDir target(m_target);
    const QStringList parts = relative.split(QLatin1Char('/'));
    // The folders on the way: made when missing, never a link followed.
    QString folder;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder = folder.isEmpty() ? parts[i] : folder + QLatin1Char('/') + parts[i];
        const QString path = target.filePath(folder);
        switch (platform::entryKind(path)) {
        case 0:
            if (auto noted = note('D', folder); !noted)
                return noted;
            if (::mkdir(encoded(path).constData(), 0755) != 0)
                return fileError(path, errno, FileAccess::Write);
            break;
        case S_IFDIR:
            break;
        case S_IFLNK:
            return linkText(path);
        default:
            return fileInTheWayText(path);
        }
    }
    // What has the file's name is moved aside, a link as a link, and kept
    // until the whole install has succeeded.
    const QString destination = target.filePath(relative);
    switch (platform::entryKind(destination)) {
    case 0:
        break;
    case S_IFDIR:
        return folderInTheWayText(destination);
    default: {
        const QString aside = QDir(QDir(m_path).filePath(kOldFolder)).filePath(relative);
        if (!QDir().mkpath(QFileInfo(aside).absolutePath()))
            return fileError(aside, EACCES, FileAccess::Write);
        if (auto noted = note('B', relative); !noted)
            return noted;
        if (auto moved = renamePath(destination, aside); !moved)
            return moved;
        break;
    }
    }
    if (auto noted = note('N', relative, stored); !noted)
        return noted;
    return renamePath(QDir(newFolder()).filePath(stored), destination);
}

void InstallWork::undo()
{
    undoJournal(m_target, m_path);
    QFile::remove(QDir(m_path).filePath(kJournal));
}

void undoJournal(const QString &target, const QString &workFolder)
{
    QFile journal(QDir(workFolder).filePath(kJournal));
    if (!journal.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lines = journal.readAll().split('\n');
    std::reverse(lines.begin(), lines.end());
    const QDir folder(target);
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3 || fields[0].size() != 1)
            continue;
        const QString relative = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[1]));
        const QString stored = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
        const QString path = folder.filePath(relative);
        switch (fields[0][0]) {
        case 'N':
            // Moved in when it is no longer among the new files.
            if (platform::entryKind(QDir(QDir(workFolder).filePath(kNewFolder)).filePath(stored)) == 0
                && platform::entryKind(path) == S_IFREG)
                ::unlink(encoded(path).constData());
            break;
        case 'B': {
            const QString aside = QDir(QDir(workFolder).filePath(kOldFolder)).filePath(relative);
            if (platform::entryKind(aside) != 0)
                ::rename(encoded(aside).constData(), encoded(path).constData());
            break;
        }
        case 'D':
            ::rmdir(encoded(path).constData());
            break;
        default:
            break;
        }
    }
}

QStringList removeStaleWork(const QString &target)
{
    QStringList removed;
    const QDir folder(target);
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        const qint64 pid = ownerOf(entry);
        const QString path = folder.filePath(entry);
        if (pid == 0 || !runHasEnded(path, pid))
            continue;
        undoJournal(target, path);
        if (QDir(path).removeRecursively())
            removed << path;
    }
    return removed;
}

} // namespace kv::setup
