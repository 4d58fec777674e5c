#pragma once

// Where a clip's picture is shown: an area inside a window (the player's
// video area) or the layer's own video window. The media layer finds an area
// by the handle the open names, as the command names a parent window, so the
// logic that opens a clip never holds a window. Implemented by the widgets in
// platform/media/widgets.

#include <QRect>
#include <QtGlobal>

class QVideoSink;

namespace kv::media {

class VideoSurface
{
public:
    VideoSurface();
    virtual ~VideoSurface();
    VideoSurface(const VideoSurface &) = delete;
    VideoSurface &operator=(const VideoSurface &) = delete;

    // Never 0, unique in the process while the surface lives.
    qint64 handle() const { return m_handle; }
    static VideoSurface *find(qint64 handle);

    virtual QVideoSink *videoSink() = 0;
    // Inside a window: the picture's rectangle in the area. For the own
    // window: the window's place on the screen.
    virtual void place(const QRect &rect) = 0;
    // A clip starts or stops showing its picture here.
    virtual void setShown(bool shown) = 0;
    virtual void setFullScreen(bool fullScreen) = 0;

private:
    qint64 m_handle;
};

} // namespace kv::media
