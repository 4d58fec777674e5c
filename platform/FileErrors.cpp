/*
 * Turns a failed file access into a sentence for the user and, through fileError, a matching error
 * number. A raw errno, or a QFileDevice together with an errno that may be stale, is reduced to
 * one of the known causes. fileErrorText picks the sentence for that cause and for reading or
 * writing, numberFor picks the number, and fileError pairs them. When the device overloads find no
 * cause, they fall back to the device's own text. Every path is shown with native separators.
 */
#include "platform/FileErrors.h"

#include <QDir>
#include <QFileDevice>
#include <QLocale>

#include <cerrno>
#include <cstring>

namespace kv {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The causes that get a sentence of their own.
constexpr int kKnownCauses[] = {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, ENOENT, EISDIR, EIO, ETXTBSY};

// A linear scan over the listed causes. 0 is not among them, so causeOf treats "no errno" as
// unknown.
bool isKnownCause(int errorNumber)
{
    for (int e : kKnownCauses) {
        if (e == errorNumber)
            return true;
    }
    return false;
}

// The cause a failed device reports: errno when it names one, else the one
// the device's text describes (errno may have been overwritten by clean-up
// after the failure), else 0.
int causeOf(const QFileDevice &file, int errorNumber)
{
    if (isKnownCause(errorNumber))
        return errorNumber;
    const QString text = file.errorString();
    for (int e : kKnownCauses) {
        // Each known cause's strerror wording is looked for in the device's text,
        // case-insensitively. The first listed cause that matches wins, so the order of
        // kKnownCauses decides between two matches.
        if (text.contains(QString::fromLocal8Bit(std::strerror(e)), Qt::CaseInsensitive))
            return e;
    }
    return 0;
}

int numberFor(int errorNumber, FileAccess access)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return ErrFileDiskFull;
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return ErrFilePermission;
    // On a write the file is being created, so a missing entry means its folder is missing and it
    // maps to path-not-found. On a read it maps to file-missing.
    case ENOENT:
        return access == FileAccess::Write ? ErrFilePathNotFound : ErrFileMissing;
    case EIO:
        return ErrFileDeviceIo;
    // EROFS, EISDIR and every unlisted errno land here, even though some of them have sentences of
    // their own.
    default:
        return ErrFileAccess;
    }
}

} // namespace

QString diskFullText(const QString &path)
{
    return QStringLiteral("There is not enough space on the disk to write '%1'.").arg(shown(path));
}

QString notRegularFileText(const QString &path)
{
    return QStringLiteral("%1 is not a regular file.").arg(shown(path));
}

QString fileTooLargeText(const QString &path, qint64 maxBytes)
{
    // The C locale keeps the figure independent of the user's locale. With precision 0 and IEC
    // units, 1048576 shows as "1 MiB".
    return QStringLiteral("The file %1 is larger than %2.")
        .arg(shown(path), QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeIecFormat));
}

QString databaseInUseText(const QString &path)
{
    return QStringLiteral("The database file '%1' is in use by another program. Try again in a moment.")
        .arg(shown(path));
}

QString databaseReadOnlyText(const QString &path)
{
    return QStringLiteral("The database file '%1' is read-only.").arg(shown(path));
}

QString fileErrorText(const QString &path, int errorNumber, FileAccess access)
{
    const bool writing = access == FileAccess::Write;
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return diskFullText(path);
    case EROFS:
        return QStringLiteral("'%1' cannot be written: the disk that holds it is read-only.").arg(shown(path));
    case EACCES:
    case EPERM:
        return writing ? QStringLiteral("You do not have permission to write '%1'.").arg(shown(path))
                       : QStringLiteral("You do not have permission to read '%1'.").arg(shown(path));
    case ENOENT:
        return writing ? QStringLiteral("The folder for '%1' does not exist.").arg(shown(path))
                       : QStringLiteral("The file '%1' was not found.").arg(shown(path));
    case EISDIR:
        return QStringLiteral("'%1' is a folder, not a file.").arg(shown(path));
    case EIO:
        return writing ? QStringLiteral("The disk reported an error while '%1' was written.").arg(shown(path))
                       : QStringLiteral("The disk reported an error while '%1' was read.").arg(shown(path));
    case ETXTBSY:
        return QStringLiteral("'%1' is in use by another program.").arg(shown(path));
    default:
        break;
    }
    // A nonzero cause with no sentence of its own still names the system's strerror text after the
    // direction.
    if (errorNumber != 0)
        return QStringLiteral("'%1' could not be %2: %3.")
            .arg(shown(path), writing ? QStringLiteral("written") : QStringLiteral("read"),
                 QString::fromLocal8Bit(std::strerror(errorNumber)));
    // Reached only for errorNumber 0: a sentence with no cause at all.
    return writing ? QStringLiteral("'%1' could not be written.").arg(shown(path))
                   : QStringLiteral("'%1' could not be read.").arg(shown(path));
}

QString fileErrorText(const QString &path, const QFileDevice &file, int errorNumber, FileAccess access)
{
    const int cause = causeOf(file, errorNumber);
    if (cause != 0)
        return fileErrorText(path, cause, access);
    const QString text = file.errorString();
    // An empty or generic device text tells nothing, so it gets the causeless sentence. Any other
    // text is quoted as it stands, and no period is added after it.
    if (text.isEmpty() || text == QLatin1String("Unknown error"))
        return fileErrorText(path, 0, access);
    return QStringLiteral("'%1' could not be %2: %3")
        .arg(shown(path), access == FileAccess::Write ? QStringLiteral("written") : QStringLiteral("read"), text);
}

Error fileError(const QString &path, int errorNumber, FileAccess access)
{
    return Error{numberFor(errorNumber, access), fileErrorText(path, errorNumber, access)};
}

Error fileError(const QString &path, const QFileDevice &file, int errorNumber, FileAccess access)
{
    // The number comes from the same resolved cause as the text, so the two agree. With no cause
    // found, causeOf gives 0 and the number falls to ErrFileAccess.
    return Error{numberFor(causeOf(file, errorNumber), access), fileErrorText(path, file, errorNumber, access)};
}

} // namespace kv
