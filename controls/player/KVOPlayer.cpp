/*
 * Builds a fixed-layout player panel on a black background: play, pause and stop buttons, a
 * full-screen box, a position slider and a video area. The panel decides nothing itself:
 * properties and host methods go to PlayerLogic, and the logic's viewChanged and sizeChanged
 * signals come back into showView and applySize, which copy its PlayerView into the widgets. The
 * m_showing flag stops those copies from being sent back to the logic as user input. The media
 * layer is either made and owned here, or supplied by the caller and only referenced.
 */
#include "controls/player/KVOPlayer.h"

#include "platform/media/QtMediaLayer.h"
#include "platform/media/widgets/VideoArea.h"
#include "platform/widgets/Twips.h"

#include <QCheckBox>
#include <QPalette>
#include <QPushButton>
#include <QSlider>

namespace kv::player {

namespace {

std::unique_ptr<media::MediaLayer> makeLayer()
{
    // A Qt-based layer that can open a window of its own for video through makeOwnVideoWindow.
    auto layer = std::make_unique<media::QtMediaLayer>();
    layer->setOwnWindowFactory(&media::makeOwnVideoWindow);
    return layer;
}

QFont boldFont(const QFont &base, double points)
{
    QFont font = base;
    font.setBold(true);
    font.setPointSizeF(points);
    return font;
}

} // namespace

// m_layer binds to *m_ownLayer, so m_ownLayer must be declared before m_layer; members are
// initialised in declaration order.
KVOPlayer::KVOPlayer(QWidget *parent) : QWidget(parent), m_ownLayer(makeLayer()), m_layer(*m_ownLayer)
{
    build();
}

// The layer is only referenced here, so the caller must keep it alive longer than the player.
KVOPlayer::KVOPlayer(media::MediaLayer &layer, QWidget *parent) : QWidget(parent), m_layer(layer)
{
    build();
}

KVOPlayer::~KVOPlayer()
{
    // Closes all media through the logic while the widgets and the layer still exist.
    m_logic->closeAll();
}

void KVOPlayer::build()
{
    // The logic is created first, because the connections and the first applySize and showView all
    // read it.
    m_logic = std::make_unique<PlayerLogic>(m_layer);
    setObjectName(QStringLiteral("KVOPlayer"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    m_play = new QPushButton(QStringLiteral(">"), this);
    m_play->setObjectName(QStringLiteral("imgPlay"));
    m_play->setGeometry(8, 8, 41, 25);
    m_play->setFont(boldFont(font(), 13.5));
    m_play->setToolTip(QStringLiteral("Play"));

    m_pause = new QPushButton(QStringLiteral("ll"), this);
    m_pause->setObjectName(QStringLiteral("imgPause"));
    m_pause->setGeometry(48, 8, 41, 25);
    m_pause->setFont(boldFont(font(), 13.5));

    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("imgStop"));
    m_stop->setGeometry(96, 8, 41, 25);
    m_stop->setFont(boldFont(font(), 8.25));
    m_stop->setToolTip(QStringLiteral("Stop"));

    m_fullScreen = new QCheckBox(QStringLiteral("Full Screen"), this);
    m_fullScreen->setObjectName(QStringLiteral("chkFullScreen"));
    m_fullScreen->setGeometry(152, 8, 89, 25);
    m_fullScreen->setFont(boldFont(font(), 8.25));
    QPalette whiteOnBlack = m_fullScreen->palette();
    whiteOnBlack.setColor(QPalette::WindowText, Qt::white);
    whiteOnBlack.setColor(QPalette::Window, Qt::black);
    m_fullScreen->setPalette(whiteOnBlack);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("Slider1"));
    m_slider->setGeometry(8, 40, 233, 25);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(5);

    m_picture = new media::VideoArea(this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->move(PictureLeft, PictureTop);
    // Neither the area nor the picture in it takes the mouse or the keyboard.
    m_picture->setEnabled(false);

    // The tab order is slider, picture, play, stop, pause, full screen, which differs from the
    // left-to-right placement of the buttons.
    setTabOrder(m_slider, m_picture);
    setTabOrder(m_picture, m_play);
    setTabOrder(m_play, m_stop);
    setTabOrder(m_stop, m_pause);
    setTabOrder(m_pause, m_fullScreen);

    connect(m_play, &QPushButton::clicked, m_logic.get(), &PlayerLogic::playClicked);
    connect(m_pause, &QPushButton::clicked, m_logic.get(), &PlayerLogic::pauseClicked);
    connect(m_stop, &QPushButton::clicked, m_logic.get(), &PlayerLogic::stopClicked);
    connect(m_fullScreen, &QCheckBox::toggled, this, [this](bool checked) {
        // showView sets the box itself, and that would emit toggled; the flag keeps such changes
        // from going back to the logic as a click.
        if (!m_showing)
            m_logic->setFullScreenChecked(checked);
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // Likewise, setRange and setValue in showView can emit valueChanged, which is ignored
        // while the flag is set.
        if (!m_showing)
            m_logic->setSliderValue(value);
    });

    connect(m_logic.get(), &PlayerLogic::viewChanged, this, &KVOPlayer::showView);
    connect(m_logic.get(), &PlayerLogic::sizeChanged, this, &KVOPlayer::applySize);
    // The logic's events are re-emitted as the widget's own, so the host catches them by name on
    // the player.
    connect(m_logic.get(), &PlayerLogic::Playing, this, &KVOPlayer::Playing);
    connect(m_logic.get(), &PlayerLogic::BeforeStart, this, &KVOPlayer::BeforeStart);
    connect(m_logic.get(), &PlayerLogic::AfterFullStop, this, &KVOPlayer::AfterFullStop);

    // Sizes the panel and fills the controls once from the logic's starting view.
    applySize();
    showView();
}

void KVOPlayer::showView()
{
    const PlayerView &view = m_logic->view();
    m_showing = true;
    // The video area's size comes from the logic; its position stays at PictureLeft, PictureTop.
    m_picture->resize(view.picture);
    m_slider->setRange(view.sliderMinimum, view.sliderMaximum);
    m_slider->setValue(view.sliderValue);
    m_slider->setEnabled(view.sliderEnabled);
    m_pause->setEnabled(view.pauseEnabled);
    m_pause->setToolTip(view.pauseToolTip);
    m_stop->setEnabled(view.stopEnabled);
    m_fullScreen->setVisible(view.fullScreenVisible);
    m_fullScreen->setChecked(view.fullScreenChecked);
    m_showing = false;
}

void KVOPlayer::applySize()
{
    const PlayerView &view = m_logic->view();
    // The logic keeps the size in twips, and pixelsOfTwips converts it to pixels.
    const QSize size(pixelsOfTwips(view.widthTwips), pixelsOfTwips(view.heightTwips));
    // An unchanged size returns early, so Resize is not emitted.
    if (size == this->size())
        return;
    resize(size);
    // A hidden widget gets its resize event only when shown; the host sizes
    // its window by the event before it shows it.
    if (!isVisible())
        emit Resize();
}

void KVOPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit Resize();
}

QString KVOPlayer::FileName() const
{
    return m_logic->fileName();
}

void KVOPlayer::setFileName(const QString &fileName)
{
    m_logic->setFileName(fileName, pictureWindow());
    emit FileNameChanged();
}

KVOPlayer::VideoTypes KVOPlayer::VideoType() const
{
    return static_cast<VideoTypes>(m_logic->videoType());
}

void KVOPlayer::setVideoType(VideoTypes videoType)
{
    m_logic->setVideoType(videoType);
    emit VideoTypeChanged();
}

KVOPlayer::DeviceType KVOPlayer::Device() const
{
    return static_cast<DeviceType>(m_logic->device());
}

void KVOPlayer::setDevice(DeviceType device)
{
    m_logic->setDevice(device);
    emit DeviceChanged();
}

bool KVOPlayer::ShowPlayer() const
{
    return m_logic->showPlayer();
}

// Setting the value it already has is ignored, so ShowPlayerChanged fires only on a real change.
void KVOPlayer::setShowPlayer(bool showPlayer)
{
    if (showPlayer == m_logic->showPlayer())
        return;
    m_logic->setShowPlayer(showPlayer);
    emit ShowPlayerChanged();
}

bool KVOPlayer::PlayMovie(bool bFullScreen, bool bFromStart)
{
    return m_logic->playMovie(bFullScreen, bFromStart);
}

bool KVOPlayer::StopMovie()
{
    return m_logic->stopMovie();
}

bool KVOPlayer::CloseMovie()
{
    return m_logic->closeMovie();
}

void KVOPlayer::CloseAll()
{
    m_logic->closeAll();
}

bool KVOPlayer::OpenMovie(int hwnd)
{
    return m_logic->openMovie(hwnd);
}

bool KVOPlayer::PauseMovie()
{
    return m_logic->pauseMovie();
}

bool KVOPlayer::FForward()
{
    return m_logic->forward().ok();
}

bool KVOPlayer::Rewind()
{
    return m_logic->rewind().ok();
}

QString KVOPlayer::GetThisTime(int timein)
{
    // Formats the given time without touching the player's state.
    return timeText(timein);
}

void KVOPlayer::TotalTime()
{
    m_logic->totalTime();
}

void KVOPlayer::UpdateScreen()
{
    m_logic->updateScreen();
}

void KVOPlayer::seekTo(int seekTo)
{
    m_logic->seekTo(seekTo);
}

QString KVOPlayer::lastError() const
{
    return m_logic->lastError().description;
}

int KVOPlayer::lastErrorNumber() const
{
    return m_logic->lastError().number;
}

QVariantMap KVOPlayer::WriteProperties() const
{
    // Only FileName is saved, and it is left out when empty.
    QVariantMap bag;
    if (!m_logic->fileName().isEmpty())
        bag.insert(QStringLiteral("FileName"), m_logic->fileName());
    return bag;
}

void KVOPlayer::ReadProperties(const QVariantMap &bag)
{
    // A bag without FileName gives an empty string, which is still passed to restoreFileName.
    m_logic->restoreFileName(bag.value(QStringLiteral("FileName")).toString());
}

int KVOPlayer::pictureWindow() const
{
    // The video area's handle as an int, the form setFileName passes it in.
    return int(m_picture->handle());
}

} // namespace kv::player
