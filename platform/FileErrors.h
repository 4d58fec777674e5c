#pragma once

// Sentences for the user about a file that could not be read or written,
// naming the file and the cause in words ("not enough space on the disk")
// rather than the system's terse or empty error text. Every file reader and
// writer and the database layer take their texts from here, so one cause
// reads the same wherever it happens.

#include "platform/Result.h"

#include <QString>

class QFileDevice;

namespace kv {

enum class FileAccess { Read, Write };

// The numbers a failed file access reports, in the numbering the program has
// always used for file errors.
enum FileErrorNumber : int {
    ErrFileMissing = 53,
    ErrFileDeviceIo = 57,
    ErrFileDiskFull = 61,
    ErrFilePermission = 70,
    ErrFileAccess = 75, // anything else, a read-only disk included
    ErrFilePathNotFound = 76
};

// The same sentences as below, with the number that goes with the cause.
Error fileError(const QString &path, int errorNumber, FileAccess access);
Error fileError(const QString &path, const QFileDevice &file, int errorNumber, FileAccess access);

// For the errno that the failing call left (0 when none is known).
QString fileErrorText(const QString &path, int errorNumber, FileAccess access);
// For a QFileDevice whose last operation failed. `errorNumber` is errno read
// right after the failing call; when it names no cause of its own, the
// device's error text is searched for one, and its text is used as it stands
// when nothing better is known.
QString fileErrorText(const QString &path, const QFileDevice &file, int errorNumber, FileAccess access);

QString diskFullText(const QString &path);
// A path that names a FIFO, a device or a folder where a file is read or replaced.
QString notRegularFileText(const QString &path);
QString fileTooLargeText(const QString &path, qint64 maxBytes);
// A database file another program holds for the moment, or one that cannot be written.
QString databaseInUseText(const QString &path);
QString databaseReadOnlyText(const QString &path);

} // namespace kv
