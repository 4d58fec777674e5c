#include "windows/media/VideoPlayerHost.h"

#include "platform/ui/UserInterface.h"
#include "platform/widgets/Twips.h"

#include <QFileInfo>
#include <QMetaMethod>
#include <QVariant>

namespace kv::media {

namespace {

// Connects the player's event `signature` to this host's slot of the same
// meaning. The control is made by another library, so by name.
void connectEvent(QObject *player, const char *signature, VideoPlayerHost *host, const char *slot)
{
    const QMetaObject *source = player->metaObject();
    const int signal = source->indexOfSignal(signature);
    const int target = host->metaObject()->indexOfSlot(slot);
    if (signal < 0 || target < 0
        || !QObject::connect(player, source->method(signal), host, host->metaObject()->method(target)))
        qWarning("the media player's %s event cannot be followed", signature);
}

} // namespace

PlayerWindowLook LookOf(PlayerProgram program)
{
    if (program == PlayerProgram::Viewer)
        return {QStringLiteral("Video Player"), QSize(3705, 1200)};
    return {QStringLiteral("Kestovar Player"), QSize(3705, 1035)};
}

QSize WindowSizeFor(QSize playerPixels)
{
    return {playerPixels.width() + pixelsOfTwips(50), playerPixels.height() + pixelsOfTwips(220)};
}

VideoPlayerHost::VideoPlayerHost(PlayerProgram program, QObject *player, QObject *parent)
    : QObject(parent), m_program(program), m_control(player)
{
    if (player) {
        connectEvent(player, "Playing()", this, "Player_Playing()");
        connectEvent(player, "AfterFullStop()", this, "Player_AfterFullStop()");
        connectEvent(player, "Resize()", this, "Player_Resize()");
    }
    m_control.CloseAll();
}

VideoPlayerHost::~VideoPlayerHost()
{
    unload();
}

void VideoPlayerHost::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_program == PlayerProgram::Viewer)
        m_control.CloseMovie();
    m_control.CloseAll();
}

void VideoPlayerHost::setCaption(const QString &caption)
{
    if (cmd)
        cmd->setProperty("text", caption);
}

// While the player is shown, its own buttons play the clip and the Test
// button keeps its caption.
void VideoPlayerHost::Player_Playing()
{
    if (m_program == PlayerProgram::Builder && !m_control.ShowPlayer())
        setCaption(kStopCaption);
}

void VideoPlayerHost::Player_AfterFullStop()
{
    if (m_control.ShowPlayer())
        return;
    if (m_program == PlayerProgram::Builder) {
        setCaption(kTestCaption);
        m_control.CloseMovie();
    } else {
        m_control.CloseMovie();
        m_control.CloseAll();
    }
}

void VideoPlayerHost::Player_Resize()
{
    emit playerResized();
}

std::optional<MediaType> PlayableType(const QString &path)
{
    const auto type = MediaTypeOf(path);
    if (!type)
        ui::current().message(UnknownClipMessage(path), ui::Icon::Exclamation);
    return type;
}

ClipStart StartClip(VideoPlayerHost &host, QObject *button, const Clip &clip, MediaType type)
{
    PlayerControl &player = host.Player();
    player.CloseAll();
    host.cmd = button;
    player.setShowPlayer(clip.showPlayer);
    // The device first: setting it resets the player's full-screen box.
    player.setDevice(type.device);
    player.setVideoType(type.videoType);
    player.setFileName(clip.path);
    if (clip.showPlayer)
        return ClipStart::ShowWindow;
    // The player has told the user why the clip did not open or play.
    if (!player.lastError().isEmpty())
        return ClipStart::Failed;
    player.PlayMovie(clip.fullScreen, true);
    return player.lastError().isEmpty() ? ClipStart::PlayingHidden : ClipStart::Failed;
}

TestClick ClickTest(QObject *button, const Clip &clip, const std::function<VideoPlayerHost *()> &window)
{
    if (clip.path.isEmpty() || !button)
        return TestClick::Nothing;
    const QString caption = button->property("text").toString();
    if (caption == kTestCaption) {
        // Refused before anything is closed: a clip already playing goes on.
        const auto type = PlayableType(clip.path);
        if (!type)
            return TestClick::Refused;
        VideoPlayerHost *host = window();
        if (!host)
            return TestClick::NoPlayer;
        switch (StartClip(*host, button, clip, *type)) {
        case ClipStart::ShowWindow:
            return TestClick::ShowWindow;
        case ClipStart::Failed:
            // Nothing plays, so the button stays as it was.
            return TestClick::NotPlayed;
        case ClipStart::PlayingHidden:
            break;
        }
        button->setProperty("text", kStopCaption);
        return TestClick::Started;
    }
    if (caption == kStopCaption) {
        if (VideoPlayerHost *host = window()) {
            host->Player().StopMovie();
            host->Player().CloseMovie();
        }
        button->setProperty("text", kTestCaption);
        return TestClick::Stopped;
    }
    return TestClick::Nothing;
}

} // namespace kv::media
