#pragma once

// The vocabulary of the media commands the player and the multimedia dialog
// send: each command as a typed value, its exact text (for the log and for
// tests that compare sequences) and the reading of the replies. The layer
// itself is driven by typed calls (MediaLayer.h); no text from this file is
// ever interpreted, so a file name cannot smuggle in another command.

#include "platform/Result.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

namespace kv::media {

// The device a clip is opened on, from the player's VideoType (0, 1, 2).
enum class DeviceType { AviVideo, MpegVideo, WaveAudio, None };
DeviceType deviceTypeFromVideoType(int videoType);
// "avivideo", "MPEGVideo", "waveaudio", or empty for None.
QByteArray deviceTypeText(DeviceType type);

// Error numbers of the run-time errors a reply can cause in its reader.
inline constexpr int ErrInvalidArgument = 5;
inline constexpr int ErrOverflow = 6;
inline constexpr int ErrTypeMismatch = 13;

// Error numbers of the layer's own failures.
inline constexpr int ErrNoClipOpen = 263;    // nothing open under the alias
inline constexpr int ErrFileNotFound = 275;  // the path names no readable file
inline constexpr int ErrCannotLoad = 296;    // the clip is not a playable medium
inline constexpr int ErrNotReady = 346;      // the clip did not load in time
inline constexpr int ErrNoVideo = 347;       // the clip has no picture
inline constexpr int ErrNoBackend = 348;     // no media backend in this system
inline constexpr int ErrUnsafeCommand = 349; // refused by the formatter

struct Command {
    enum class Kind {
        PlainOpen,
        EmbeddedOpen,
        DestinationQuery,
        EmbeddedPlacement,
        OwnWindowPlacement,
        LengthQuery,
        MillisecondsFormat,
        LongMillisecondsFormat,
        FramesFormat,
        Play,
        PlayFromStart,
        PlayFullScreen,
        PlayFromStartFullScreen,
        PlayFromPosition,
        Resume,
        Pause,
        ButtonPause,
        Stop,
        Seek,
        PositionQuery,
        ScreenPositionQuery,
        WaitingPositionQuery,
        Close,
        CloseAll,
    };
    Kind kind = Kind::CloseAll;
    QString path;                            // the opens
    DeviceType type = DeviceType::None;      // the opens
    qint64 parentWindow = 0;                 // embedded open
    int position = 0;                        // seek, play from position
    QSize size;                              // embedded placement

    friend bool operator==(const Command &, const Command &) = default;
};

// The command's exact text, blanks included. A path holding a double quote
// is refused: quoted, it would end the path early and the rest would read as
// command words.
Result<QByteArray> formatCommand(const Command &command);
// The text for a log line: the command, or a note that it was refused.
QString describeCommand(const Command &command);

// The leading decimal number of a reply (digits with an optional sign and
// decimal point), rounded to the nearest whole number, halves to even; 0
// when the reply does not start with a number or the number is out of range.
int readNumber(QStringView reply);
// The reply up to its first NUL as a whole number, blanks around it allowed;
// anything else fails with a type mismatch.
Result<int> readNumberStrictly(QStringView reply);

// A destination reply "left top width height" split into the video's size.
// No size when the reply does not split: the query failed (empty reply), or
// it lacks its second or third blank.
std::optional<QSize> splitDestination(QStringView reply);
// The reply a destination query gives for a rectangle.
QByteArray destinationReply(const QRect &rect);

} // namespace kv::media
