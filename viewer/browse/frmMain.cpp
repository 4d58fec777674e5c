/*
 * The main browse window: a banner with logo and two header lines, a side bar listing catalogues
 * or one catalogue's categories, a card area for the open category's items, and a footer with
 * company lines, image-size options and commands. The constructor builds the parts and wires them.
 * Form_Load then runs the splash, applies the colour scheme and company captions, lays out, loads
 * the idle show and lists the catalogues. A catalogue button leads to LoadCtg, a category button
 * to LoadItm (the shared item model handed to the CardArea), and the back button to LoadCat. The
 * open catalogue, category and item live in the shared ViewerState `s`. Two 2-second timers drive
 * the idle show from the user-activity flag.
 */
#include "viewer/browse/frmMain.h"

#include "catalogue-db/CatalogueReads.h"
#include "catalogue-db/ColourScheme.h"
#include "catalogue-db/PrintSettings.h"
#include "platform/ProgramNames.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/ColourValue.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/Twips.h"
#include "viewer/browse/CardArea.h"
#include "viewer/browse/ColourButton.h"
#include "viewer/browse/ImagingBox.h"
#include "viewer/browse/frmSplash.h"
#include "viewer/find/FindItem.h"
#include "viewer/item/ViewItem.h"
#include "viewer/item/frmItemViewer.h"
#include "viewer/logic/BrowseRules.h"
#include "viewer/logic/ItemCards.h"
#include "viewer/logic/StoredPictures.h"
#include "viewer/order/OrderForms.h"
#include "viewer/print/frmPrint.h"
#include "windows/slideshow/frmSlideShow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace kv::viewer {

namespace {

// Design coordinates are written in twips; this turns a twip rectangle into the widget's pixel
// rectangle.
QRect pixels(int left, int top, int width, int height)
{
    return twipsToPixels(TwipRect{left, top, width, height});
}

// Both Window and Base are set, so plain widgets and viewports alike paint the colour. Auto-fill
// is needed for a plain QWidget to paint its palette background at all.
void paintBackground(QWidget *widget, qint64 value)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ColourOfValue(value));
    p.setColor(QPalette::Base, ColourOfValue(value));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// WindowText colours labels and Text colours text boxes; both are set so either kind of widget
// follows.
void paintText(QWidget *widget, qint64 value)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, ColourOfValue(value));
    p.setColor(QPalette::Text, ColourOfValue(value));
    widget->setPalette(p);
}

QLabel *plainLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Names from the catalogue file are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The design's colours, which stay where the scheme leaves a part alone.
constexpr qint64 kSideBarDesign = 0x808000;   // teal
constexpr qint64 kContentDesign = 0xFFFFFF;   // white
constexpr qint64 kFooterTextDesign = 0x000000;
constexpr qint64 kFooterShadowDesign = 0x808080;
// The order is back, selected back, text, selected text; the pressed look uses entries 1 and 3.
constexpr ColourButton::Colours kButtonDesign{0xC0C0C0, 0x808080, 0x000000, 0xFFFFFF};

// Also the row height handed to SideBarColumn, so buttons and their spacing agree.
constexpr int kButtonHeight = 375;  // the side bar's buttons, as the template's
constexpr int kFooterButtonTop = 600;
constexpr int kFrameTop = 120;
constexpr int kFrameHeight = 975;
constexpr int kHeader1Height = 375;
constexpr int kProgressHeight = 255;

} // namespace

// connectCommands must follow the build steps because it connects widgets they create. The order
// forms and finder are made last, since they capture callbacks into this window.
frmMain::frmMain(ViewerState &state, QWidget *parent) : QWidget(parent), s(state)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kestovar Viewer"));
    resize(pixelsOfTwips(12000), pixelsOfTwips(9000));
    buildBanner();
    buildSideBar();
    buildContent();
    buildFooter();
    buildIdleShowTimers();
    connectCommands();
    makeOwnedWindows();
}

void frmMain::buildBanner()
{
    picBanner = new QWidget(this);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    ImagLogo = new ImagingBox(picBanner);
    ImagLogo->setObjectName(QStringLiteral("ImagLogo"));
    QFont header = font();
    header.setPointSizeF(16);
    header.setBold(true);
    lblHeader = plainLabel(QString(), picBanner, "lblHeader");
    lblHeader->setFont(header);
    QFont header1 = font();
    header1.setPointSizeF(12);
    header1.setBold(true);
    lblHeader1 = plainLabel(QString(), picBanner, "lblHeader1");
    lblHeader1->setFont(header1);
}

