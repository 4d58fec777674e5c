#pragma once

// What kind of clip a file is, from its name, and a stored clip written out
// for playback. A file whose kind is not known is refused rather than opened
// with whatever device was used last.

#include "platform/Result.h"
#include "platform/media/MediaCommands.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv::media {

struct ClipKind {
    bool video = false;  // the clip has a picture
    int videoType = 0;   // the player's VideoType: 0 AVI, 1 MPEG, 2 wave
    QString extension;   // lower case, without the dot

    friend bool operator==(const ClipKind &, const ClipKind &) = default;
};

// By the file name's extension, without regard to case.
std::optional<ClipKind> clipKindOf(const QString &fileName);

// The message for a clip whose kind is not known.
QString unknownClipMessage(const QString &fileName);

// Writes `bytes` to a new file of the program's private temporary folder,
// named by the program and ending in the extension of the kind of
// `originalName`, so no name taken from the catalogue reaches the file
// system. Refuses a clip of unknown kind; the caller deletes the file after
// use.
Result<QString> writeClipForPlayback(const QByteArray &bytes, const QString &originalName);

} // namespace kv::media
