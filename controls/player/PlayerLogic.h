#pragma once

// The media player's behaviour without its window: the opening sequence with
// the sizing of the video area, play, pause, stop, skips, the position tick
// and the time text. It drives a media layer and keeps, as plain values, what
// the control's window shows; the window only mirrors them. All times are
// milliseconds, the slider's range and its ticks alike, so a clip that plays
// to its end brings the slider to its maximum.

#include "platform/Result.h"
#include "platform/media/MediaLayer.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

namespace kv::player {

// The design layout, in pixels from the control's top left corner.
inline constexpr int PictureLeft = 8;
inline constexpr int PictureTop = 72;
inline constexpr QSize DesignPictureSize{233, 201};
inline constexpr double DesignWidthTwips = 5970;
inline constexpr double DesignHeightTwips = 4275;
// Twips per pixel of the sizing rule, and the width below which the control
// keeps its own width.
inline constexpr double SizingTwipsPerPixel = 15.2;
inline constexpr int NarrowVideoTwips = 3765;

inline const QString MessageTitle = QStringLiteral("KVO");
inline const QString ErrorToPlay = QStringLiteral("Error To Play File");
inline const QString ErrorOnStop = QStringLiteral("Error On Stop");
inline const QString ErrorToOpen = QStringLiteral("Error To Open File");
inline const QString ErrorToPause = QStringLiteral("Can't  Pause Due to Error");

inline const QString PauseTip = QStringLiteral("Pause");
inline const QString ResumeTip = QStringLiteral("Resume");

// What the control's window shows.
struct PlayerView {
    QSize picture = DesignPictureSize; // the video area, pixels
    double widthTwips = DesignWidthTwips;
    double heightTwips = DesignHeightTwips;
    int sliderMinimum = 0;
    int sliderMaximum = 10;
    int sliderValue = 0;
    bool sliderEnabled = true;
    bool pauseEnabled = false;
    QString pauseToolTip = PauseTip;
    bool stopEnabled = true;
    bool fullScreenVisible = true;
    bool fullScreenChecked = false;

    friend bool operator==(const PlayerView &, const PlayerView &) = default;
};

// "m:ss"-style text of a time in milliseconds: 00:00, 01:05, 1:02:05.
QString timeText(int milliseconds);

// The control's size for a video shown inside it; none when the video is too
// wide for the width to be held (more than 32767 twips).
struct Sizing {
    QSize picture;
    double heightTwips = 0;
    std::optional<double> widthTwips; // none: the control keeps its width
};
std::optional<Sizing> sizingFor(const QSize &video);

class PlayerLogic : public QObject
{
    Q_OBJECT
public:
    explicit PlayerLogic(media::MediaLayer &layer, QObject *parent = nullptr);
    ~PlayerLogic() override;

    const PlayerView &view() const { return m_view; }
    bool isPlaying() const { return m_playing; }
    bool isTimerOn() const { return m_timer.isActive(); }
    QSize videoSize() const { return m_videoSize; }
    int sliderMaximumRead() const { return m_sliderMaximum; }
    int totalLength() const { return m_totalLength; }
    int skipStepSeconds() const { return m_skipStep; }
    // The failure of the last member that failed, cleared by the next one
    // that succeeds; number 0 when there is none.
    const Error &lastError() const { return m_lastError; }

    QString fileName() const { return m_fileName; }
    // Stores the name and, when it is not empty, closes the clip and opens
    // this one, into `pictureWindow` when the device is video.
    void setFileName(const QString &fileName, qint64 pictureWindow);
    void restoreFileName(const QString &fileName) { m_fileName = fileName; }
    int videoType() const { return m_videoType; }
    void setVideoType(int videoType) { m_videoType = videoType; }
    int device() const { return m_device; }
    void setDevice(int device);
    bool showPlayer() const { return m_showPlayer; }
    void setShowPlayer(bool showPlayer) { m_showPlayer = showPlayer; }

    bool playMovie(bool fullScreen, bool fromStart);
    bool stopMovie();
    bool closeMovie();
    void closeAll();
    bool openMovie(qint64 window);
    bool pauseMovie();
    Result<void> forward();
    Result<void> rewind();
    void totalTime();
    void updateScreen();
    void seekTo(int position);

    // The control's own buttons, check box, slider and timer.
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void setFullScreenChecked(bool checked);
    void setSliderValue(int value);
    void tick();

signals:
    void Playing();
    void BeforeStart();
    void AfterFullStop();
    // The control's size changed (the Resize event follows from the window).
    void sizeChanged();
    void viewChanged();

private:
    void report(const QString &message, const Error &error);
    bool succeeded();
    Result<void> skip(int direction);
    void setPlaying(bool playing) { m_playing = playing; }
    void setTimer(bool on);

    media::MediaLayer &m_layer;
    QTimer m_timer;
    PlayerView m_view;
    Error m_lastError;
    QString m_fileName;
    int m_videoType = 0;
    int m_device = 0;
    bool m_showPlayer = false;
    bool m_playing = false;
    QSize m_videoSize{0, 0};
    int m_sliderMaximum = 0;
    int m_totalLength = 0;
    // The skips move five seconds: nothing sets a step, and a step of 0
    // would make both skips play from where the clip is.
    int m_skipStep = 5;
};

} // namespace kv::player
