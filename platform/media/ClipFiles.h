#pragma once

// A stored clip written out for playback. A clip whose type is not known
// (platform/media/MediaTypes.h) is refused rather than opened with whatever
// device was used last.

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace kv::media {

// Writes `bytes` to a new file of the program's private temporary folder,
// named by the program and ending in the extension of the type of
// `originalName`, so no name taken from the catalogue reaches the file
// system. Refuses a clip of unknown type; the caller deletes the file after
// use.
Result<QString> writeClipForPlayback(const QByteArray &bytes, const QString &originalName);

} // namespace kv::media