void frmMain::buildSideBar()
{
    SideBar = new QScrollArea(this);
    SideBar->setObjectName(QStringLiteral("SideBar"));
    SideBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SideBar->setFrameShape(QFrame::NoFrame);
    // The inner widget holds the buttons; placeSideBar sizes it to the list's scroll height.
    SideBar->setWidget(new QWidget);
    SideBar->widget()->setObjectName(QStringLiteral("SideBarInner"));
    // Left unfilled so the viewport's colour shows behind the buttons.
    SideBar->widget()->setAutoFillBackground(false);
    paintBackground(SideBar->viewport(), kSideBarDesign);

    // The catalogues' buttons are copies of a hidden template; the
    // categories' list starts with its way back.
    auto *catalogueTemplate = new ColourButton(SideBar->widget());
    // cmdSB[0] is never shown. clearCatalogueButtons keeps it, makeButton copies its colours and
    // font into every catalogue button, and LoadCat widens it to the side bar.
    catalogueTemplate->setObjectName(QStringLiteral("cmdSB_0"));
    catalogueTemplate->setGeometry(pixels(100, 100, 2055, kButtonHeight));
    catalogueTemplate->setColours(kButtonDesign);
    catalogueTemplate->hide();
    cmdSB.push_back(catalogueTemplate);
    // cmdCtg[0] is both the way back (click index 0) and the template whose colours and font the
    // category buttons copy; clearCategoryButtons keeps it.
    auto *back = new ColourButton(SideBar->widget());
    back->setObjectName(QStringLiteral("cmdCtg_0"));
    back->setCaption(QStringLiteral("Back to Catalogue"));
    back->setGeometry(pixels(100, 100, 2055, kButtonHeight));
    back->setColours(kButtonDesign);
    back->hide();
    cmdCtg.push_back(back);
}

void frmMain::buildContent()
{
    Content = new CardArea(this);
    Content->setObjectName(QStringLiteral("Content"));
    paintBackground(Content->viewport(), kContentDesign);
    Content->setCardFactory([this] { return makeCard(); });
    // A child of the viewport, so the banner sits inside the card area; FitBanner decides its
    // place and visibility.
    imgBannerx = new ImagingBox(Content->viewport());
    imgBannerx->setObjectName(QStringLiteral("imgBannerx"));
    imgBannerx->hide();
    // One model for the window's life, cleared and refilled for each category and lent to the card
    // area.
    m_items = new itemlist::ItemListModel(this);

    // A sibling laid over the card area by LoadItm, not a child of it.
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    pb->hide();
}

void frmMain::buildFooter()
{
    picFooter = new QWidget(this);
    picFooter->setObjectName(QStringLiteral("picFooter"));
    QFont names = font();
    names.setPointSizeF(12);
    names.setBold(true);
    // The shadows first, so the lines are drawn over them.
    lblName1S = plainLabel(QStringLiteral("Your Company Title1"), picFooter, "lblName1S");
    lblName2S = plainLabel(QStringLiteral("Your Company Title2"), picFooter, "lblName2S");
    lblName1 = plainLabel(QStringLiteral("Your Company Title1"), picFooter, "lblName1");
    lblName2 = plainLabel(QStringLiteral("Your Company Title2"), picFooter, "lblName2");
    for (QLabel *label : {lblName1S, lblName2S, lblName1, lblName2})
        label->setFont(names);
    lblName1->setGeometry(pixels(240, 120, 2940, 360));
    lblName2->setGeometry(pixels(240, 600, 2940, 360));
    // Each shadow sits 45 twips right of and below its line.
    lblName1S->setGeometry(pixels(285, 165, 2940, 360));
    lblName2S->setGeometry(pixels(285, 645, 2940, 360));
    paintText(lblName1, kFooterTextDesign);
    paintText(lblName2, kFooterTextDesign);
    paintText(lblName1S, kFooterShadowDesign);
    paintText(lblName2S, kFooterShadowDesign);

    frameImgOpt = new QGroupBox(QStringLiteral("Image Display Option"), picFooter);
    frameImgOpt->setObjectName(QStringLiteral("frameImgOpt"));
    optImg[0] = new QRadioButton(QStringLiteral("Small Image"), frameImgOpt);
    optImg[0]->setObjectName(QStringLiteral("optImg_0"));
    optImg[0]->setGeometry(pixels(120, 300, 2200, 255));
    optImg[1] = new QRadioButton(QStringLiteral("Large Image"), frameImgOpt);
    optImg[1]->setObjectName(QStringLiteral("optImg_1"));
    optImg[1]->setGeometry(pixels(120, 600, 2200, 255));
    // Checked before any connection exists, so this starts nothing. It matches the 200-pixel image
    // size LoadItm picks for Large.
    optImg[1]->setChecked(true);

    const auto footerButton = [this](const char *text, const char *name) {
        auto *button = new QPushButton(QLatin1String(text), picFooter);
        button->setObjectName(QLatin1String(name));
        // Buttons are only sized here; Form_Resize places them.
        button->resize(pixelsOfTwips(MainDesign().buttonWidth), pixelsOfTwips(375));
        return button;
    };
    cmdPrint = footerButton("&Print", "cmdPrint");
    cmdFind = footerButton("&Find Item", "cmdFind");
    cmdSlideShow = footerButton("&Slide Show", "cmdSlideShow");
    cmdExit = footerButton("E&xit", "cmdExit");
}

void frmMain::buildIdleShowTimers()
{
    // Both run at two seconds. SetIdleShowTimers starts and stops them together, while Form_Load
    // starts only timeShowStart.
    tShow = new QTimer(this);
    tShow->setObjectName(QStringLiteral("tShow"));
    tShow->setInterval(2000);
    timeShowStart = new QTimer(this);
    timeShowStart->setObjectName(QStringLiteral("timeShowStart"));
    timeShowStart->setInterval(2000);
}

