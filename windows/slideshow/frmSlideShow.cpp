#include "windows/slideshow/frmSlideShow.h"

#include "platform/ui/UserInterface.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WidgetHelpers.h"
#include "windows/slideshow/SlidePicture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 415;
// The button panel's left edge, in twips.
constexpr int kPanelLeftTwips = 500;

QPushButton *panelButton(QWidget *panel, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, panel);
    b->setObjectName(QLatin1StringView(name));
    b->setAutoDefault(false);
    panel->layout()->addWidget(b);
    return b;
}

} // namespace

frmSlideShow::frmSlideShow(const SlideShowSource &source, bool &selCategory, QWidget *parent)
    : QDialog(parent), bSelCategory(selCategory), m_source(source)
{
    setObjectName(QStringLiteral("frmSlideShow"));
    setModal(true);
    // The whole screen also where no window manager honours the full-screen
    // state (a bare X server, some kiosks).
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowState(Qt::WindowFullScreen);

    Picture2 = new SlidePicture(this);
    lblFileTitle = new QLabel(this);
    lblFileTitle->setObjectName(QStringLiteral("lblFileTitle"));
    lblFileTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblFileTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    lblFileTitle->setFont(titleFont);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    new QVBoxLayout(Frame1);
    cmdPlay = panelButton(Frame1, QStringLiteral("&Play"), "cmdPlay");
    cmdStop = panelButton(Frame1, QStringLiteral("&Stop"), "cmdStop");
    cmdFirst = panelButton(Frame1, QStringLiteral("&First"), "cmdFirst");
    cmdPrevious = panelButton(Frame1, QStringLiteral("&Previous"), "cmdPrevious");
    cmdNext = panelButton(Frame1, QStringLiteral("&Next"), "cmdNext");
    cmdLast = panelButton(Frame1, QStringLiteral("&Last"), "cmdLast");
    cmdHide = panelButton(Frame1, QStringLiteral("&Hide"), "cmdHide");
    cmdConfig = panelButton(Frame1, QStringLiteral("&Configure"), "cmdConfig");
    cmdClose = panelButton(Frame1, QStringLiteral("E&xit"), "cmdClose");
    Frame1->adjustSize();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(slideshow::kStartInterval);

    connect(Timer1, &QTimer::timeout, this, &frmSlideShow::Timer1_Timer);
    connect(Picture2, &SlidePicture::revealFinished, this, [this] {
        if (!m_tickWaiting)
            return;
        m_tickWaiting = false;
        Timer1_Timer();
    });
    connect(cmdPlay, &QPushButton::clicked, this, [this] { rs.play(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { rs.stop(); });
    connect(cmdFirst, &QPushButton::clicked, this, [this] { ShowPicture(rs.first()); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { ShowPicture(rs.previous()); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { ShowPicture(rs.next()); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { ShowPicture(rs.last()); });
    connect(cmdHide, &QPushButton::clicked, Frame1, &QWidget::hide);
    connect(cmdConfig, &QPushButton::clicked, this, &frmSlideShow::cmdConfig_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    Form_Load();
}

frmSlideShow::~frmSlideShow() = default;

void frmSlideShow::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    const auto colours = slideshow::ReadColours(*m_source.db);
    m_colours = colours ? colours.value() : slideshow::FactoryColours();
    if (!colours)
        ui::current().message(QStringLiteral("Error:") + colours.error().description, ui::Icon::Critical);
    QPalette p = palette();
    p.setColor(QPalette::Window, m_colours.back);
    setPalette(p);
    setAutoFillBackground(true);
    QPalette picture = Picture2->palette();
    picture.setColor(QPalette::Window, m_colours.back);
    Picture2->setPalette(picture);
    QPalette title = lblFileTitle->palette();
    title.setColor(QPalette::WindowText, m_colours.title);
    lblFileTitle->setPalette(title);

    const auto codes = slideshow::ReadSlideCodes(*m_source.db, slideshow::Scope::Catalogue, m_source.catalogCode);
    if (codes)
        rs.reset(codes.value());
    else
        ui::current().message(QStringLiteral("Error:") + codes.error().description, ui::Icon::Critical);
}

void frmSlideShow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    Form_Activate();
}

void frmSlideShow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void frmSlideShow::layOut()
{
    Frame1->move(pixelsOfTwips(kPanelLeftTwips), (height() - Frame1->height()) / 2);
    const int titleHeight = lblFileTitle->sizeHint().height();
    lblFileTitle->setGeometry(0, height() - 2 * titleHeight, width(), titleHeight);
    Picture2->move((width() - Picture2->width()) / 2, (height() - Picture2->height()) / 2);
}

void frmSlideShow::Form_Activate()
{
    if (rs.isEmpty()) {
        ui::current().message(QStringLiteral("No Items in this Category..."), ui::Icon::Critical);
        // Queued: the window may still be on its way to the screen.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    layOut();
    m_tickWaiting = false;
    ShowPicture(rs.activate());
    Timer1->start();
}

void frmSlideShow::Timer1_Timer()
{
    if (Picture2->isRevealing()) {
        m_tickWaiting = true;
        return;
    }
    ShowPicture(rs.tick());
}

void frmSlideShow::ShowPicture(std::optional<qint64> itemCode)
{
    if (!itemCode)
        return;
    auto loaded = slideshow::LoadSlide(*m_source.db, *itemCode);
    if (!loaded) {
        // Said once: the show stops rather than failing again at every tick.
        rs.stop();
        ui::current().message(QStringLiteral("Error:") + loaded.error().description, ui::Icon::Critical);
        return;
    }
    std::optional<slideshow::Slide> slide = std::move(loaded).value();
    if (!slide)
        return;
    Picture2->clearPicture();
    lblFileTitle->clear();
    Picture2->resize(slide->picture.size());
    Picture2->move((width() - Picture2->width()) / 2, (height() - Picture2->height()) / 2);
    lblFileTitle->setText(slide->name);
    Picture2->reveal(slide->picture);
}

void frmSlideShow::cmdConfig_Click()
{
    const SlideShowControls controls{Timer1, lblFileTitle, &bSelCategory, &rs};
    frmSlideShowConfig dialog(this, controls, m_source, ConfigLook::builder());
    dialog.exec();
    Form_Activate();
}

void frmSlideShow::mousePressEvent(QMouseEvent *event)
{
    // Only a press on the background itself; the picture keeps its own.
    if (!childAt(event->position().toPoint()))
        Frame1->show();
    QDialog::mousePressEvent(event);
}

void frmSlideShow::done(int result)
{
    Timer1->stop();
    Picture2->clearPicture();
    rs.reset({});
    QDialog::done(result);
}

} // namespace kv
