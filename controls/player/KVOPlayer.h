#pragma once

// The media player control "KVOMedia.KVOPlayer": play, pause and stop
// buttons, a "Full Screen" box, a position slider and a video area. Hosts
// drive it by name: its members are the properties, methods and signals
// below, spelt as hosts have always called them. PlayerLogic does the work;
// this widget shows what it says.

#include "controls/player/PlayerLogic.h"

#include <QVariantMap>
#include <QWidget>

#include <memory>

class QCheckBox;
class QPushButton;
class QSlider;

namespace kv::media {
class MediaLayer;
class VideoArea;
} // namespace kv::media

namespace kv::player {

class KVOPlayer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName NOTIFY FileNameChanged)
    Q_PROPERTY(VideoTypes VideoType READ VideoType WRITE setVideoType NOTIFY VideoTypeChanged)
    Q_PROPERTY(DeviceType Device READ Device WRITE setDevice NOTIFY DeviceChanged)
    Q_PROPERTY(bool ShowPlayer READ ShowPlayer WRITE setShowPlayer NOTIFY ShowPlayerChanged)

public:
    enum VideoTypes { AVIVideo = 0, MPEGVideo = 1, WaveAudio = 2 };
    Q_ENUM(VideoTypes)
    enum DeviceType { Audio = 0, Video = 1 };
    Q_ENUM(DeviceType)

    // With the media layer over QtMultimedia.
    explicit KVOPlayer(QWidget *parent = nullptr);
    // With the given layer, which must outlive the control (tests).
    explicit KVOPlayer(media::MediaLayer &layer, QWidget *parent = nullptr);
    ~KVOPlayer() override;

    QString FileName() const;
    void setFileName(const QString &fileName);
    VideoTypes VideoType() const;
    void setVideoType(VideoTypes videoType);
    DeviceType Device() const;
    void setDevice(DeviceType device);
    bool ShowPlayer() const;
    void setShowPlayer(bool showPlayer);

    // Each returns whether its media command succeeded; a failure is also
    // shown as the control's message and kept for lastError().
    Q_INVOKABLE bool PlayMovie(bool bFullScreen = false, bool bFromStart = false);
    Q_INVOKABLE bool StopMovie();
    Q_INVOKABLE bool CloseMovie();
    Q_INVOKABLE void CloseAll();
    Q_INVOKABLE bool OpenMovie(int hwnd = 0);
    Q_INVOKABLE bool PauseMovie();
    // Fail (false, lastError()) when the position cannot be read or the
    // target overflows.
    Q_INVOKABLE bool FForward();
    Q_INVOKABLE bool Rewind();
    Q_INVOKABLE QString GetThisTime(int timein);
    Q_INVOKABLE void TotalTime();
    Q_INVOKABLE void UpdateScreen();
    Q_INVOKABLE void seekTo(int seekTo);

    // The last failure of a member: its text (empty when the last member
    // succeeded) and its number (0 then).
    Q_INVOKABLE QString lastError() const;
    Q_INVOKABLE int lastErrorNumber() const;

    // The saved state: {"FileName": name}, the key left out for an empty
    // name. Reading it restores the name and opens nothing.
    Q_INVOKABLE QVariantMap WriteProperties() const;
    Q_INVOKABLE void ReadProperties(const QVariantMap &bag);

    // The window handle of the video area, as OpenMovie takes it.
    int pictureWindow() const;
    PlayerLogic &logic() { return *m_logic; }

signals:
    void Playing();
    void Resize();
    void BeforeStart();
    void AfterFullStop();

    void FileNameChanged();
    void VideoTypeChanged();
    void DeviceChanged();
    void ShowPlayerChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void showView();
    void applySize();

    std::unique_ptr<media::MediaLayer> m_ownLayer;
    media::MediaLayer &m_layer;
    std::unique_ptr<PlayerLogic> m_logic;
    QPushButton *m_play = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_stop = nullptr;
    QCheckBox *m_fullScreen = nullptr;
    QSlider *m_slider = nullptr;
    media::VideoArea *m_picture = nullptr;
    bool m_showing = false;
};

} // namespace kv::player
