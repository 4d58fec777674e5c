/*
 * Implements MediaLayer over QMediaPlayer, each layer holding at most one Clip. A Clip owns the
 * player, its audio output and, when the factory makes one, a video window of its own; an embedded
 * clip keeps only the surface's handle. Every call logs its Command first, then acts on the
 * current clip or fails with ErrNoClipOpen. Waits for loading run events through the task runner,
 * and a static list of live layers lets closeAll release every clip.
 */
#include "platform/media/QtMediaLayer.h"

#include "platform/tasks/TaskRunner.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoSink>

#include <limits>

namespace kv::media {

// The command lines are logged at debug level, below this default.
Q_LOGGING_CATEGORY(lcMedia, "kv.media", QtWarningMsg)

namespace {

void logCommand(const Command &command)
{
    qCDebug(lcMedia).noquote() << describeCommand(command);
}

bool settled(const QMediaPlayer &player)
{
    // Any error counts as settled, so a wait ends on failure as well as on load.
    if (player.error() != QMediaPlayer::NoError)
        return true;
    switch (player.mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
    case QMediaPlayer::InvalidMedia:
    case QMediaPlayer::StalledMedia:
        return true;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
        break;
    }
    return false;
}

bool loaded(const QMediaPlayer &player)
{
    // Settled without error and not InvalidMedia; a clip still loading when the wait runs out is
    // not loaded.
    return settled(player) && player.error() == QMediaPlayer::NoError &&
           player.mediaStatus() != QMediaPlayer::InvalidMedia;
}

int clamped(qint64 value)
{
    // Durations and positions arrive as qint64 milliseconds; values beyond int are pinned to its
    // limits rather than wrapped.
    return int(qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
}

// Handles events until `done` or the wait runs out, so the window keeps
// painting and answering while a clip loads. `done` is checked at each
// `signal` and at each error; a clip that never settles is the caller's to
// report, so the wait's own answer is not needed.
template <typename Signal, typename Done>
void waitFor(QMediaPlayer &player, Signal signal, Done done, std::chrono::milliseconds wait)
{
    static_cast<void>(tasks::waitUntil(
        [&player, signal](QObject *context, const std::function<void()> &notify) {
            QObject::connect(&player, signal, context, notify);
            QObject::connect(&player, &QMediaPlayer::errorOccurred, context, notify);
        },
        done, int(qMax<qint64>(1, wait.count())), QStringLiteral("The clip")));
}

} // namespace

struct QtMediaLayer::Clip {
    QMediaPlayer player;
    QAudioOutput audio;
    // Nonzero only for an open into an existing surface; a clip in its own window keeps 0 here.
    qint64 parentHandle = 0;
    std::unique_ptr<VideoSurface> ownWindow;
    // A new clip starts Stopped; Closed is reported only when there is no clip at all.
    PlaybackState state = PlaybackState::Stopped;
};

QList<QtMediaLayer *> &QtMediaLayer::layers()
{
    static QList<QtMediaLayer *> all;
    return all;
}

QtMediaLayer::QtMediaLayer(std::chrono::milliseconds loadWait) : m_loadWait(loadWait)
{
    // Registered for closeAll; the destructor removes it again before releasing its clip.
    layers().append(this);
}

QtMediaLayer::~QtMediaLayer()
{
    layers().removeOne(this);
    release();
}

void QtMediaLayer::setOwnWindowFactory(OwnWindowFactory factory)
{
    m_ownWindowFactory = std::move(factory);
}

Error QtMediaLayer::noClip() const
{
    return Error{ErrNoClipOpen, QStringLiteral("No clip is open.")};
}

VideoSurface *QtMediaLayer::surface() const
{
    if (!m_clip)
        return nullptr;
    if (m_clip->ownWindow)
        return m_clip->ownWindow.get();
    // The embedded surface is looked up by handle at each call instead of being kept as a pointer.
    return m_clip->parentHandle != 0 ? VideoSurface::find(m_clip->parentHandle) : nullptr;
}

bool QtMediaLayer::waitForLoad()
{
    if (!m_clip)
        return false;
    QMediaPlayer &player = m_clip->player;
    waitFor(player, &QMediaPlayer::mediaStatusChanged, [&] { return settled(player); }, m_loadWait);
    return loaded(player);
}

QSize QtMediaLayer::naturalSize()
{
    // Needs an open clip, and both callers check m_clip first. It tries the media's resolution,
    // then the active video track's, then the first decoded frame.
    QMediaPlayer &player = m_clip->player;
    QSize size = player.metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.isValid() && !size.isEmpty())
        return size;
    const auto tracks = player.videoTracks();
    const int active = player.activeVideoTrack();
    if (active >= 0 && active < tracks.size())
        size = tracks[active].value(QMediaMetaData::Resolution).toSize();
    if (size.isValid() && !size.isEmpty())
        return size;
    // Some backends know the size only from the first frame.
    QVideoSink *sink = player.videoSink();
    if (!sink)
        return {};
    // Waits on position changes until the sink reports a frame size. The size can still be empty
    // if none arrives in time.
    waitFor(
        player, &QMediaPlayer::positionChanged, [&] { return !sink->videoSize().isEmpty(); }, m_loadWait);
    return sink->videoSize();
}

Result<void> QtMediaLayer::open(const OpenRequest &request)
{
    // Logged before any check, so refused opens appear too. release() runs first, so a failed open
    // leaves no clip open.
    logCommand(commandForOpen(request));
    release();
    if (request.type == DeviceType::None)
        return Error{ErrCannotLoad, QStringLiteral("The media type of \"%1\" is not known.").arg(request.path)};
    const QFileInfo file(request.path);
    if (!file.isFile() || !file.isReadable())
        return Error{ErrFileNotFound, QStringLiteral("The file \"%1\" cannot be found.").arg(request.path)};
    VideoSurface *parent = nullptr;
    if (request.parentWindow != 0) {
        parent = VideoSurface::find(request.parentWindow);
        if (!parent)
            return Error{ErrNoVideo, QStringLiteral("There is no video window %1.").arg(request.parentWindow)};
    }

    auto clip = std::make_unique<Clip>();
    if (!clip->player.isAvailable())
        return Error{ErrNoBackend, QStringLiteral("This system has no media backend.")};
    clip->player.setAudioOutput(&clip->audio);
    // Wave audio gets no video sink. Other types go to the given surface, else to a window from
    // the factory when one is set, else play with no picture.
    if (request.type != DeviceType::WaveAudio) {
        if (parent) {
            clip->parentHandle = request.parentWindow;
        } else if (m_ownWindowFactory) {
            clip->ownWindow = m_ownWindowFactory();
            parent = clip->ownWindow.get();
        }
        if (parent)
            clip->player.setVideoSink(parent->videoSink());
    }
    m_clip = std::move(clip);
    Clip *opened = m_clip.get();
    // The context is the clip's own player, so the connection ends with the clip, and the m_clip
    // check ignores a clip being released. At end of media the clip becomes Stopped and leaves
    // full screen.
    QObject::connect(&opened->player, &QMediaPlayer::mediaStatusChanged, &opened->player,
                     [this, opened](QMediaPlayer::MediaStatus status) {
                         if (status != QMediaPlayer::EndOfMedia || m_clip.get() != opened)
                             return;
                         opened->state = PlaybackState::Stopped;
                         if (VideoSurface *shown = surface())
                             shown->setFullScreen(false);
                     });
    m_clip->player.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    if (!waitForLoad()) {
        // Read before release() destroys the player that holds the message.
        const QString why = m_clip->player.errorString();
        release();
        return Error{ErrCannotLoad, why.isEmpty() ? QStringLiteral("The clip \"%1\" cannot be played.").arg(request.path)
                                                  : why};
    }
    // Only an embedded surface is shown at open; an own window is shown by play().
    if (parent && !m_clip->ownWindow)
        parent->setShown(true);
    return {};
}

Result<QRect> QtMediaLayer::destination()
{
    logCommand(commandFor(Command::Kind::DestinationQuery));
    if (!m_clip)
        return noClip();
    if (!waitForLoad())
        return Error{ErrNotReady, QStringLiteral("The clip did not load.")};
    // An audio-only clip fails here with ErrNoVideo.
    if (!m_clip->player.hasVideo())
        return Error{ErrNoVideo, QStringLiteral("The clip has no picture.")};
    const QSize size = naturalSize();
    if (size.isEmpty())
        return Error{ErrNoVideo, QStringLiteral("The size of the picture is not known.")};
    return QRect(QPoint(0, 0), size);
}

Result<void> QtMediaLayer::placeInParent(const QSize &size)
{
    logCommand(commandForPlacement(size));
    if (!m_clip)
        return noClip();
    VideoSurface *shown = surface();
    if (!shown)
        return Error{ErrNoVideo, QStringLiteral("The clip has no video window.")};
    // An own window keeps its place at 100, 100 on the screen and takes only the size.
    shown->place(m_clip->ownWindow ? QRect(QPoint(100, 100), size) : QRect(QPoint(0, 0), size));
    return {};
}

Result<void> QtMediaLayer::placeOwnWindow()
{
    logCommand(commandFor(Command::Kind::OwnWindowPlacement));
    if (!m_clip)
        return noClip();
    VideoSurface *shown = surface();
    if (!shown)
        return Error{ErrNoVideo, QStringLiteral("The clip has no video window.")};
    QSize size = naturalSize();
    // An own window whose size is not known opens at 320 by 240.
    if (size.isEmpty())
        size = QSize(320, 240);
    shown->place(QRect(QPoint(100, 100), size));
    return {};
}

Result<int> QtMediaLayer::length()
{
    logCommand(commandFor(Command::Kind::LengthQuery));
    if (!m_clip)
        return noClip();
    if (!waitForLoad())
        return Error{ErrNotReady, QStringLiteral("The clip did not load.")};
    return clamped(m_clip->player.duration());
}

Result<void> QtMediaLayer::play(const PlayRequest &request)
{
    logCommand(commandForPlay(request));
    if (!m_clip)
        return noClip();
    if (!waitForLoad())
        return Error{ErrNotReady, QStringLiteral("The clip did not load.")};
    QMediaPlayer &player = m_clip->player;
    // Current leaves the position as it is; a negative position becomes 0.
    if (request.from == PlayRequest::From::Start)
        player.setPosition(0);
    else if (request.from == PlayRequest::From::Position)
        player.setPosition(qMax(0, request.position));
    if (VideoSurface *shown = surface()) {
        shown->setShown(true);
        // Passing false also brings a full-screen surface back to normal size.
        shown->setFullScreen(request.fullScreen);
    }
    player.play();
    m_clip->state = PlaybackState::Playing;
    return {};
}

Result<void> QtMediaLayer::resume()
{
    logCommand(commandFor(Command::Kind::Resume));
    if (!m_clip)
        return noClip();
    // Unlike play(), this does not wait for the clip to load.
    m_clip->player.play();
    m_clip->state = PlaybackState::Playing;
    return {};
}

Result<void> QtMediaLayer::pause()
{
    logCommand(commandFor(Command::Kind::Pause));
    if (!m_clip)
        return noClip();
    m_clip->player.pause();
    m_clip->state = PlaybackState::Paused;
    return {};
}

Result<void> QtMediaLayer::stop()
{
    logCommand(commandFor(Command::Kind::Stop));
    if (!m_clip)
        return noClip();
    // QMediaPlayer::stop() would rewind; a stopped clip keeps its position.
    m_clip->player.pause();
    m_clip->state = PlaybackState::Stopped;
    if (VideoSurface *shown = surface())
        shown->setFullScreen(false);
    return {};
}

Result<void> QtMediaLayer::seek(int position)
{
    logCommand(commandForSeek(position));
    if (!m_clip)
        return noClip();
    // A playing clip is paused so it stays stopped; a paused clip also reports Stopped afterwards.
    if (m_clip->player.playbackState() == QMediaPlayer::PlayingState)
        m_clip->player.pause();
    m_clip->player.setPosition(qMax(0, position));
    m_clip->state = PlaybackState::Stopped;
    return {};
}

Result<int> QtMediaLayer::position()
{
    logCommand(commandFor(Command::Kind::PositionQuery));
    if (!m_clip)
        return noClip();
    return clamped(m_clip->player.position());
}

Result<void> QtMediaLayer::close()
{
    logCommand(commandFor(Command::Kind::Close));
    if (!m_clip)
        return noClip();
    release();
    return {};
}

void QtMediaLayer::closeAll()
{
    logCommand(commandFor(Command::Kind::CloseAll));
    // Every clip the program opened, whichever player opened it.
    const auto all = layers();
    for (QtMediaLayer *layer : all)
        layer->release();
}

void QtMediaLayer::release()
{
    if (!m_clip)
        return;
    // m_clip is cleared before the player stops, so the end-of-media handler ignores any status
    // that stop() emits. The clip, with any own window, is destroyed when this function returns.
    std::unique_ptr<Clip> clip = std::move(m_clip);
    clip->player.stop();
    // Detaches the player from the surface's sink before the player is destroyed.
    clip->player.setVideoSink(nullptr);
    // An embedded surface stays behind, so it is taken out of full screen and hidden; an own
    // window goes with the clip.
    if (!clip->ownWindow && clip->parentHandle != 0) {
        if (VideoSurface *parent = VideoSurface::find(clip->parentHandle)) {
            parent->setFullScreen(false);
            parent->setShown(false);
        }
    }
}

PlaybackState QtMediaLayer::state() const
{
    return m_clip ? m_clip->state : PlaybackState::Closed;
}

} // namespace kv::media
