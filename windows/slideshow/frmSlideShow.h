#pragma once

// The slide show: the item pictures of the current catalogue, full screen,
// one after another, each revealed in strips, in the Colour scheme's
// slide-show colours. The builder opens it modally from View > Slide Show,
// the viewer from its Slide Show button, and the screen saver is this window
// alone; what differs between them is a SlideShowLook. Its Configure button
// opens the shared settings dialog, which may narrow it to the current
// category. Nothing of it is stored. Which item comes next, the sizes and the
// strips are the shared logic's (catalogue-db/SlideShow.h). While a picture
// shows, the next one is decoded on a worker (SlidePrefetch).

#include "catalogue-db/SlideShow.h"
#include "windows/slideshow/SlidePrefetch.h"
#include "windows/slideshow/SlideShowLook.h"
#include "windows/slideshow/frmSlideShowConfig.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QPushButton;

namespace kv {

class SlidePicture;

class frmSlideShow : public QDialog
{
public:
    // Shows the items of the source's catalogue from its database, which
    // outlives the window; the settings dialog may narrow the show to the
    // source's category. selCategory is the program's bSelCategory, kept from
    // one show to the next.
    frmSlideShow(const SlideShowSource &source, bool &selCategory, QWidget *parent = nullptr);
    // The same with another program's look; a source without a database
    // shows the look's "not found" banner.
    frmSlideShow(const SlideShowSource &source, bool &selCategory, const SlideShowLook &look,
                 QWidget *parent = nullptr);
    ~frmSlideShow() override;

    const SlideShowLook &look() const { return m_look; }
    // True without a database: only the banner crosses the screen.
    bool bannerMode() const { return m_source.db == nullptr; }
    // The next picture, prepared while the current one shows.
    SlidePrefetch &prefetch() { return *m_prefetch; }
    // A decoder of the test's or the benchmark's in place of the real one.
    void setDecoder(SlidePrefetch::Decoder decoder);

    // The items shown and where the show stands.
    const slideshow::SlideCursor &items() const { return rs; }
    // The picture area (Picture2) and the timer that steps the show
    // (Timer1); the other controls carry the object names the window's
    // design gives them (lblFileTitle, Frame1, cmdPlay... lblNoDB).
    SlidePicture &pictureArea() const { return *Picture2; }
    QTimer &showTimer() const { return *Timer1; }

    // Shows the item's picture and name; an item without a picture that can
    // be loaded leaves the screen as it is. An item whose row cannot be read
    // ends the show, which then says why where its look has messages.
    void ShowPicture(std::optional<qint64> itemCode);
    // What the window does when it is shown and after the settings dialog.
    void Form_Activate();
    void Timer1_Timer();
    void cmdConfig_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    // The parts the constructor makes and wires.
    void buildPictureAndTitle();
    void buildButtonPanel();
    void buildBannerAndTimer();
    void connectCommands();
    // Every part of the window watched for the input that ends the show.
    void watchEveryInput();
    void Form_Load();
    void layOut();
    // The look's message, where it has them.
    void tell(const QString &text);
    // Stops the show, closes it, then tells `text`.
    void endThenTell(const QString &text);
    void prepareUpcoming();
    void bannerTick();
    void placeBanner();

    slideshow::SlideCursor rs;
    bool &bSelCategory;

    SlidePicture *Picture2;
    QLabel *lblFileTitle;
    QWidget *Frame1;
    QPushButton *cmdPlay;
    QPushButton *cmdStop;
    QPushButton *cmdFirst;
    QPushButton *cmdPrevious;
    QPushButton *cmdNext;
    QPushButton *cmdLast;
    QPushButton *cmdHide;
    QPushButton *cmdConfig;
    QPushButton *cmdClose;
    QTimer *Timer1;
    // The saver's "not found" banner; hidden on a database.
    QLabel *lblNoDB;

    SlideShowSource m_source;
    SlideShowLook m_look;
    std::unique_ptr<SlidePrefetch> m_prefetch;
    slideshow::MovementWatch m_movement;
    slideshow::BannerPlace m_banner;
    bool m_idleShowResting = false;
    slideshow::Colours m_colours;
    bool m_activated = false;
    // The show is closing by itself (endThenTell).
    bool m_ending = false;
    // Which items to show could not be read (at the opening or by the
    // settings dialog): the show ends with this as its one message rather
    // than saying its set is empty.
    Error m_readFailure;
    // A tick that came while a picture was still being revealed runs once the
    // reveal ends, so each tick shows a whole picture step.
    bool m_tickWaiting = false;
};

} // namespace kv
