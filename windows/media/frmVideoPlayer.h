#pragma once

// The video player window of the builder's clip tests and of the viewer's
// item window: one media player control, "Player", which sizes itself to the
// clip, and a window that follows its size. What the two programs do
// differently is VideoPlayerHost's; this only shows it.

#include "platform/Result.h"
#include "windows/media/VideoPlayerHost.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace kv {

// Makes the player control. The programs load it from libKVOPlay.so; tests
// hand in a stand-in with the same member names.
using PlayerFactory = std::function<Result<std::unique_ptr<QObject>>()>;
PlayerFactory LoadedPlayerFactory();

class frmVideoPlayer : public QDialog
{
    Q_OBJECT

public:
    // Loads the window: makes the player and sends it close all. When the
    // player cannot be made, or is not the control this program drives, the
    // user is told and Player() stays null.
    explicit frmVideoPlayer(media::PlayerProgram program, const PlayerFactory &factory = LoadedPlayerFactory(),
                            QWidget *parent = nullptr);
    // Unloads it (see VideoPlayerHost::unload) before the player goes.
    ~frmVideoPlayer() override;

    // The control, null when it could not be made.
    QWidget *Player() const { return m_player; }
    // The player's host, null with the player.
    media::VideoPlayerHost *host() const { return m_host.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followPlayer();

    QWidget *m_player = nullptr;
    std::unique_ptr<media::VideoPlayerHost> m_host;
};

} // namespace kv
