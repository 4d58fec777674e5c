#pragma once

// Small file and field helpers shared by the builder, the viewer and the
// screen saver.

#include "platform/db/Database.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QProcess;

namespace kv {

// Stores the whole file in a long-binary field of the row being edited or
// added; the caller then updates the row. On failure the user is told
// ("Error:" and the reason) and the field keeps its earlier content.
bool SaveFileToField(db::Recordset &rs, const QString &field, const QString &path);

// Reads a picture field. With an empty fileName the picture is decoded in
// memory and returned, fitted so that its longer side is fitSize when fitSize
// is above 0; an empty field gives a null picture. With a fileName the bytes
// are written to that file in the data folder, which stays for the caller,
// and the result is a null picture. Failures are silent.
QImage LoadFieldPicture(db::Recordset &rs, const QString &field, const QString &fileName, int fitSize);

// The size a picture of `size` takes when its longer side becomes `fit`,
// keeping its proportions (halves round to even); no side is below 1.
QSize FitPictureSize(QSize size, int fit);

// The whole file as text (UTF-8); the empty string when it cannot be read.
QString ReadTextFile(const QString &path);
// Writes the whole file atomically: a failure leaves the old file as it was,
// and *error, when given, says why in words for the user (a full disk, a
// read-only disk, a missing folder). A device is written directly.
bool WriteTextFile(const QString &path, const QString &text, QString *error = nullptr);
bool WriteBinaryFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

bool FolderExists(const QString &path);
QString FileNameFromPath(const QString &path);
// The path with one closing separator ("/" for an empty path).
QString AddBackslash(const QString &path);

// Waits for the process to finish while the event loop keeps running (no
// busy polling); returns its exit code, or -1 when it crashed or never started.
int WaitForProcess(QProcess &process);

// Deletes one exact file. Returns true when the file existed; when it existed
// but could not be deleted, *error says why. (The texts for failed reads and
// writes come from FileErrors.h, which other file code uses too.)
bool DeleteFileIfExists(const QString &path, QString *error = nullptr);
// Deletes the files directly in `folder` whose names match a fixed wildcard
// pattern written by the program. Returns true when at least one matched.
bool DeleteFilesMatching(const QString &folder, const QString &pattern, QString *error = nullptr);
// Deletes every file directly in the folder; false when the folder does not exist.
bool ClearFolder(const QString &folder, QString *error = nullptr);

} // namespace kv
