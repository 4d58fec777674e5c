#pragma once

// The item window: one item of the open category with its picture, texts,
// catalogue and company, and its buttons (Order, Print, the two copies, the
// clips, Close; Previous and Next for the hits of a search). It is made
// afresh for every item and fills itself from the item's code; what it shows
// is read by viewer/item/ItemWindowData.h. While it exists the main window's idle
// show is off; the clips it wrote out go with it.

#include "platform/Result.h"
#include "viewer/item/ItemPicture.h"
#include "viewer/item/ItemWindowData.h"
#include "viewer/item/ViewItem.h"
#include "viewer/logic/ViewerState.h"
#include "windows/media/frmVideoPlayer.h"

#include <QColor>
#include <QDialog>
#include <QFutureWatcher>
#include <QImage>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kv::viewer {

class ImagingBox;
class OrderForms;

// What the item window takes of the main window over which it opens.
struct ItemViewerHost {
    QColor back = QColor(Qt::white);  // View_Back
    QColor font = QColor(Qt::black);  // View_Font
    bool orderVisible = true;         // the open category's Order setting
    bool printBorder = false;         // the open category's PrintBorder
    QString title;                    // the caption the messages carry
    std::function<void(bool on)> idleShow;
    // The order forms Order adds the item to; none, and Order does nothing.
    OrderForms *orders = nullptr;
};

class frmItemViewer : public QDialog
{
public:
    // Loads the window: the idle show off, the colours, and in search mode
    // the counter and the stepping buttons for `hits`.
    frmItemViewer(ViewerState &state, ItemViewerHost host, const SearchHits *hits, QWidget *parent = nullptr);
    // Unloads it: the player's clips closed, the clip files removed, the
    // idle show back on.
    ~frmItemViewer() override;

    // Fills the window for the item; nullopt-like false when there is no such
    // item. Any failure is the error and leaves the window to be closed.
    Result<bool> fill(qint64 itemCode);
    // The same from a read started before the window was made (startRead),
    // so that its picture decodes while the window is being made. With
    // PictureArrival::WhenDecoded the picture's decode is not waited for:
    // the window can show and takes the picture the moment it is decoded.
    enum class PictureArrival { Now, WhenDecoded };
    Result<bool> fill(ItemStart start, PictureArrival arrival = PictureArrival::Now);
    // The picture is still being decoded for the opening window.
    bool picturePending() const { return m_pending.picturePending(); }
    // Called once a picture still being decoded when the window showed is
    // in and painted.
    void setPictureShownHandler(std::function<void()> handler) { m_pictureShown = std::move(handler); }
    // Reads the item and starts its picture's decode for the box the window
    // opens with (search mode or not); the connection is then left to the
    // read until fill() has taken it.
    static Result<ItemStart> startRead(ViewerState &state, qint64 itemCode, bool search);
    // The picture's box, in pixels, in the window as it opens.
    static QSize openingPictureBox(bool search);

    enum class Step { None, Previous, Next };
    // How the customer left the window.
    Step step() const { return m_step; }

    // The player control's maker, for the clips (tests hand in a stand-in).
    void setPlayerFactory(PlayerFactory factory) { m_playerFactory = std::move(factory); }
    // The player window, once a clip was played.
    frmVideoPlayer *playerWindow() const { return m_player.get(); }

    bool isSearch() const { return m_search; }
    bool bAllowCopy() const { return m_view.allowCopy; }
    const ItemView &item() const { return m_view; }
    const ItemClipFiles &clipFiles() const { return m_clips; }
    // The path each clip button plays (AudioFile, VideoFile).
    const QString &audioFile() const { return AudioFile; }
    const QString &videoFile() const { return VideoFile; }

    // The buttons' commands; the controls carry the object names the
    // window's design gives them (lblItemName, Imagx, cmdOrder...).
    void cmdAudio_Click();
    void cmdVideo_Click();
    void cmdCopyImage_Click();
    void cmdCopyText_Click();
    void cmdOrder_Click();
    void cmdPrint_Click();
    void cmdSearchPrev_Click();
    void cmdSearchNext_Click();
    void Imagx_Click();

    // The item's picture fitted inside `box` pixels, from its source.
    QImage pictureFor(QSize box) const;

    // The full-size picture window instead of its modal show, for tests.
    static void setImageWindowShower(std::function<void(QDialog &)> shower);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts the constructor makes, then what it wires and colours.
    void buildCompanyBlock();
    void buildItemBlock();
    void buildButtons();
    void connectCommands();
    void applyHostColours();
    void showSearchControls();
    static QRect pictureRect(QSize clientPixels, bool search);
    void layoutFor(QSize clientPixels);
    void reloadPicture();
    void pictureArrived();
    void playClip(QPushButton *button, const QString &path, bool showPlayer, bool fullScreen);
    void tell(const QString &text);

    ViewerState &s;
    ItemViewerHost m_host;

    QLabel *lblCatalogName;
    QLabel *lblCategoryName;
    QLabel *lblCompName;
    QPlainTextEdit *txtAddress;
    QLabel *lblTelephone;
    QLabel *lblFax;
    QLabel *lblEmail;
    QLabel *lblInternetAddress;
    QLabel *lblItemName;
    QLabel *lblPartno;
    QLabel *lblPrice;
    ImagingBox *Imagx;
    QPushButton *cmdAudio;
    QPushButton *cmdVideo;
    QPlainTextEdit *txtItemText;
    QPushButton *cmdOrder;
    QPushButton *cmdPrint;
    QPushButton *cmdCopyText;
    QPushButton *cmdCopyImage;
    QPushButton *cmdClose;
    QLabel *lblSearch;
    QPushButton *cmdSearchPrev;
    QPushButton *cmdSearchNext;
    QString AudioFile, VideoFile;
    std::function<void()> m_pictureShown;

    bool m_search = false;
    SearchHits m_hits;
    ItemView m_view;
    QByteArray m_storedPicture;
    QSize m_pictureBox; // the box the shown picture was decoded for
    PendingItemPicture m_pending; // the opening decode, until it arrives
    QFutureWatcher<QImage> *m_pictureWatch = nullptr;
    ItemClipFiles m_clips;
    Step m_step = Step::None;
    PlayerFactory m_playerFactory;
    std::unique_ptr<frmVideoPlayer> m_player;
    QTimer *m_reload;
};

// The item's picture alone in a larger window, decoded at the size of that
// window; Esc closes it.
class frmItemImage : public QDialog
{
public:
    frmItemImage(const frmItemViewer &viewer, const QColor &back, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reload();
    const frmItemViewer &m_viewer;
    ImagingBox *Imagx;
    QTimer *m_reload;
};

// Where ViewItem hands its filled window instead of showing it modally, for
// tests; empty restores the modal show.
void SetItemViewerShower(std::function<void(frmItemViewer &)> show);

} // namespace kv::viewer
