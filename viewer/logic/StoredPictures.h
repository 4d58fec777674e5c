#pragma once

// Pictures the viewer takes out of the catalogue file or from the paths it
// names. The file comes from outside the program: a stored picture goes
// through a file of a fixed name in the private temporary folder, never one
// named by the file, and a picture that is missing, cannot be decoded or is
// too large shows nothing instead of failing what shows it.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QImage>
#include <QString>

#include <optional>

namespace kv::viewer {

// Copies the bytes of a long-binary field of the row `rs` stands on to
// `fileName` (a name the program chose, without a folder; "readtmp.jpg" when
// empty) in `tempFolder`, replacing the file. Nothing is written for an
// empty or Null field (nullopt). The path of the file written otherwise,
// which the caller deletes after use. A field that cannot be read or a file
// that cannot be written is the error.
Result<std::optional<QString>> ExtractFieldToFile(db::Recordset &rs, const QString &field,
                                                  const QString &tempFolder, const QString &fileName = {});

// The picture of a long-binary field, taken out through "readtmp.jpg" and
// loaded, the file deleted; a null picture for an empty field or bytes that
// are no picture that can be shown.
Result<QImage> ExtractFieldPicture(db::Recordset &rs, const QString &field, const QString &tempFolder);

// The picture a file names; null when there is none that can be shown.
QImage PictureOfFile(const QString &path);

// The picture a row names: its `blobField`'s bytes, through the file
// `tempName`, when `pathField` holds "[Database Image]" (compared exactly),
// else the file `pathField` names (trimmed when asked). Null when there is
// none that can be shown.
Result<QImage> RowPicture(db::Recordset &rs, const QString &pathField, const QString &blobField,
                          const QString &tempFolder, const QString &tempName, bool trimPath);

} // namespace kv::viewer
