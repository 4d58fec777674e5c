#pragma once

// The widgets a clip's picture is shown in: an area inside a window, which
// the media layer finds by its handle when a clip is opened into it, and the
// layer's own video window for a clip opened without one.

#include "platform/media/VideoSurface.h"

#include <QWidget>

#include <memory>

class QVideoWidget;

namespace kv::media {

class VideoArea final : public QWidget, public VideoSurface
{
    Q_OBJECT
public:
    explicit VideoArea(QWidget *parent = nullptr);
    ~VideoArea() override;

    QVideoSink *videoSink() override;
    void place(const QRect &rect) override;
    void setShown(bool shown) override;
    void setFullScreen(bool fullScreen) override;

    // Where the picture is, inside the area; empty while none is shown.
    QRect pictureGeometry() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVideoWidget *m_video;
    QRect m_placed;
};

// A top-level window for a clip opened without a window of its own.
std::unique_ptr<VideoSurface> makeOwnVideoWindow();

} // namespace kv::media
