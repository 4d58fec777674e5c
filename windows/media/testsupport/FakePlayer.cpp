#include "windows/media/testsupport/FakePlayer.h"

namespace kv::test {

QString playMovieCall(bool bFullScreen, bool bFromStart)
{
    // For example, PlayMovie(true, false) records "PlayMovie(true,false)", with no space after the
    // comma.
    return QStringLiteral("PlayMovie(%1,%2)")
        .arg(bFullScreen ? QStringLiteral("true") : QStringLiteral("false"),
             bFromStart ? QStringLiteral("true") : QStringLiteral("false"));
}

void FakePlayer::PlayMovie(bool bFullScreen, bool bFromStart)
{
    // Playing clears any error an earlier setFileName left.
    m_lastError.clear();
    // BeforeStart is raised before the call is recorded, so anything a handler records lands ahead
    // of this PlayMovie entry.
    emit BeforeStart();
    calls << playMovieCall(bFullScreen, bFromStart);
}

void FakePlayer::setFileName(const QString &path)
{
    m_fileName = path;
    m_lastError = path == unopenable ? QStringLiteral("Error To Open File") : QString();
    calls << QStringLiteral("FileName=") + path;
}

void FakePlayer::setVideoType(VideoTypes type)
{
    m_videoType = type;
    calls << QStringLiteral("VideoType=%1").arg(int(type));
}

void FakePlayer::setDevice(DeviceType device)
{
    m_device = device;
    calls << QStringLiteral("Device=%1").arg(int(device));
}

void FakePlayer::setShowPlayer(bool show)
{
    m_showPlayer = show;
    calls << QStringLiteral("ShowPlayer=%1").arg(show ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace kv::test
