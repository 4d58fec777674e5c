/*
 * Runs the full-screen slide show. The constructor builds the picture area, the title, the button
 * panel, the banner and the timer, and Form_Load reads the colours and the item codes; the first
 * showEvent then calls Form_Activate, which starts Timer1. Each tick either moves the banner (when
 * there is no database) or asks the cursor rs for an item, and a tick that comes during a reveal
 * is held until the reveal ends. ShowPicture takes the slide prefetched for that code, or loads
 * it, reveals it and starts preparing the upcoming one. Read failures end the show through
 * endThenTell, and done() stops everything and wakes the idle show again.
 */
#include "windows/slideshow/frmSlideShow.h"

#include "platform/ui/UserInterface.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WidgetHelpers.h"
#include "windows/slideshow/SlidePicture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 415;
// The button panel's left edge, in twips.
constexpr int kPanelLeftTwips = 500;

// autoDefault is off so that, inside a dialog, no panel button becomes the default button that
// Enter presses.
QPushButton *panelButton(QWidget *panel, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, panel);
    b->setObjectName(QLatin1StringView(name));
    b->setAutoDefault(false);
    panel->layout()->addWidget(b);
    return b;
}

} // namespace

// A uniform double in [0, 1) from Qt's global generator; the banner functions use it as their
// random source.
double randomNumber()
{
    return QRandomGenerator::global()->generateDouble();
}

frmSlideShow::frmSlideShow(const SlideShowSource &source, bool &selCategory, QWidget *parent)
    : frmSlideShow(source, selCategory, SlideShowLook::builder(), parent)
{
}

frmSlideShow::frmSlideShow(const SlideShowSource &source, bool &selCategory, const SlideShowLook &look,
                           QWidget *parent)
    : QDialog(parent), bSelCategory(selCategory), m_source(source), m_look(look),
      m_prefetch(std::make_unique<SlidePrefetch>())
{
    setObjectName(QStringLiteral("frmSlideShow"));
    // Modal unless the window stays on top; the stay-on-top look is a frameless top-level window
    // instead.
    setModal(!look.stayOnTop);
    if (look.stayOnTop)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The whole screen also where no window manager honours the full-screen
    // state (a bare X server, some kiosks).
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowState(Qt::WindowFullScreen);

    buildPictureAndTitle();
    buildButtonPanel();
    buildBannerAndTimer();
    connectCommands();
    if (m_look.hideCursor)
        setCursor(Qt::BlankCursor);
    if (m_look.endOnAnyInput)
        watchEveryInput();

    // Form_Load runs here, before the window shows; Form_Activate waits for the first showEvent.
    Form_Load();
}

// The picture area, and the item's name over it.
void frmSlideShow::buildPictureAndTitle()
{
    Picture2 = new SlidePicture(this);
    lblFileTitle = PlainLabel(QString(), this);
    lblFileTitle->setObjectName(QStringLiteral("lblFileTitle"));
    lblFileTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblFileTitle->font();
    titleFont.setBold(true);
    // The title font is half again as large, so a 10-point label becomes 15 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    lblFileTitle->setFont(titleFont);
    lblFileTitle->setHidden(!m_look.showTitle);
}

// The button panel, shown in the looks that have one.
void frmSlideShow::buildButtonPanel()
{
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
    // The panel is sized to its buttons now, because layOut centres it vertically using this
    // height.
    Frame1->adjustSize();
    Frame1->setHidden(!m_look.buttons);
}

void frmSlideShow::buildBannerAndTimer()
{
    lblNoDB = PlainLabel(QString(), this);
    lblNoDB->setObjectName(QStringLiteral("lblNoDB"));
    lblNoDB->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A look that asks for less than kShortestInterval gets kShortestInterval instead.
    Timer1->setInterval(std::max(slideshow::kShortestInterval, m_look.interval));
    rs.setStepEnds(m_look.stepEnds);
}

