#pragma once

// The window-free half of the video player window: which program it serves,
// how it answers the player's events, what it sends when it is loaded and
// unloaded, and how the builder's Test buttons and the viewer's clip buttons
// start a clip on it. The window (frmVideoPlayer) only shows the player and
// takes the size this asks for.

#include "platform/media/MediaTypes.h"
#include "windows/media/PlayerControl.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace kv::media {

// The builder's window and the viewer's copy of it differ in caption, height,
// their answer to the player's events and what they send when unloaded.
enum class PlayerProgram { Builder, Viewer };

struct PlayerWindowLook {
    QString caption;
    QSize clientTwips;
};
PlayerWindowLook LookOf(PlayerProgram program);

// The window's outside size for a player of `playerPixels`: 50 twips wider
// and 220 twips higher, at 15 twips a pixel.
QSize WindowSizeFor(QSize playerPixels);

// The two captions of the builder's Test buttons.
inline const QString kTestCaption = QStringLiteral("&Test");
inline const QString kStopCaption = QStringLiteral("&Stop");

class VideoPlayerHost : public QObject
{
    Q_OBJECT

public:
    // Loading: the player is sent close all. `player` is not owned and must
    // have the members PlayerControl::missingMembers checks.
    VideoPlayerHost(PlayerProgram program, QObject *player, QObject *parent = nullptr);
    ~VideoPlayerHost() override;

    PlayerProgram program() const { return m_program; }
    PlayerControl &Player() { return m_control; }

    // The button that started the current clip; the builder's window switches
    // its caption ("text"), the viewer's never uses it.
    QPointer<QObject> cmd;

    // Unloading: the builder's window sends close all, the viewer's close
    // movie and then close all. Runs once; the destructor runs it when the
    // owner has not.
    void unload();

signals:
    // The player changed its size; the window takes WindowSizeFor(its size).
    void playerResized();

private slots:
    void Player_Playing();
    void Player_AfterFullStop();
    void Player_Resize();

private:
    void setCaption(const QString &caption);

    PlayerProgram m_program;
    PlayerControl m_control;
    bool m_unloaded = false;
};

// The device and type the player is to open `path` with. A file whose ending
// the player does not know is refused: the user is told which files can be
// played, and nothing is returned.
std::optional<MediaType> PlayableType(const QString &path);

struct Clip {
    QString path;
    bool showPlayer = false;
    bool fullScreen = false; // used only when the player is not shown
};

enum class ClipStart {
    ShowWindow,
    PlayingHidden,
    Failed, // the clip did not open or play; the player told the user
};

// Starts a clip of a known type as both programs do: close all, remember the
// button, show-player, device, type, file name (which opens the clip); then
// either the caller shows the window modally (ShowWindow), or the clip plays
// from its start without the window.
ClipStart StartClip(VideoPlayerHost &host, QObject *button, const Clip &clip, MediaType type);

// A click on one of the builder's Test buttons, whose caption is its state.
enum class TestClick {
    Nothing,    // no file, or a caption that is neither
    Refused,    // a file of a type the player does not know; the user was told
    NoPlayer,   // the player window could not be made; the user was told
    ShowWindow, // the caller shows the window modally, then unloads it
    Started,    // playing hidden; the caption reads "&Stop"
    NotPlayed,  // the clip did not open or play; the player told the user and the caption stays
    Stopped,    // the hidden clip was stopped and closed; the caption reads "&Test"
};

// `window` loads the player window on first use and gives its host, or
// nullptr (having told the user) when the player cannot be made.
TestClick ClickTest(QObject *button, const Clip &clip, const std::function<VideoPlayerHost *()> &window);

} // namespace kv::media
