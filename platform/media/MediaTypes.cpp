/*
 * Maps the ending of a clip's file name to the player's device and video type. It also maps a type
 * back to the extension under which a playback copy is written.
 */
#include "platform/media/MediaTypes.h"

#include <QFileInfo>

namespace kv::media {

QString MediaTypeField(const QString &path)
{
    // right(3) returns the whole string when it is shorter, so "go" gives "GO".
    return path.right(3).toUpper();
}

std::optional<MediaType> MediaTypeOf(const QString &path)
{
    const QString ending = MediaTypeField(path);
    if (ending == QLatin1String("AVI"))
        return MediaType{Device::Video, VideoType::AVIVideo};
    // "PEG" is the end of ".mpeg".
    if (ending == QLatin1String("MPG") || ending == QLatin1String("PEG"))
        return MediaType{Device::Video, VideoType::MPEGVideo};
    if (ending == QLatin1String("MP3"))
        return MediaType{Device::Audio, VideoType::MPEGVideo};
    if (ending == QLatin1String("WAV"))
        return MediaType{Device::Audio, VideoType::WaveAudio};
    return std::nullopt;
}

QString PlayableEndings()
{
    return QStringLiteral("WAV, MP3, AVI, MPG or MPEG");
}

QString UnknownClipMessage(const QString &path)
{
    return QStringLiteral("\"%1\" is not a clip the player can open. Choose a %2 file.")
        .arg(QFileInfo(path).fileName(), PlayableEndings());
}

// Wave is tested first, and any other audio is written as MP3. An MPEG video clip named ".mpeg" is
// written out as "mpg".
QString PlaybackExtension(MediaType type)
{
    if (type.videoType == VideoType::WaveAudio)
        return QStringLiteral("wav");
    if (type.device == Device::Audio)
        return QStringLiteral("mp3");
    return type.videoType == VideoType::AVIVideo ? QStringLiteral("avi") : QStringLiteral("mpg");
}

} // namespace kv::media
