#pragma once

// The media player stand-in as a widget (see FakePlayer.h): like the control
// it raises Resize whenever its size changes, and sizeToClip() does what the
// control does when it opens a video it shows.

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace kv::test {

class FakePlayerWidget : public QWidget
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

    // A hidden widget gets its resize event only when shown; the control
    // tells its host at once, so the stand-in does too.
    void sizeToClip(QSize size);

    QStringList calls;
    // Called with `calls` as the stand-in goes, which is with its window.
    std::function<void(const QStringList &)> atEnd;
    ~FakePlayerWidget() override
    {
        if (atEnd)
            atEnd(calls);
    }

signals:
    void Playing();
    void Resize();
    void BeforeStart();
    void AfterFullStop();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_fileName;
    VideoTypes m_videoType = AVIVideo;
    DeviceType m_device = Audio;
    bool m_showPlayer = false;
};

} // namespace kv::test
