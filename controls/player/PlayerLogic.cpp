/*
 * Runs the player against a media layer and keeps what its window shows in a PlayerView. A file
 * name opens the clip, and for the video device the layer's destination rectangle sizes the view.
 * Play, pause, stop and skip each send one layer command. Every failure is stored in m_lastError,
 * and every message goes through report() to the host's user interface. A 1 ms QTimer, started by
 * play or resume, calls tick(); tick copies the position into the slider and ends playback once
 * the slider reaches its maximum. Each change to the view is announced with viewChanged so the
 * widget can mirror it.
 */
#include "controls/player/PlayerLogic.h"

#include "catalogue-db/Numbers.h"
#include "platform/ui/UserInterface.h"

#include <cmath>
#include <limits>

namespace kv::player {

namespace {

// Zero and negative values give "00" and single digits get a leading zero, e.g. 5 gives "05";
// larger values are not cut, so 125 stays "125".
QString twoDigits(qint64 value)
{
    if (value <= 0)
        return QStringLiteral("00");
    if (value < 10)
        return QLatin1Char('0') + QString::number(value);
    return QString::number(value);
}

} // namespace

// Rounds to whole seconds with RoundHalfEven and then splits them. Example: 3725000 gives t=3725,
// h=1, r=125, m=2, s=5, so "1:02:05"; 65000 has h=0, so no hour part and "01:05". For a negative
// time h floors below 1 and m and s come out as zero or negative, so -5000 gives "00:00".
QString timeText(int milliseconds)
{
    const qint64 t = RoundHalfEven(milliseconds / 1000.0);
    const qint64 h = qint64(std::floor(double(t) / 3600.0));
    const qint64 r = t % 3600; // with the sign of t
    const qint64 m = r / 60;
    const qint64 s = r % 60;
    QString text;
    if (h >= 1)
        text = QString::number(h) + QLatin1Char(':');
    return text + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

// Traced: a 320x240 video gives width (8+5+320)*15.2=5061.6 twips and height
// (72+7+240)*15.2=4848.8 twips; 2200 wide gives 33637.6, which rounds past 32767, so there is no
// sizing.
std::optional<Sizing> sizingFor(const QSize &video)
{
    const double widthTwips = (PictureLeft + 5 + video.width()) * SizingTwipsPerPixel;
    // The width is held as a 16-bit number of twips; a video too wide for it
    // is shown at its own size rather than failing the open.
    const qint64 w = RoundHalfEven(widthTwips);
    if (w > std::numeric_limits<qint16>::max() || w < std::numeric_limits<qint16>::min())
        return std::nullopt;
    Sizing sizing;
    sizing.picture = video;
    sizing.heightTwips = (PictureTop + 7 + video.height()) * SizingTwipsPerPixel;
    // Only videos wider than 3765 twips set the width, e.g. 200 pixels give 3237.6 twips and the
    // control keeps its width.
    if (w > NarrowVideoTwips)
        sizing.widthTwips = widthTwips;
    return sizing;
}

// The timer is only configured here; playMovie, a resume from pauseClicked and the tick logic
// start and stop it.
PlayerLogic::PlayerLogic(media::MediaLayer &layer, QObject *parent) : QObject(parent), m_layer(layer)
{
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &PlayerLogic::tick);
}

PlayerLogic::~PlayerLogic() = default;

// Stores the error before showing the message, so lastError() already holds it while the message
// box is up.
void PlayerLogic::report(const QString &message, const Error &error)
{
    m_lastError = error;
    ui::current().message(message, ui::Icon::Critical, MessageTitle);
}

bool PlayerLogic::succeeded()
{
    m_lastError = {};
    return true;
}

void PlayerLogic::setTimer(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

// An empty name is stored without closing the current clip, but viewChanged is still raised. Only
// the video device (1) passes the picture window on; other devices open with window 0.
void PlayerLogic::setFileName(const QString &fileName, qint64 pictureWindow)
{
    m_fileName = fileName;
    if (!fileName.isEmpty()) {
        closeMovie();
        openMovie(m_device == 1 ? pictureWindow : 0);
    }
    emit viewChanged();
}

// Any device change unchecks Full Screen; the box is shown only for a non-zero device.
void PlayerLogic::setDevice(int device)
{
    m_device = device;
    m_view.fullScreenVisible = device != 0;
    m_view.fullScreenChecked = false;
    emit viewChanged();
}

bool PlayerLogic::openMovie(qint64 window)
{
    media::OpenRequest request;
    request.path = m_fileName;
    request.type = media::deviceTypeFromVideoType(m_videoType);
    // The clip is parented to the window only when a window was given and the player is shown;
    // otherwise 0 asks for no parent.
    request.parentWindow = window != 0 && m_showPlayer ? window : 0;
    // The opening result is that of the last open, size or placement command.
    Error result = m_layer.open(request).error();

    // For the video device the destination error replaces the open error, and the placement error
    // replaces that one when sizing exists.
    if (m_device == 1) {
        const auto destination = m_layer.destination();
        result = destination.error();
        const std::optional<Sizing> sizing =
            destination ? sizingFor(destination->size()) : std::optional<Sizing>();
        if (sizing) {
            m_videoSize = sizing->picture;
            if (m_showPlayer) {
                m_view.picture = sizing->picture;
                // A copy taken before the change lets sizeChanged fire only when the height or
                // width actually differs.
                const PlayerView before = m_view;
                m_view.heightTwips = sizing->heightTwips;
                if (sizing->widthTwips)
                    m_view.widthTwips = *sizing->widthTwips;
                if (m_view.heightTwips != before.heightTwips || m_view.widthTwips != before.widthTwips)
                    emit sizeChanged();
                result = m_layer.placeInParent(sizing->picture).error();
            } else {
                result = m_layer.placeOwnWindow().error();
            }
        }
    }

    // An unreadable length counts as 0, which leaves the slider's maximum at 1, so a failed open
    // shows the range 0 to 1.
    const auto length = m_layer.length();
    m_sliderMaximum = length ? length.value() : 0;
    totalTime();

    m_view.sliderMinimum = 0;
    // Reset while the old range still holds; the clamp after setting the maximum keeps the value
    // inside the new range.
    setSliderValue(0);
    m_view.sliderMaximum = 1;
    if (m_sliderMaximum > 0)
        m_view.sliderMaximum = m_sliderMaximum;
    m_view.sliderValue = qBound(m_view.sliderMinimum, m_view.sliderValue, m_view.sliderMaximum);

    emit viewChanged();
    // The result is true when it holds a failure, so the open reports and leaves m_playing
    // untouched.
    if (result) {
        report(ErrorToOpen, result);
        return false;
    }
    m_playing = false;
    return succeeded();
}

void PlayerLogic::totalTime()
{
    const auto length = m_layer.length();
    m_totalLength = length ? length.value() : 0;
}

// BeforeStart is raised before the play command, so it also fires when the play fails.
bool PlayerLogic::playMovie(bool fullScreen, bool fromStart)
{
    emit BeforeStart();
    media::PlayRequest request;
    request.from = fromStart ? media::PlayRequest::From::Start : media::PlayRequest::From::Current;
    request.fullScreen = fullScreen;
    const auto played = m_layer.play(request);
    if (!played) {
        report(ErrorToPlay, played.error());
        return false;
    }
    m_playing = true;
    setTimer(true);
    emit viewChanged();
    return succeeded();
}

bool PlayerLogic::stopMovie()
{
    const auto stopped = m_layer.stop();
    if (!stopped) {
        report(ErrorOnStop, stopped.error());
        return false;
    }
    m_playing = false;
    setTimer(false);
    emit viewChanged();
    return succeeded();
}

// Unlike the other commands a failed close only stores the error and shows no message.
bool PlayerLogic::closeMovie()
{
    const auto closed = m_layer.close();
    if (!closed) {
        m_lastError = closed.error();
        return false;
    }
    m_playing = false;
    return succeeded();
}

void PlayerLogic::closeAll()
{
    m_layer.closeAll();
}

bool PlayerLogic::pauseMovie()
{
    const auto paused = m_layer.pause();
    if (!paused) {
        report(ErrorToPause, paused.error());
        return false;
    }
    setTimer(false);
    m_playing = false;
    emit viewChanged();
    return succeeded();
}

// The target is computed in 64 bits, e.g. position 3000 with Rewind gives 3000-1*5*1000=-2000,
// which is in range and sent as a play from that position. The play command's own outcome is
// ignored: once the target fits an int, the skip counts as a success.
Result<void> PlayerLogic::skip(int direction)
{
    // A position that cannot be read is no number: the strict reading fails.
    const auto position = m_layer.position();
    if (!position) {
        m_lastError = Error{media::ErrTypeMismatch, QStringLiteral("Type mismatch")};
        return m_lastError;
    }
    const qint64 target = qint64(position.value()) + qint64(direction) * m_skipStep * 1000;
    if (target > std::numeric_limits<int>::max() || target < std::numeric_limits<int>::min()) {
        m_lastError = Error{media::ErrOverflow, QStringLiteral("Overflow")};
        return m_lastError;
    }
    media::PlayRequest request;
    request.from = media::PlayRequest::From::Position;
    request.position = int(target);
    (void)m_layer.play(request);
    m_playing = true;
    m_lastError = {};
    return {};
}

Result<void> PlayerLogic::forward()
{
    return skip(1);
}

Result<void> PlayerLogic::rewind()
{
    return skip(-1);
}

void PlayerLogic::updateScreen()
{
    (void)m_layer.position();
}

void PlayerLogic::seekTo(int position)
{
    (void)m_layer.seek(position);
}

// Full Screen plays from the start in full screen; only the windowed path enables the pause
// button.
void PlayerLogic::playClicked()
{
    if (m_view.fullScreenChecked) {
        playMovie(true, true);
    } else {
        playMovie(false, true);
        m_view.pauseEnabled = true;
    }
    emit viewChanged();
}

// The tooltip serves as the pause state: "Pause" means the clip is playing, so a click pauses it
// and frees the slider; otherwise it resumes and restarts the timer.
void PlayerLogic::pauseClicked()
{
    if (m_view.pauseToolTip == PauseTip) {
        (void)m_layer.pause();
        m_view.pauseToolTip = ResumeTip;
        m_playing = false;
        setTimer(false);
        m_view.sliderEnabled = true;
    } else {
        m_view.pauseToolTip = PauseTip;
        (void)m_layer.resume();
        m_playing = true;
        setTimer(true);
    }
    emit viewChanged();
}

void PlayerLogic::stopClicked()
{
    stopMovie();
}

void PlayerLogic::setFullScreenChecked(bool checked)
{
    m_view.fullScreenChecked = checked;
}

// Seeks only when not playing, so the tick's own slider updates during playback do not seek. A
// value equal to the held one changes nothing and emits nothing.
void PlayerLogic::setSliderValue(int value)
{
    // A slider holds no value outside its range.
    const int held = qBound(m_view.sliderMinimum, value, m_view.sliderMaximum);
    if (held == m_view.sliderValue)
        return;
    m_view.sliderValue = held;
    if (!m_playing)
        seekTo(held);
    emit viewChanged();
}

// An unreadable position reads as 0. Reaching the maximum stops the timer, so AfterFullStop is
// raised once per run to the end.
void PlayerLogic::tick()
{
    const auto position = m_layer.position();
    setSliderValue(position ? position.value() : 0);
    if (m_view.sliderValue == m_view.sliderMaximum) {
        m_playing = false;
        emit AfterFullStop();
    } else {
        m_playing = true;
    }
    m_view.stopEnabled = true;
    if (m_playing) {
        m_view.sliderEnabled = false;
        m_view.pauseToolTip = PauseTip;
        emit Playing();
    } else {
        setTimer(false);
        m_view.sliderEnabled = true;
        m_view.pauseToolTip = ResumeTip;
    }
    emit viewChanged();
}

} // namespace kv::player
