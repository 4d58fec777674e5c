/*
 * File helpers that report each failure as an Error built by fileError from the path, the QFile
 * and errno. errno is cleared before each checked call, so a stale value from earlier work is not
 * reported.
 */
#include "catalogue-db/FileHelpers.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace kv {

Result<void> SaveFileToField(db::Recordset &rs, const QString &field, const QString &path)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return fileError(path, file, errno, FileAccess::Read);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fileError(path, file, errno, FileAccess::Read);
    if (!rs.setValue(field, bytes))
        return rs.lastError();
    return {};
}

Result<QString> ReadTextFile(const QString &path)
{
    auto bytes = platform::readWholeFile(path);
    if (!bytes)
        return bytes.error();
    return QString::fromUtf8(bytes.value());
}

namespace {

Error failed(const QString &path, const QFileDevice &file)
{
    // errno is captured first, before building the error can overwrite it.
    const int cause = errno;
    return fileError(path, file, cause, FileAccess::Write);
}

} // namespace

Result<void> WriteBinaryFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    // Only existing entries that are neither files nor folders take the direct write. A missing
    // path or a plain file goes through writeWholeFile.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        // A device or a pipe is written as it is: replacing it with a new
        // file, as the atomic write below does, would remove the device.
        QFile device(path);
        errno = 0;
        // A short write or a failed flush counts as a failure.
        if (!device.open(QIODevice::WriteOnly) || device.write(bytes) != bytes.size() || !device.flush())
            return failed(path, device);
        return {};
    }
    return platform::writeWholeFile(path, bytes);
}

Result<void> WriteTextFile(const QString &path, const QString &text)
{
    return WriteBinaryFile(path, text.toUtf8());
}

bool FolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString FileNameFromPath(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString WithTrailingSlash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

Result<bool> DeleteFileIfExists(const QString &path)
{
    const QFileInfo info(path);
    // A missing path or a folder is not an error: false reports that nothing was removed.
    if (!info.exists() || info.isDir())
        return false;
    QFile file(path);
    errno = 0;
    if (!file.remove())
        return fileError(path, file, errno, FileAccess::Write);
    return true;
}

Result<bool> DeleteFilesMatching(const QString &folder, const QString &pattern)
{
    const QDir dir(folder);
    // Hidden and system files are included; QDir::Files leaves subfolders out.
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    Error first;
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        errno = 0;
        // The loop keeps going after a failure, so every file gets a try, and only the first error
        // is returned. On success, true means at least one name matched.
        if (!file.remove() && !first)
            first = fileError(file.fileName(), file, errno, FileAccess::Write);
    }
    if (first)
        return first;
    return !names.isEmpty();
}

Result<bool> ClearFolder(const QString &folder)
{
    // A missing folder gives false, not an error.
    if (!FolderExists(folder))
        return false;
    if (auto deleted = DeleteFilesMatching(folder, QStringLiteral("*")); !deleted)
        return deleted.error();
    return true;
}

} // namespace kv