void frmSlideShow::connectCommands()
{
    connect(Timer1, &QTimer::timeout, this, &frmSlideShow::Timer1_Timer);
    // Only a tick that Timer1_Timer deferred is replayed here, so a reveal started by a button
    // does not advance the show when it finishes.
    connect(Picture2, &SlidePicture::revealFinished, this, [this] {
        if (!m_tickWaiting)
            return;
        m_tickWaiting = false;
        Timer1_Timer();
    });
    // After Play, the item that rs names as upcoming is prepared; prepareUpcoming skips it if that
    // item is already being prepared.
    connect(cmdPlay, &QPushButton::clicked, this, [this] {
        rs.play();
        prepareUpcoming();
    });
    connect(cmdStop, &QPushButton::clicked, this, [this] { rs.stop(); });
    connect(cmdFirst, &QPushButton::clicked, this, [this] { ShowPicture(rs.first()); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { ShowPicture(rs.previous()); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { ShowPicture(rs.next()); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { ShowPicture(rs.last()); });
    // Hide only hides the panel; a press on the background shows it again (see mousePressEvent).
    connect(cmdHide, &QPushButton::clicked, Frame1, &QWidget::hide);
    connect(cmdConfig, &QPushButton::clicked, this, &frmSlideShow::cmdConfig_Click);
    // Exit goes through reject, so done() does the tidying up.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSlideShow::watchEveryInput()
{
    // Keys go to whatever has the focus and presses to whatever is under
    // the pointer, so every part of the window is watched.
    setMouseTracking(true);
    installEventFilter(this);
    // Only the children that exist now are watched, which is why the constructor calls this after
    // every part is built.
    for (QWidget *child : findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

frmSlideShow::~frmSlideShow()
{
    // Covers a window destroyed without done() having run; done() clears the flag, so the idle
    // show is never woken twice.
    if (m_idleShowResting && m_look.idleShow)
        m_look.idleShow(true);
}

void frmSlideShow::setDecoder(SlidePrefetch::Decoder decoder)
{
    // A new prefetcher replaces the old one, whose destructor waits for any decode it still has
    // running.
    m_prefetch = std::make_unique<SlidePrefetch>(std::move(decoder));
}

void frmSlideShow::tell(const QString &text)
{
    if (m_look.reports)
        ui::current().message(text, ui::Icon::Critical, m_look.messageTitle);
}

void frmSlideShow::endThenTell(const QString &text)
{
    // Only the first ending counts, so later failures before the queued close add no second
    // message.
    if (m_ending)
        return;
    m_ending = true;
    Timer1->stop();
    rs.stop();
    // Closed first: a message box under a full-screen show that stays on
    // top (or under any full-screen window where no window manager raises
    // it) would wait unseen and take the keys that end the show. Queued, as
    // the window may still be on its way to the screen.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            // reject goes through done(), which stops the timer and clears the picture before the
            // message appears.
            reject();
            tell(text);
        },
        Qt::QueuedConnection);
}

void frmSlideShow::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    if (m_look.idleShow) {
        m_look.idleShow(false);
        m_idleShowResting = true;
    }
    // A catalogue that cannot be read (a damaged file) usually fails every
    // read: the colours and the items give one message between them.
    Error coloursFailure;
    // In banner mode the database is never read, so the colours come from the look or are the
    // factory ones.
    if (bannerMode()) {
        m_colours = m_look.colours.value_or(slideshow::FactoryColours());
    } else if (m_look.colours) {
        m_colours = *m_look.colours;
    } else {
        // Colours that cannot be read fall back to the factory ones; the error is kept so it can
        // be told together with the items' outcome.
        const auto colours = slideshow::ReadColours(*m_source.db);
        m_colours = colours ? colours.value() : slideshow::FactoryColours();
        if (!colours)
            coloursFailure = colours.error();
    }
    // The window, the picture area and the title each get the colours; the picture area fills with
    // the background colour wherever no strip is revealed yet.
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

    if (bannerMode()) {
        // Nothing but the banner, which starts at its designed place.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setVisible(child == lblNoDB);
        QFont font = lblNoDB->font();
        font.setPointSize(slideshow::kBannerPoints);
        lblNoDB->setFont(font);
        SetPlainText(lblNoDB, slideshow::BannerText(m_look.missingDatabase));
        lblNoDB->adjustSize();
        // The banner's left edge is kept in twips and converted to pixels each time the banner is
        // placed.
        m_banner.leftTwips = slideshow::kBannerStartTwips;
        m_banner.top = slideshow::BannerTop(height(), lblNoDB->height(), randomNumber);
        m_banner.colour = slideshow::BannerColour(randomNumber);
        placeBanner();
        lblNoDB->show();
        // From here the timer paces the banner instead of the slides; Form_Activate starts it.
        Timer1->setInterval(slideshow::kBannerTickMs);
        return;
    }

    const auto codes = slideshow::ReadSlideCodes(*m_source.db, m_look.scope, m_source.catalogCode);
    // When the colours failed too, their error is the one kept, so a catalogue that cannot be read
    // gives a single message.
    if (!codes) {
        // Said as the show closes by itself once shown (Form_Activate).
        m_readFailure = coloursFailure ? coloursFailure : codes.error();
        return;
    }
    rs.reset(codes.value());
    // If only the colours failed, that is told now and the show goes on in the factory colours.
    if (coloursFailure)
        tell(QStringLiteral("Error:") + coloursFailure.description);
}

void frmSlideShow::placeBanner()
{
    QPalette p = lblNoDB->palette();
    p.setColor(QPalette::WindowText, m_banner.colour);
    lblNoDB->setPalette(p);
    lblNoDB->move(pixelsOfTwips(m_banner.leftTwips), m_banner.top);
}

void frmSlideShow::bannerTick()
{
    // Widths are passed in twips and heights in pixels, matching the banner place: left in twips,
    // top in pixels.
    m_banner = slideshow::BannerTick(m_banner, twipsOfPixels(lblNoDB->width()), twipsOfPixels(width()), height(),
                                     lblNoDB->height(), randomNumber);
    placeBanner();
}

void frmSlideShow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show activates, so showing the window again does not restart the show.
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
    if (bannerMode())
        return;
    // The title is one line high and sits one line above the bottom: on a 1080-pixel screen with a
    // 30-pixel title it covers rows 1020 to 1049.
    Frame1->move(pixelsOfTwips(kPanelLeftTwips), (height() - Frame1->height()) / 2);
    const int titleHeight = lblFileTitle->sizeHint().height();
    lblFileTitle->setGeometry(0, height() - 2 * titleHeight, width(), titleHeight);
    // The picture is centred: an 800-pixel-wide picture on a 1920-pixel screen sits at x 560.
    Picture2->move((width() - Picture2->width()) / 2, (height() - Picture2->height()) / 2);
}

void frmSlideShow::Form_Activate()
{
    if (bannerMode()) {
        Timer1->start();
        return;
    }
    if (m_readFailure) {
        endThenTell(QStringLiteral("Error:") + m_readFailure.description);
        return;
    }
    if (rs.isEmpty()) {
        endThenTell(QStringLiteral("No Items in this Category..."));
        return;
    }
    layOut();
    // Any tick deferred earlier is dropped, because the show starts again from rs.activate().
    m_tickWaiting = false;
    ShowPicture(rs.activate());
    Timer1->start();
}

void frmSlideShow::Timer1_Timer()
{
    if (bannerMode()) {
        bannerTick();
        return;
    }
    // A tick never cuts a reveal short: it is remembered here and replayed by the revealFinished
    // handler.
    if (Picture2->isRevealing()) {
        m_tickWaiting = true;
        return;
    }
    ShowPicture(rs.tick());
}

void frmSlideShow::ShowPicture(std::optional<qint64> itemCode)
{
    if (!itemCode || bannerMode())
        return;
    std::optional<slideshow::Slide> slide;
    // The prefetched slide is used only when it is for this very code; otherwise the slide is
    // loaded here, on the show's own thread.
    if (auto prepared = m_prefetch->take(*itemCode)) {
        slide = std::move(*prepared);
    } else {
        auto loaded = slideshow::LoadSlide(*m_source.db, *itemCode);
        if (!loaded) {
            // A catalogue that fails here (a damaged page) would fail again
            // at every tick: the show ends.
            endThenTell(QStringLiteral("Error:") + loaded.error().description);
            return;
        }
        slide = std::move(loaded).value();
    }
    // A picture that could not be decoded leaves the previous one on the screen, but the next item
    // is still prepared.
    if (!slide) {
        prepareUpcoming();
        return;
    }
    // The area is cleared before the resize and the move, so it repaints empty rather than showing
    // the old picture in its new place.
    Picture2->clearPicture();
    lblFileTitle->clear();
    Picture2->resize(slide->picture.size());
    Picture2->move((width() - Picture2->width()) / 2, (height() - Picture2->height()) / 2);
    SetPlainText(lblFileTitle, slide->name);
    // reveal sets the area to the same size again and draws its first step at once.
    Picture2->reveal(slide->picture);
    prepareUpcoming();
}

void frmSlideShow::prepareUpcoming()
{
    const std::optional<qint64> next = rs.upcoming();
    // When there is nothing upcoming, or that item is already being prepared, the decode that is
    // running is kept.
    if (!next || bannerMode() || m_prefetch->preparing() == next)
        return;
    // A row that cannot be read now is read again, and reported, by its tick.
    auto row = slideshow::ReadSlideRow(*m_source.db, *next);
    // A failed read, or an item with no row, drops whatever was prepared, so that item's tick
    // loads it itself.
    if (!row || !row.value()) {
        m_prefetch->drop();
        return;
    }
    m_prefetch->prepare(*next, std::move(*row.value()));
}

void frmSlideShow::cmdConfig_Click()
{
    // The dialog works directly on the timer, the title, the category flag and the cursor.
    const SlideShowControls controls{Timer1, lblFileTitle, &bSelCategory, &rs};
    frmSlideShowConfig dialog(this, controls, m_source, m_look.config);
    dialog.exec();
    if (dialog.readFailure())
        m_readFailure = dialog.readFailure();
    // The settings may have changed the items, so the prepared slide is dropped and the show
    // starts again through Form_Activate, which also ends it on a read failure.
    m_prefetch->drop();
    Form_Activate();
}

bool frmSlideShow::eventFilter(QObject *watched, QEvent *event)
{
    // This filter is installed only for looks that end on any input. Keys and presses close the
    // show and are consumed; a mouse move closes it only when m_movement judges the movement real,
    // and the move is still passed on.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        reject();
        return true;
    case QEvent::MouseMove:
        if (m_movement.ends(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()))
            reject();
        return false;
    default:
        return QDialog::eventFilter(watched, event);
    }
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
    // The timer, the reveal, the cursor and the prefetch are all stopped before closing. The flag
    // is cleared before the idle show is called, so it is woken only once.
    Timer1->stop();
    Picture2->clearPicture();
    rs.reset({});
    m_prefetch->drop();
    QDialog::done(result);
    if (m_idleShowResting && m_look.idleShow) {
        m_idleShowResting = false;
        m_look.idleShow(true);
    }
}

} // namespace kv
