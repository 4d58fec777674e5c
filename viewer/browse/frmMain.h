#pragma once

// The viewer's main window: a banner strip with the open catalogue's or
// category's logo and two header lines, a side bar of catalogue and category
// buttons beside the item area (the catalogue's banner, or the cards of the
// open category), and a footer with the ownership lines, the small or large
// picture choice and Print, Find Item, Slide Show and Exit. While the
// catalogue list is shown and nobody touches the window, its header runs the
// idle show. Sizes follow the layout rule (viewer/logic/MainLayout.h); what
// the lists read and show is the logic's; this window places and shows it.
// It owns the catalogues' order forms and the item search, and opens the
// item viewer, the add-to-order dialog, the print dialog, Find Item and the
// slide show itself.

#include "catalogue-db/ItemListModel.h"
#include "controls/api/ControlLoader.h"
#include "platform/Result.h"
#include "viewer/logic/IdleShow.h"
#include "viewer/logic/MainLayout.h"
#include "viewer/logic/ViewerState.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QDialog;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;

namespace kv::viewer {

class CardArea;
class ColourButton;
class ImagingBox;
class ItemFinder;
class OrderForms;
struct ItemViewerHost;
struct WindowColours;

class frmMain : public QWidget
{
public:
    explicit frmMain(ViewerState &state, QWidget *parent = nullptr);
    ~frmMain() override;

    // The splash before it shows (the smoke run goes on from it).
    std::function<void(QDialog *splash)> onSplash;

    // Loads the window: the splash, the colours, the captions, the layout,
    // the idle show and the catalogue list. False when the window closed
    // itself meanwhile (Exit in the splash, no catalogue installed); an
    // error when the catalogue file could not be read.
    Result<bool> Form_Load();

    // The side bar's commands: catalogue `index` (from 1) opens its
    // categories; category `index` (from 1) its cards, 0 goes back to the
    // catalogues.
    void cmdSB_Click(int index);
    void cmdCtg_Click(int index);
    // A card's commands on the item `itemCode`: its picture opens the item
    // viewer, its Order button the add-to-order dialog.
    void viewItem(qint64 itemCode);
    void orderItem(qint64 itemCode);
    // Switches both idle-show timers, as the viewer's modal windows do while
    // they are open; and the timers' ticks.
    void SetIdleShowTimers(bool on);
    void tShow_Timer();
    void timeShowStart_Timer();

    // The side bar's buttons, named cmdSB_<n> and cmdCtg_<n>: element 0 of
    // the catalogues' is the hidden template, of the categories' "Back to
    // Catalogue".
    const std::vector<ColourButton *> &catalogueButtons() const { return cmdSB; }
    const std::vector<ColourButton *> &categoryButtons() const { return cmdCtg; }
    // The open category's cards, and the item list they are filled from.
    CardArea &cards() const { return *Content; }
    itemlist::ItemListModel &itemModel() { return *m_items; }
    // The banner picture (imgBanner, which sizes itself to its picture).
    const QImage &bannerPicture() const { return m_banner; }
    // What the open category sets for the windows this one opens.
    struct OpenCategory {
        bool orderVisible = false; // OrderVisible
        bool printBorder = false;  // PrintBorder
        int itemsPerPage = 5;      // ItemsPerPage
    };
    const OpenCategory &openCategory() const { return m_category; }
    // Somebody used the window since the idle show's start timer last looked.
    bool userActivity() const { return m_userActivity; }
    // The catalogues' order forms (gOrderForms).
    OrderForms &orderForms() { return *m_orderForms; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The parts the constructor makes, top to bottom, then what it wires.
    void buildBanner();
    void buildSideBar();
    void buildContent();
    void buildFooter();
    void buildIdleShowTimers();
    void connectCommands();
    void makeOwnedWindows();

    void applyColours(const WindowColours &c);
    void applyCompany();
    void LoadCat(bool isFirst);
    bool LoadCtg();
    bool LoadItm();
    void optImg_Click(int index);
    void FitBanner();
    void Form_Resize();
    void cmdExit_Click();
    void placeSideBar(int scrollHeight);
    void clearCatalogueButtons();
    void clearCategoryButtons();
    ColourButton *makeButton(const ColourButton *from);
    void setItemCommands(bool enabled);
    QWidget *makeCard();
    void cardImageClick(qint64 row);
    void cardOrder(qint64 row);
    void cmdPrint_Click();
    void cmdFind_Click();
    void cmdSlideShow_Click();
    // What the item viewer takes of this window and the open category.
    ItemViewerHost itemViewerHost();
    QImage showPicture(const PictureSource &source);
    void tell(const QString &text, bool critical);
    void readFailed(const Error &error);

    ViewerState &s;

    // Controls, named as the window's design names them.
    QWidget *picBanner;
    ImagingBox *ImagLogo;
    QLabel *lblHeader;
    QLabel *lblHeader1;
    QScrollArea *SideBar;
    std::vector<ColourButton *> cmdSB;
    std::vector<ColourButton *> cmdCtg;
    CardArea *Content;
    ImagingBox *imgBannerx;
    QProgressBar *pb;
    QWidget *picFooter;
    QLabel *lblName1;
    QLabel *lblName2;
    QLabel *lblName1S;
    QLabel *lblName2S;
    QGroupBox *frameImgOpt;
    QRadioButton *optImg[2];
    QPushButton *cmdPrint;
    QPushButton *cmdFind;
    QPushButton *cmdSlideShow;
    QPushButton *cmdExit;
    QTimer *tShow;
    QTimer *timeShowStart;

    // The scheme's colours of the item viewer and the slide show.
    qint64 View_Back = 0;
    qint64 View_Font = 0;
    qint64 SlideShow_Back = 0;
    qint64 SlideShow_Font = 0;
    OpenCategory m_category;
    bool m_userActivity = false;

    controls::ControlLoader m_controls;
    qint64 m_cardBack = 0xFFC0C0;
    qint64 m_cardSel = 0;
    // The catalogue list found no catalogue and closed the window, or could
    // not be read, while the window loaded.
    bool m_closedWhileLoading = false;
    std::optional<Error> m_loadError;
    bool m_cardsFailed = false;
    // Counts the card lists shown, so a count that comes late is dropped
    // when another list has been shown meanwhile.
    quint64 m_cardList = 0;
    itemlist::ItemListModel *m_items;
    std::unique_ptr<db::Recordset> rsCatalogs;
    std::unique_ptr<db::Recordset> rsCategories;
    std::unique_ptr<DatabaseShowSource> m_showSource;
    std::unique_ptr<IdleShow> m_show;
    QImage m_banner;
    // The parts' geometry as the last layout left it, in twips.
    TwipRect m_sideBarTwips{0, 1000, 2655, 5000};
    TwipRect m_contentTwips{2655, 1000, 9000, 5000};
    // The side bar's scrollable height in twips.
    int m_sideBarScroll = kFallbackScrollHeight;
    std::unique_ptr<OrderForms> m_orderForms;
    std::unique_ptr<ItemFinder> m_finder;
};

} // namespace kv::viewer
