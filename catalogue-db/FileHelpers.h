#pragma once

// Small file and field helpers shared by the builder, the viewer and the
// screen saver (a picture field's decoding is in FieldPictures.h). They never talk to the user: a failure comes back as an
// Error whose description is a sentence the caller can show as it stands.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>

namespace kv {

// Stores the whole file in a long-binary field of the row being edited or
// added; the caller then updates the row. On failure the field keeps its
// earlier content and the error says why (what the user is shown is "Error:"
// followed by the description).
Result<void> SaveFileToField(db::Recordset &rs, const QString &field, const QString &path);

// The whole file as text (UTF-8): a regular file of at most
// platform::kDefaultMaxFileBytes.
Result<QString> ReadTextFile(const QString &path);
// Writes the whole file atomically: a failure leaves the old file as it was,
// and the error says why in words for the user (a full disk, a read-only
// disk, a missing folder). A device is written directly.
Result<void> WriteTextFile(const QString &path, const QString &text);
Result<void> WriteBinaryFile(const QString &path, const QByteArray &bytes);

bool FolderExists(const QString &path);
QString FileNameFromPath(const QString &path);
// The path with one closing separator ("/" for an empty path).
QString WithTrailingSlash(const QString &path);

// Deletes one exact file. The value says whether the file existed; an error
// means it existed but could not be deleted. (The texts for failed reads and
// writes come from FileErrors.h, which other file code uses too.)
Result<bool> DeleteFileIfExists(const QString &path);
// Deletes the files directly in `folder` whose names match a fixed wildcard
// pattern written by the program. The value says whether at least one
// matched; the error, when some could not be deleted, names the first (the
// others are still deleted).
Result<bool> DeleteFilesMatching(const QString &folder, const QString &pattern);
// Deletes every file directly in the folder; the value is false when the
// folder does not exist.
Result<bool> ClearFolder(const QString &folder);

} // namespace kv
