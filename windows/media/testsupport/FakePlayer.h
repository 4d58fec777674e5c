#pragma once

// Stand-ins for the media player control in tests: the members its hosts
// drive, by the same names and types, each recording what it was asked in
// `calls` ("CloseAll", "Device=1", "PlayMovie(false,true)"). FakePlayer is a
// plain object for the logic's tests; FakePlayerWidget (FakePlayerWidget.h)
// is a widget, for the windows' tests.

#include <QObject>
#include <QString>
#include <QStringList>

namespace kv::test {

class FakePlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(VideoTypes VideoType READ VideoType WRITE setVideoType)
    Q_PROPERTY(DeviceType Device READ Device WRITE setDevice)
    Q_PROPERTY(bool ShowPlayer READ ShowPlayer WRITE setShowPlayer)

public:
    enum VideoTypes { AVIVideo = 0, MPEGVideo = 1, WaveAudio = 2 };
    Q_ENUM(VideoTypes)
    enum DeviceType { Audio = 0, Video = 1 };
    Q_ENUM(DeviceType)

    Q_INVOKABLE void PlayMovie(bool bFullScreen = false, bool bFromStart = false);
    Q_INVOKABLE void StopMovie() { calls << QStringLiteral("StopMovie"); }
    Q_INVOKABLE void CloseMovie() { calls << QStringLiteral("CloseMovie"); }
    Q_INVOKABLE void CloseAll() { calls << QStringLiteral("CloseAll"); }

    QString FileName() const { return m_fileName; }
    void setFileName(const QString &path);
    VideoTypes VideoType() const { return m_videoType; }
    void setVideoType(VideoTypes type);
    DeviceType Device() const { return m_device; }
    void setDevice(DeviceType device);
    bool ShowPlayer() const { return m_showPlayer; }
    void setShowPlayer(bool show);

    // The last member's failure, as the control reports it; a file name
    // in `unopenable` fails to open.
    Q_INVOKABLE QString lastError() const { return m_lastError; }
    QString unopenable;

    QStringList calls;

signals:
    void Playing();
    void Resize();
    void BeforeStart();
    void AfterFullStop();

private:
    QString m_lastError;
    QString m_fileName;
    VideoTypes m_videoType = AVIVideo;
    DeviceType m_device = Audio;
    bool m_showPlayer = false;
};

// What a player recorded for these values, in the words of `calls`.
QString playMovieCall(bool bFullScreen, bool bFromStart);

} // namespace kv::test
