/*
 * Shows a clip's picture either in a black area inside a window or in a separate top-level video
 * window, both handing the surface calls (sink, place, show, full screen) to a QVideoWidget. In
 * the area, the picture sits at the rectangle it was last placed at, or fills the area while none
 * is placed.
 */
#include "platform/media/widgets/VideoArea.h"

#include <QPalette>
#include <QPointer>
#include <QVideoWidget>

namespace kv::media {

VideoArea::VideoArea(QWidget *parent) : QWidget(parent), m_video(new QVideoWidget(this))
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    m_video->setObjectName(QStringLiteral("video"));
    // Hidden until setShown, so pictureGeometry stays empty before a clip is shown.
    m_video->hide();
}

VideoArea::~VideoArea() = default;

QVideoSink *VideoArea::videoSink()
{
    return m_video->videoSink();
}

void VideoArea::place(const QRect &rect)
{
    m_placed = rect;
    m_video->setGeometry(rect);
}

void VideoArea::setShown(bool shown)
{
    // With no rectangle placed, the picture fills the whole area.
    if (shown && !m_placed.isValid())
        m_video->setGeometry(rect());
    m_video->setVisible(shown);
    // Forgetting the placement lets the next clip fill the area unless it places its own.
    if (!shown)
        m_placed = {};
}

void VideoArea::setFullScreen(bool fullScreen)
{
    if (m_video->isFullScreen() != fullScreen)
        m_video->setFullScreen(fullScreen);
}

QRect VideoArea::pictureGeometry() const
{
    // isVisibleTo checks visibility relative to this area only, so the answer holds even while the
    // area's window is hidden.
    return m_video->isVisibleTo(this) ? m_video->geometry() : QRect();
}

void VideoArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only an unplaced picture that is not full screen follows the area's size.
    if (!m_placed.isValid() && !m_video->isFullScreen())
        m_video->setGeometry(rect());
}

namespace {

class OwnVideoWindow final : public VideoSurface
{
public:
    OwnVideoWindow() : m_window(new QVideoWidget)
    {
        m_window->setWindowTitle(QStringLiteral("Video"));
        m_window->resize(320, 240);
    }
    ~OwnVideoWindow() override
    {
        // The QPointer is null once the window has been deleted; deleteLater leaves the deletion
        // to the event loop.
        if (m_window)
            m_window->deleteLater();
    }
    QVideoSink *videoSink() override { return m_window ? m_window->videoSink() : nullptr; }
    void place(const QRect &rect) override
    {
        if (m_window)
            m_window->setGeometry(rect);
    }
    void setShown(bool shown) override
    {
        if (m_window)
            m_window->setVisible(shown);
    }
    void setFullScreen(bool fullScreen) override
    {
        if (m_window && m_window->isFullScreen() != fullScreen)
            m_window->setFullScreen(fullScreen);
    }

private:
    // The user may close the window; the clip goes on with its sound.
    QPointer<QVideoWidget> m_window;
};

} // namespace

std::unique_ptr<VideoSurface> makeOwnVideoWindow()
{
    return std::make_unique<OwnVideoWindow>();
}

} // namespace kv::media
