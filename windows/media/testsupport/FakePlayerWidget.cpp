#include "windows/media/testsupport/FakePlayerWidget.h"

#include "windows/media/testsupport/FakePlayer.h"

#include <QResizeEvent>

namespace kv::test {

void FakePlayerWidget::PlayMovie(bool bFullScreen, bool bFromStart)
{
    emit BeforeStart();
    calls << playMovieCall(bFullScreen, bFromStart);
}

void FakePlayerWidget::setFileName(const QString &path)
{
    m_fileName = path;
    calls << QStringLiteral("FileName=") + path;
}

void FakePlayerWidget::setVideoType(VideoTypes type)
{
    m_videoType = type;
    calls << QStringLiteral("VideoType=%1").arg(int(type));
}

void FakePlayerWidget::setDevice(DeviceType device)
{
    m_device = device;
    calls << QStringLiteral("Device=%1").arg(int(device));
}

void FakePlayerWidget::setShowPlayer(bool show)
{
    m_showPlayer = show;
    calls << QStringLiteral("ShowPlayer=%1").arg(show ? QStringLiteral("true") : QStringLiteral("false"));
}

void FakePlayerWidget::sizeToClip(QSize size)
{
    resize(size);
    // A visible widget already raises Resize through resizeEvent, so raising it here as well would
    // signal the host twice.
    if (!isVisible())
        emit Resize();
}

void FakePlayerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit Resize();
}

} // namespace kv::test
