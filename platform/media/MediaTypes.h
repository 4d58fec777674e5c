#pragma once

// How the hosts of the media player (the builder's test of an item's clips,
// the viewer's item window) choose the player's device and type: from the
// last three characters of the clip's file name, upper-cased. The item row
// keeps the same three characters as the clip's type.

#include <QString>

#include <optional>

namespace kv::media {

// The player's DeviceType and VideoTypes values; the control declares the
// same numbers as its own enumerations.
enum class Device { Audio = 0, Video = 1 };
enum class VideoType { AVIVideo = 0, MPEGVideo = 1, WaveAudio = 2 };

struct MediaType {
    Device device;
    VideoType videoType;
    friend bool operator==(const MediaType &, const MediaType &) = default;
};

// The last three characters of `path`, upper-cased; all of it when it is
// shorter. What the item row stores as mmaudiotype and mmvideotype.
QString MediaTypeField(const QString &path);

// "AVI": AVI video; "MPG" and "PEG": MPEG video; "MP3": audio through the
// MPEG device; "WAV": wave audio. Nothing for any other ending: the player
// cannot be told how to open such a file.
std::optional<MediaType> MediaTypeOf(const QString &path);

// The endings MediaTypeOf knows, for telling the user what can be played.
QString PlayableEndings();

// The message for a clip whose type is not known.
QString UnknownClipMessage(const QString &path);

// The file extension, lower case and without the dot, under which a clip of
// this type is written out for playback.
QString PlaybackExtension(MediaType type);

} // namespace kv::media
