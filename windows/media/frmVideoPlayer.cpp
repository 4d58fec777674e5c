#include "windows/media/frmVideoPlayer.h"

#include "controls/api/ControlLoader.h"
#include "platform/ProgramNames.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QPalette>
#include <QShowEvent>

namespace kv {

namespace {

void tellNoPlayer(const QString &why)
{
    ui::current().message(QStringLiteral("The media player cannot be used, so the clip cannot be played.\n%1").arg(why),
                          ui::Icon::Critical);
}

} // namespace

PlayerFactory LoadedPlayerFactory()
{
    return [] {
        // The library stays loaded after the loader goes; the control with it.
        controls::ControlLoader loader;
        return loader.create(programs::MediaPlayerControl);
    };
}

frmVideoPlayer::frmVideoPlayer(media::PlayerProgram program, const PlayerFactory &factory, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVideoPlayer"));
    // A sizable tool window without minimise and maximise buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const media::PlayerWindowLook look = media::LookOf(program);
    setWindowTitle(look.caption);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    resize(pixelsOfTwips(look.clientTwips.width()), pixelsOfTwips(look.clientTwips.height()));

    auto made = factory ? factory() : Result<std::unique_ptr<QObject>>(Error{controls::ErrCannotCreateControl,
                                                                             QStringLiteral("No player was given.")});
    if (!made) {
        tellNoPlayer(made.error().description);
        return;
    }
    std::unique_ptr<QObject> control = std::move(made).value();
    const QStringList missing = media::PlayerControl::missingMembers(control.get());
    auto *widget = qobject_cast<QWidget *>(control.get());
    if (!widget || !missing.isEmpty()) {
        tellNoPlayer(QStringLiteral("The media player library is not the one this program was made for: it lacks %1.")
                         .arg(widget ? missing.join(QStringLiteral(", ")) : QStringLiteral("a window")));
        return;
    }
    m_player = widget;
    control.release();
    m_player->setParent(this);
    m_player->setObjectName(QStringLiteral("Player"));
    // Placed at its design extent before the window follows it, so the
    // window keeps its own height until the player sizes itself to a clip.
    m_player->setGeometry(0, 0, pixelsOfTwips(3615), pixelsOfTwips(1095));
    m_player->show();
    m_host = std::make_unique<media::VideoPlayerHost>(program, m_player);
    connect(m_host.get(), &media::VideoPlayerHost::playerResized, this, &frmVideoPlayer::followPlayer);
}

frmVideoPlayer::~frmVideoPlayer()
{
    if (m_host)
        m_host->unload();
}

void frmVideoPlayer::followPlayer()
{
    if (!m_player)
        return;
    // The size is the window's outside size; Qt sizes the inside, so take
    // off the frame the window system adds, never cutting into the player.
    const QSize outside = media::WindowSizeFor(m_player->size());
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(qMax(outside.width() - frame.width(), m_player->width()),
           qMax(outside.height() - frame.height(), m_player->height()));
}

void frmVideoPlayer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
}

} // namespace kv
