#pragma once

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace kv::catalogue {

// The item table's fields in their fixed order: export, import and their
// captions address them by position (0 to 30).
const QStringList &itemFieldNames();
constexpr int kItemFieldCount = 31;

// Captions of the viewer's order form that a catalogue may rename.
const QStringList &orderLabelNames();
// Label names whose "$$MY" + name + "$$" tokens the web templates carry.
const QStringList &webLabelNames();

// The markers a file name field holds in place of a path; the builder
// writes them, every program reads them.
// What a picture's path field (a catalogue's banner and logo, a category's
// logo, an item's picture file) holds when the picture's bytes are stored in
// the row itself.
inline const QString kStoredPictureMarker = QStringLiteral("[Database Image]");
// What an item's picture file holds when the item shows no picture.
inline const QString kNoPictureMarker = QStringLiteral("[No Image]");
// What an item's sound and video file names hold when a build has stored the
// clip's bytes in the row (mmaudiofilename and Audio, mmvideofilename and
// Video).
inline const QString kStoredAudioMarker = QStringLiteral("[Database Audio]");
inline const QString kStoredVideoMarker = QStringLiteral("[Database Video]");

// Creates every table, index and relation of a catalogue database.
Result<void> createSchema(db::Database &db);
// Fills the rows a fresh template holds: label lists and the two colour schemes.
Result<void> fillTemplateRows(db::Database &db);
// Writes a new template file: keyed with `key` (plaintext when empty), schema
// and rows. Refuses an existing file.
Result<void> createTemplateDatabase(const QString &path, const QByteArray &key);

} // namespace kv::catalogue
