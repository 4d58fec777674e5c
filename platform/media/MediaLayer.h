#pragma once

// The media layer: one clip at a time under the alias the player uses, driven
// by typed calls. Every call stands for one command of MediaCommands.h, which
// commandFor() gives for the log and for tests. All times are milliseconds.

#include "platform/Result.h"
#include "platform/media/MediaCommands.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace kv::media {

struct OpenRequest {
    QString path;
    DeviceType type = DeviceType::AviVideo;
    // The video surface (VideoSurface::handle()) the picture goes into; 0
    // gives the clip a video window of the layer's own.
    qint64 parentWindow = 0;
};

struct PlayRequest {
    enum class From { Current, Start, Position };
    From from = From::Current;
    int position = 0; // with From::Position
    bool fullScreen = false;
};

enum class PlaybackState { Closed, Stopped, Playing, Paused };

class MediaLayer
{
public:
    virtual ~MediaLayer() = default;

    // Closes what was open under the alias first, so only one clip is open.
    virtual Result<void> open(const OpenRequest &request) = 0;
    // The video's rectangle at its natural size (left and top 0); waits for
    // the clip to load. Fails for a clip without a picture.
    virtual Result<QRect> destination() = 0;
    // The picture at the top left corner of its parent surface, this size.
    virtual Result<void> placeInParent(const QSize &size) = 0;
    // The layer's own video window at 100, 100 on the screen, natural size.
    virtual Result<void> placeOwnWindow() = 0;
    // Waits for the clip to load.
    virtual Result<int> length() = 0;
    virtual Result<void> play(const PlayRequest &request) = 0;
    // Continues from the current position.
    virtual Result<void> resume() = 0;
    virtual Result<void> pause() = 0;
    virtual Result<void> stop() = 0;
    // Moves there and leaves the clip stopped.
    virtual Result<void> seek(int position) = 0;
    // Once playback has run to the end, the position equals the length.
    virtual Result<int> position() = 0;
    virtual Result<void> close() = 0;
    // Every clip the program has opened, through any layer; never fails.
    virtual void closeAll() = 0;
    virtual PlaybackState state() const = 0;
};

// The command a call stands for.
Command commandForOpen(const OpenRequest &request);
Command commandForPlay(const PlayRequest &request);
Command commandFor(Command::Kind kind);
Command commandForSeek(int position);
Command commandForPlacement(const QSize &size);

} // namespace kv::media