void frmMain::connectCommands()
{
    // Only the back button is connected here; the other side bar buttons are connected as LoadCat
    // and LoadCtg make them, each with its own index.
    connect(cmdCtg[0], &QPushButton::clicked, this, [this] { cmdCtg_Click(0); });
    Content->setEvents([this](qint64 row) { cardOrder(row); }, [this](qint64 row) { cardImageClick(row); });
    for (int i = 0; i < 2; ++i)
        connect(optImg[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optImg_Click(i);
        });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdSlideShow, &QPushButton::clicked, this, [this] { cmdSlideShow_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(tShow, &QTimer::timeout, this, [this] { tShow_Timer(); });
    connect(timeShowStart, &QTimer::timeout, this, [this] { timeShowStart_Timer(); });
}

void frmMain::makeOwnedWindows()
{
    // One order form per catalogue, made while the catalogues are first
    // listed and unloaded when this window closes.
    m_orderForms = std::make_unique<OrderForms>(s, this, [this](bool on) { SetIdleShowTimers(on); });
    // Find Item's first hit opens in the item viewer, whose Previous and
    // Next step through the hits.
    m_finder = std::make_unique<ItemFinder>(s, ShowHitsInItemViewer(s, [this] { return itemViewerHost(); }));
}

frmMain::~frmMain()
{
    // The cards' model reads the database through the state: forget it first.
    Content->clearCards();
}

void frmMain::tell(const QString &text, bool critical)
{
    // Every message is captioned with the window's current title.
    ui::current().message(text, critical ? ui::Icon::Critical : ui::Icon::Information, windowTitle());
}

void frmMain::readFailed(const Error &error)
{
    tell(QStringLiteral("Error:") + error.description, true);
}

Result<bool> frmMain::Form_Load()
{
    // The idle show is off while the splash is up; the splash's scope ends before loading goes on,
    // so the dialog is gone first.
    SetIdleShowTimers(false);
    {
        frmSplash splash(s, this);
        // Lets whoever set onSplash reach the dialog before it runs modally.
        if (onSplash)
            onSplash(&splash);
        splash.exec();
        // Leaving from the splash is a plain false, not an error.
        if (splash.exitChosen())
            return false;
    }
    setItemCommands(false);

    // The result is an error, false when the user left or the window closed during loading, or
    // true.
    if (!s.gDB)
        return Error{db::ErrEngine, QStringLiteral("The catalogue database is not open.")};
    auto scheme = colours::ReadColourScheme(*s.gDB, colours::SchemeRow::InUse);
    if (!scheme)
        return scheme.error();
    // Parts the scheme leaves unset keep the design colours given at build time.
    applyColours(ColoursOf(scheme.value(), kSideBarDesign));
    applyCompany();

    // Must come before LoadCat, which reads the side bar's width from this layout.
    Form_Resize();

    m_showSource = std::make_unique<DatabaseShowSource>(*s.gDB);
    m_show = std::make_unique<IdleShow>(*m_showSource);
    if (auto loaded = m_show->load(); !loaded)
        return loaded.error();
    // Only the start timer runs; tShow waits until a start tick finds the user idle.
    timeShowStart->start();
    tShow->stop();

    // LoadCat sets this when there are no catalogues and it closes the window, and it sets
    // m_loadError when the catalogues cannot be read. Form_Load reads both right after.
    m_closedWhileLoading = false;
    LoadCat(true);
    if (m_loadError)
        return *m_loadError;
    return !m_closedWhileLoading;
}

void frmMain::applyColours(const WindowColours &c)
{
    // Each paint runs only for a colour the scheme sets.
    const auto apply = [](const std::optional<qint64> &colour, auto &&paint) {
        if (colour)
            paint(*colour);
    };
    apply(c.bannerBack, [this](qint64 v) {
        paintBackground(picBanner, v);
        ImagLogo->setBackground(ColourOfValue(v));
    });
    apply(c.headerText, [this](qint64 v) { paintText(lblHeader, v); });
    apply(c.header1Text, [this](qint64 v) { paintText(lblHeader1, v); });
    apply(c.sideBarBack, [this](qint64 v) { paintBackground(SideBar->viewport(), v); });
    apply(c.contentBack, [this](qint64 v) {
        paintBackground(Content->viewport(), v);
        imgBannerx->setBackground(ColourOfValue(v));
    });
    apply(c.footerBack, [this](qint64 v) {
        paintBackground(picFooter, v);
        // The frame and its options take the footer's colour, their captions
        // whichever of black and white reads on it.
        const qint64 caption = ColourOfValue(v).lightness() < 128 ? 0xFFFFFF : 0x000000;
        for (QWidget *part : std::initializer_list<QWidget *>{frameImgOpt, optImg[0], optImg[1]}) {
            QPalette p = part->palette();
            p.setColor(QPalette::Window, ColourOfValue(v));
            p.setColor(QPalette::Button, ColourOfValue(v));
            p.setColor(QPalette::WindowText, ColourOfValue(caption));
            part->setPalette(p);
            part->setAutoFillBackground(true);
        }
    });
    apply(c.name1, [this](qint64 v) { paintText(lblName1, v); });
    apply(c.name1Shadow, [this](qint64 v) { paintText(lblName1S, v); });
    apply(c.name2, [this](qint64 v) { paintText(lblName2, v); });
    apply(c.name2Shadow, [this](qint64 v) { paintText(lblName2S, v); });
    // Read by LoadItm for each category's card look; without a scheme value the selection falls
    // back to the side bar's design colour.
    m_cardBack = c.cardBack.value_or(0xFFC0C0);
    m_cardSel = c.cardSel.value_or(kSideBarDesign);
    // Kept as values and turned into colours when the item viewer or slide show opens.
    View_Back = c.viewBack;
    View_Font = c.viewFont;
    SlideShow_Back = c.slideShowBack;
    SlideShow_Font = c.slideShowFont;
    // Only the templates change. Buttons made afterwards copy these colours through makeButton.
    if (c.catalogueButtons)
        cmdSB[0]->setColours(*c.catalogueButtons);
    if (c.categoryButtons)
        cmdCtg[0]->setColours(*c.categoryButtons);
}

// The window's caption and the footer's lines from the company row, which
// is closed then.
void frmMain::applyCompany()
{
    // With no company recordset, or an empty one, CaptionsOf gets nothing and supplies its own
    // captions.
    std::optional<CompanyRow> company;
    if (s.rsCompany && s.rsCompany->recordCount() > 0) {
        s.rsCompany->moveFirst();
        company = CompanyRow{s.rsCompany->value(QStringLiteral("PGItemName")),
                             s.rsCompany->value(QStringLiteral("Title1")), s.rsCompany->value(QStringLiteral("Title2"))};
    }
    const CompanyCaptions captions = CaptionsOf(company);
    setWindowTitle(kv::text::ShownLine(captions.caption));
    SetPlainText(lblName1, captions.line1);
    SetPlainText(lblName1S, captions.line1);
    SetPlainText(lblName2, captions.line2);
    SetPlainText(lblName2S, captions.line2);
    // A line longer than the design's box is shown whole.
    for (QLabel *line : {lblName1, lblName1S, lblName2, lblName2S})
        line->resize(std::max(pixelsOfTwips(2940), line->sizeHint().width()), line->height());
    s.rsCompany.reset();
}

// Print, Find and Slide Show are enabled only once LoadItm has shown a category's cards. LoadCat,
// LoadCtg and an empty category turn them off.
void frmMain::setItemCommands(bool enabled)
{
    cmdSlideShow->setEnabled(enabled);
    cmdFind->setEnabled(enabled);
    cmdPrint->setEnabled(enabled);
}

void frmMain::SetIdleShowTimers(bool on)
{
    if (on) {
        tShow->start();
        timeShowStart->start();
    } else {
        tShow->stop();
        timeShowStart->stop();
    }
}

// ---- Layout ----------------------------------------------------------------

void frmMain::Form_Resize()
{
    // The layout works in twips, from the current frame and screen. The previous side bar and
    // content rectangles are passed back in.
    LayoutInput in;
    in.outerHeight = twipsOfPixels(frameGeometry().height());
    in.innerWidth = twipsOfPixels(width());
    const QScreen *shown = screen();
    in.screenWidth = twipsOfPixels(shown ? shown->geometry().width() : width());
    in.sideBar = m_sideBarTwips;
    in.content = m_contentTwips;
    const auto layout = LayOutMain(in);
    // Without a layout every part keeps its previous place.
    if (!layout)
        return;
    const MainDesign design;
    picBanner->setGeometry(twipsToPixels(layout->banner));
    ImagLogo->setGeometry(twipsToPixels(layout->logo));
    // The header spans the banner right of headerLeft, less 100 twips, but is never narrower than
    // 100. A 12000-twip banner with headerLeft 3000 gives 8900.
    const int headerWidth = std::max(layout->banner.width - layout->headerLeft - 100, 100);
    lblHeader->setGeometry(pixels(layout->headerLeft, layout->headerTop, headerWidth, design.headerHeight));
    lblHeader1->setGeometry(pixels(layout->headerLeft, layout->header1Top, headerWidth, kHeader1Height));

    SideBar->setGeometry(twipsToPixels(layout->sideBar));
    Content->setGeometry(twipsToPixels(layout->content));
    // Kept for the next pass and for LoadCat and LoadCtg, which size buttons from the side bar's
    // width.
    m_sideBarTwips = layout->sideBar;
    m_contentTwips = layout->content;
    // Both paths re-size the side bar's inner widget, since its width follows the viewport; only
    // the fallback resets the height first.
    if (layout->scrollFallback) {
        // The side bar's list falls back to its fallback height; the card
        // area keeps the height its cards need to be scrolled to.
        m_sideBarScroll = kFallbackScrollHeight;
        placeSideBar(m_sideBarScroll);
    } else {
        placeSideBar(m_sideBarScroll);
    }

    picFooter->setGeometry(twipsToPixels(layout->footer));
    cmdExit->move(pixelsOfTwips(layout->exitLeft), pixelsOfTwips(kFooterButtonTop));
    cmdSlideShow->move(pixelsOfTwips(layout->slideShowLeft), pixelsOfTwips(kFooterButtonTop));
    cmdFind->move(pixelsOfTwips(layout->findLeft), pixelsOfTwips(kFooterButtonTop));
    cmdPrint->move(pixelsOfTwips(layout->printLeft), pixelsOfTwips(kFooterButtonTop));
    frameImgOpt->setGeometry(pixels(layout->frameLeft, kFrameTop, design.frameWidth, kFrameHeight));
}

void frmMain::placeSideBar(int scrollHeight)
{
    m_sideBarScroll = scrollHeight;
    // The width is never below one pixel, even before the viewport has a size.
    SideBar->widget()->resize(std::max(SideBar->viewport()->width(), 1), pixelsOfTwips(scrollHeight));
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once more, now that the frame is known: the header lines follow the
    // item area where the first layout put it.
    Form_Resize();
}

void frmMain::FitBanner()
{
    // The banner's box and mode come from the card area's size and the picture's size, and whether
    // there is a picture; it is called after every change of m_banner.
    const BannerFit fit =
        viewer::FitBanner(twipsOfPixels(Content->width()), twipsOfPixels(Content->height()),
                          twipsOfPixels(m_banner.width()), twipsOfPixels(m_banner.height()), !m_banner.isNull());
    imgBannerx->setMode(fit.mode == BannerMode::NaturalSize ? ImagingBox::Mode::NaturalSize
                                                            : ImagingBox::Mode::Scaled);
    imgBannerx->setGeometry(twipsToPixels(fit.box));
    imgBannerx->setPicture(m_banner);
    imgBannerx->setVisible(fit.visible);
}

// ---- Input -----------------------------------------------------------------

void frmMain::keyPressEvent(QKeyEvent *event)
{
    // Any key or click marks the user active; the idle show's ticks read this flag.
    m_userActivity = true;
    // Escape leaves the window as Exit does.
    if (event->key() == Qt::Key_Escape) {
        cmdExit_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmMain::mousePressEvent(QMouseEvent *event)
{
    m_userActivity = true;
    QWidget::mousePressEvent(event);
}

void frmMain::cmdExit_Click()
{
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Cards go before the model they read from. The recordsets and the idle show are then
    // released; the close is always accepted.
    SetIdleShowTimers(false);
    Content->clearCards();
    m_items->clear();
    rsCatalogs.reset();
    rsCategories.reset();
    m_show.reset();
    m_showSource.reset();
    event->accept();
}

// ---- Lists -----------------------------------------------------------------

ColourButton *frmMain::makeButton(const ColourButton *from)
{
    // The new button belongs to the side bar's inner widget; its caption, tag, place and
    // connection are left to the caller.
    auto *button = new ColourButton(SideBar->widget());
    button->setColours(from->colours());
    button->setFont(from->font());
    return button;
}

void frmMain::clearCatalogueButtons()
{
    // Index 0, the template, is kept.
    for (size_t i = 1; i < cmdSB.size(); ++i)
        delete cmdSB[i];
    cmdSB.resize(1);
}

void frmMain::clearCategoryButtons()
{
    for (size_t i = 1; i < cmdCtg.size(); ++i)
        delete cmdCtg[i];
    cmdCtg.resize(1);
}

void frmMain::LoadCat(bool isFirst)
{
    setItemCommands(false);
    // Returning to the catalogues hides the way back and removes the categories.
    cmdCtg[0]->hide();
    clearCategoryButtons();
    // Without a database no recordset is opened, and the failure is recorded like a failed query.
    rsCatalogs = s.gDB ? s.gDB->openRecordset(QStringLiteral("SELECT * FROM CatalogMaster ORDER BY Code")) : nullptr;
    if (!rsCatalogs) {
        // Only Form_Load reads this; a reload from the back button leaves its failure unreported
        // here.
        m_loadError = s.gDB ? s.gDB->lastError() : Error{db::ErrEngine, QString()};
        return;
    }
    // With no catalogues installed the window closes itself; Form_Load then returns false.
    if (rsCatalogs->recordCount() == 0) {
        tell(QStringLiteral("No Cataloges Installed"), true);
        rsCatalogs.reset();
        m_closedWhileLoading = true;
        close();
        return;
    }
    // The old catalogue buttons are removed only once the new list is known to be readable and
    // non-empty.
    clearCatalogueButtons();
    const int sideBarWidth = m_sideBarTwips.width;
    // The template spans the side bar less 600 twips.
    cmdSB[0]->setGeometry(pixels(100, 100, sideBarWidth - 600, kButtonHeight));
    placeSideBar(kFallbackScrollHeight);
    SideBar->verticalScrollBar()->setValue(0);

    // SideBarColumn gives one rectangle per record plus the column's scroll height. Since `i`
    // starts at 1, button i takes buttons[i-1] and becomes cmdSB[i].
    const ButtonColumn column = SideBarColumn(sideBarWidth, kButtonHeight, rsCatalogs->recordCount());
    int i = 1;
    for (rsCatalogs->moveFirst(); !rsCatalogs->eof(); rsCatalogs->moveNext(), ++i) {
        const qint64 code = rsCatalogs->value(QStringLiteral("Code")).toLongLong();
        ColourButton *button = makeButton(cmdSB[0]);
        button->setObjectName(QStringLiteral("cmdSB_%1").arg(i));
        button->setCaption(rsCatalogs->text(QStringLiteral("CatalogName")));
        button->tag = QString::number(code);
        button->setGeometry(twipsToPixels(column.buttons[size_t(i - 1)]));
        button->show();
        // The captured index selects the button, whose tag carries the catalogue's code.
        connect(button, &QPushButton::clicked, this, [this, i] { cmdSB_Click(i); });
        cmdSB.push_back(button);
        // Order forms are prepared only on the first listing, one per catalogue index and code;
        // the back button's reload does not make them again.
        if (isFirst)
            m_orderForms->prepareOrderForm(i, code);
    }
    placeSideBar(column.scrollHeight);
    // No catalogue is open while the catalogues are listed.
    s.gCatalogCode = 0;
}

bool frmMain::LoadCtg()
{
    setItemCommands(false);
    // The snapshot is kept so cmdCtg_Click can find a category's row later.
    rsCategories = s.gDB->openRecordset(QStringLiteral("SELECT * FROM CategoryMaster WHERE CatalogCode = ? ORDER BY Code"),
                                        {s.gCatalogCode}, db::RecordsetType::Snapshot);
    if (!rsCategories) {
        readFailed(s.gDB->lastError());
        return false;
    }
    if (rsCategories->recordCount() == 0) {
        tell(QStringLiteral("No Categories Found..."), false);
        rsCategories.reset();
        return false;
    }
    // The catalogue buttons go only once categories exist; after a failure above they stay, with
    // rsCatalogs still open.
    clearCatalogueButtons();
    const int sideBarWidth = m_sideBarTwips.width;
    // The back button and the categories, one column.
    const ButtonColumn column = SideBarColumn(sideBarWidth, kButtonHeight, rsCategories->recordCount() + 1);
    cmdCtg[0]->setGeometry(twipsToPixels(column.buttons[0]));
    cmdCtg[0]->show();
    placeSideBar(kFallbackScrollHeight);
    SideBar->verticalScrollBar()->setValue(0);
    int i = 1;
    for (rsCategories->moveFirst(); !rsCategories->eof(); rsCategories->moveNext(), ++i) {
        ColourButton *button = makeButton(cmdCtg[0]);
        button->setObjectName(QStringLiteral("cmdCtg_%1").arg(i));
        button->setCaption(rsCategories->text(QStringLiteral("categoryname")));
        button->tag = QString::number(rsCategories->value(QStringLiteral("Code")).toLongLong());
        button->setGeometry(twipsToPixels(column.buttons[size_t(i)]));
        button->show();
        connect(button, &QPushButton::clicked, this, [this, i] { cmdCtg_Click(i); });
        cmdCtg.push_back(button);
    }
    placeSideBar(column.scrollHeight);
    return true;
}

void frmMain::cmdSB_Click(int index)
{
    m_userActivity = true;
    lblHeader->clear();
    lblHeader1->clear();
    // The headers are cleared even when the index is out of range or the catalogues are not
    // loaded.
    if (index < 1 || index >= int(cmdSB.size()) || !rsCatalogs)
        return;
    const QString caption = cmdSB[size_t(index)]->caption();
    s.gCatalogCode = cmdSB[size_t(index)]->tag.toLongLong();
    // The logo, banner and order form title change only when the code is found; the header shows
    // the caption either way.
    if (rsCatalogs->findFirst(QStringLiteral("Code = ?"), {s.gCatalogCode})) {
        auto logo = RowPicture(*rsCatalogs, QStringLiteral("logoimage"), QStringLiteral("Logo"), s.gTempPath,
                               QStringLiteral("ItemViewTemp.jpg"), false);
        ImagLogo->setPicture(logo ? logo.value() : QImage());
        auto banner = RowPicture(*rsCatalogs, QStringLiteral("bannerimage"), QStringLiteral("Banner"), s.gTempPath,
                                 QStringLiteral("ItemViewTemp.jpg"), false);
        m_banner = banner ? banner.value() : QImage();
        FitBanner();
        s.gOrderFormTitle = OrderFormTitle(rsCatalogs->value(QStringLiteral("OFTitle")));
    }
    SetPlainText(lblHeader, caption);
    // Without categories the header is cleared again and the catalogue buttons stay.
    if (!LoadCtg()) {
        lblHeader->clear();
        return;
    }
    // A category's cards come next: the card library is loaded now, so the
    // category's click does not wait for it. A failure is told when a card
    // is made.
    static_cast<void>(m_controls.load(QString(programs::ItemViewLibrary)));
}

void frmMain::cmdCtg_Click(int index)
{
    m_userActivity = true;
    // Every category button first clears the banner, second header, cards and model.
    imgBannerx->hide();
    lblHeader1->clear();
    Content->clearCards();
    m_items->clear();
    // Index 0 goes back: catalogues are reloaded without new order forms, the open codes reset,
    // and the logo and headers cleared.
    if (index == 0) {
        LoadCat(false);
        s.gCatalogCode = 0;
        s.gCategoryCode = 0;
        rsCategories.reset();
        ImagLogo->clearPicture();
        lblHeader->clear();
        lblHeader1->clear();
        return;
    }
    if (index >= int(cmdCtg.size()))
        return;
    s.gCategoryCode = cmdCtg[size_t(index)]->tag.toLongLong();
    // If the row is not found, the colours and m_category keep their earlier values, yet LoadItm
    // still runs.
    if (rsCategories && rsCategories->findFirst(QStringLiteral("Code = ?"), {s.gCategoryCode})) {
        auto logo = RowPicture(*rsCategories, QStringLiteral("logoimage"), QStringLiteral("Logo"), s.gTempPath,
                               QStringLiteral("ItemViewTemp.jpg"), true);
        ImagLogo->setPicture(logo ? logo.value() : QImage());
        m_category.orderVisible = rsCategories->value(QStringLiteral("Order")).toBool();
        m_category.printBorder = rsCategories->value(QStringLiteral("PrintBorder")).toBool();
        m_category.itemsPerPage = catalogue::ItemsPerPage(rsCategories->value(QStringLiteral("printcitemsperpage")));
        // The open category takes the catalogue buttons' colours.
        const ColourButton::Colours categoryColours = cmdCtg[0]->colours();
        for (size_t i = 1; i < cmdCtg.size(); ++i)
            cmdCtg[i]->setColours(categoryColours);
        ColourButton::Colours open = categoryColours;
        open[0] = cmdSB[0]->colours()[0];
        open[2] = cmdSB[0]->colours()[2];
        cmdCtg[size_t(index)]->setColours(open);
    }
    // The second header names the category only when its items are shown.
    if (LoadItm())
        SetPlainText(lblHeader1, cmdCtg[size_t(index)]->caption());
}

bool frmMain::LoadItm()
{
    Content->clearCards();
    // Each call numbers its list. Deferred work and late failures compare the number they
    // captured, so an older list never touches the current one.
    const quint64 list = ++m_cardList;
    CardLook look;
    // Small gives 100-pixel images, Large 200.
    look.imageSize = optImg[0]->isChecked() ? 100 : 200;
    look.backColour = m_cardBack;
    look.selColour = m_cardSel;
    look.orderVisible = m_category.orderVisible;
    // The fill may report a failure later while reading on. The count shrinks only if this list is
    // still the current one, but the error is told either way.
    const auto listFailed = [this, list](const Error &error) {
        // The list ends where its reading failed: the cards end there too.
        if (list == m_cardList)
            Content->setCount(m_items->rowCount());
        readFailed(error);
    };
    // A failure at the start is told, and no cards are shown.
    if (auto filled = FillCardModel(*m_items, s, s.gCategoryCode, look.imageSize, listFailed); !filled) {
        readFailed(filled.error());
        return false;
    }
    // An empty category leaves the commands off and its name out of the second header.
    if (m_items->rowCount() == 0) {
        tell(QStringLiteral("No Items Found..."), false);
        setItemCommands(false);
        return false;
    }
    // The progress bar over the item area and the hourglass while the first
    // screen of cards is made.
    pb->setGeometry(Content->x(), Content->y(), Content->width(), pixelsOfTwips(kProgressHeight));
    pb->setRange(0, 1);
    pb->setValue(0);
    pb->show();
    pb->raise();
    {
        // The busy cursor lasts only while the first screen is filled.
        ui::BusyCursor busy;
        // A long list is counted once its first screen shows: counting
        // 100,000 items takes longer than showing the first of them.
        Content->setCards(m_items, m_items->rowCount(), look, [this](int done, int total) {
            pb->setMaximum(std::max(total, 1));
            pb->setValue(std::min(done, pb->maximum()));
        });
    }
    pb->hide();
    setItemCommands(true);
    // A partly read list is counted after control returns to the event loop, so its first screen
    // appears first. The count is never less than the rows already read.
    if (m_items->isPartial()) {
        QTimer::singleShot(0, this, [this, list, category = s.gCategoryCode] {
            // Another list may have been shown meanwhile.
            if (list != m_cardList || !s.gDB)
                return;
            // A list whose reading has failed meanwhile keeps what it read.
            if (m_items->hasFailed())
                return;
            // If counting fails, the list keeps the count it has.
            if (auto count = CategoryItemCount(*s.gDB, category))
                Content->setCount(std::max(count.value(), qint64(m_items->rowCount())));
        });
    }
    return true;
}

void frmMain::optImg_Click(int)
{
    m_userActivity = true;
    // Only reloads when a category is open, at the new image size.
    if (s.gCategoryCode > 0)
        static_cast<void>(LoadItm());
}

// ---- Cards -----------------------------------------------------------------

QWidget *frmMain::makeCard()
{
    // Cards come from the control library loaded by cmdSB_Click. Once a creation has failed, the
    // flag stays set and later failures are silent.
    auto made = m_controls.create(QString(programs::ItemViewControl));
    if (!made) {
        // Told once per run: without its library no card can be shown.
        if (!m_cardsFailed)
            tell(made.error().description, true);
        m_cardsFailed = true;
        return nullptr;
    }
    // Ownership is taken from the result. A control that is not a widget is deleted and null
    // returned, so the card area gets no card.
    QObject *control = made.value().release();
    auto *card = qobject_cast<QWidget *>(control);
    if (!card)
        delete control;
    return card;
}

void frmMain::cardImageClick(qint64 row)
{
    m_userActivity = true;
    // An unknown row has code 0 and is ignored.
    const qint64 code = Content->codeOf(row);
    if (code == 0)
        return;
    viewItem(code);
}

void frmMain::cardOrder(qint64 row)
{
    m_userActivity = true;
    const qint64 code = Content->codeOf(row);
    if (code == 0)
        return;
    orderItem(code);
}

void frmMain::viewItem(qint64 itemCode)
{
    // The item becomes the shared current item before the viewer opens.
    s.gItemCode = itemCode;
    ViewItem(this, s, itemViewerHost(), itemCode);
}

void frmMain::orderItem(qint64 itemCode)
{
    s.gItemCode = itemCode;
    // The order forms prepared in LoadCat take the order.
    m_orderForms->Itm_Order(this, itemCode);
}

ItemViewerHost frmMain::itemViewerHost()
{
    // Built fresh on each call from the current colours, category flags and title. The finder's
    // lambda calls this when a hit opens, so it sees values current at that moment.
    ItemViewerHost host;
    host.back = ColourOfValue(View_Back);
    host.font = ColourOfValue(View_Font);
    host.orderVisible = m_category.orderVisible;
    host.printBorder = m_category.printBorder;
    host.title = windowTitle();
    host.idleShow = [this](bool on) { SetIdleShowTimers(on); };
    host.orders = m_orderForms.get();
    return host;
}

// ---- Footer commands -------------------------------------------------------

void frmMain::cmdPrint_Click()
{
    m_userActivity = true;
    // The print dialog, with the idle show off while it is open.
    ShowPrintDialog(s, this, [this](bool on) { SetIdleShowTimers(on); });
}

void frmMain::cmdFind_Click()
{
    m_userActivity = true;
    m_finder->cmdFind_Click(this);
}

void frmMain::cmdSlideShow_Click()
{
    m_userActivity = true;
    // The open catalogue full screen, in the slide-show colours, with the
    // idle show resting while it runs. Its settings dialog's category choice
    // lasts one opening.
    bool selCategory = false;
    // Colours are turned into QColors when the show opens, so a scheme change before opening is
    // picked up.
    const slideshow::Colours colours{ColourOfValue(SlideShow_Back), ColourOfValue(SlideShow_Font)};
    // The catalogue and category codes are narrowed to int for the show.
    frmSlideShow show({s.gDB.get(), int(s.gCatalogCode), int(s.gCategoryCode)}, selCategory,
                      SlideShowLook::viewer(windowTitle(), colours, [this](bool on) { SetIdleShowTimers(on); }), this);
    show.exec();
}

// ---- Idle show -------------------------------------------------------------

void frmMain::timeShowStart_Timer()
{
    // When StartTick says no, tShow stops. When it says yes, tShow starts only if stopped, so a
    // running show's two-second phase is not reset each tick.
    if (!IdleShow::StartTick(m_userActivity))
        tShow->stop();
    else if (!tShow->isActive())
        tShow->start();
}

void frmMain::tShow_Timer()
{
    // Without a loaded show or database a tick does nothing.
    if (!m_show || !s.gDB)
        return;
    auto frame = m_show->step(m_userActivity, s.gCatalogCode);
    if (!frame) {
        // The file could not be read: the show stops rather than ask again
        // every two seconds.
        tShow->stop();
        timeShowStart->stop();
        return;
    }
    // StopTimer halts only tShow, so timeShowStart keeps ticking and can start it again. Nothing
    // and ItemsClosed leave the display as it is, while Catalogue and Item frames redraw the logo,
    // banner and headers.
    switch (frame->kind) {
    case ShowFrame::Kind::StopTimer:
        tShow->stop();
        return;
    case ShowFrame::Kind::Nothing:
    case ShowFrame::Kind::ItemsClosed:
        return;
    case ShowFrame::Kind::Catalogue:
    case ShowFrame::Kind::Item:
        break;
    }
    ImagLogo->setPicture(showPicture(frame->logo));
    m_banner = showPicture(frame->banner);
    FitBanner();
    SetPlainText(lblHeader, frame->header);
    SetPlainText(lblHeader1, frame->header1);
}

QImage frmMain::showPicture(const PictureSource &source)
{
    // A picture that cannot be loaded becomes a null image: the logo box draws none, and FitBanner
    // treats the banner as absent.
    auto picture = LoadShowPicture(*s.gDB, source, s.gTempPath);
    return picture ? picture.value() : QImage();
}

} // namespace kv::viewer
