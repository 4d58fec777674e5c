/*
 * Builds the item window's widgets in code, places them with twip positions from
 * ItemViewerGeometry, and fills them from an ItemStart whose read and picture decode began before
 * the window existed. The required order is startRead, then construction, then fill: the
 * constructor lays the window out at its opening size, so the box fill compares the decoded
 * picture against already has its size. The picture comes from the worker's future, either at once
 * or through a watcher. After that, resizes, printing and the enlarged view decode again from the
 * kept stored bytes or the named file with pictureFor. Stored clips are written into temporary
 * files that the window removes when it is destroyed. frmItemImage shows the same picture larger
 * and borrows the viewer's pictureFor.
 */
#include "viewer/item/frmItemViewer.h"

#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/Twips.h"
#include "viewer/browse/ImagingBox.h"
#include "viewer/browse/ReadOnlyLook.h"
#include "viewer/item/ItemPicture.h"
#include "viewer/order/OrderForms.h"
#include "viewer/print/ItemPrint.h"
#include "viewer/print/PrintPictures.h"
#include "viewer/print/frmPrintOrder.h"
#include "windows/media/VideoPlayerHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace kv::viewer {

namespace {

// The window's border and caption, in twips: its design outside size less
// its design client size. The resize rule reads outside sizes.
const QSize kFrameTwips(7215 - 7095, 8295 - 7890);

QRect twipRect(int left, int top, int width, int height)
{
    return QRect(pixelsOfTwips(left), pixelsOfTwips(top), pixelsOfTwips(width), pixelsOfTwips(height));
}

QSize pixelsOf(QSize twips)
{
    return QSize(pixelsOfTwips(twips.width()), pixelsOfTwips(twips.height()));
}

// Labels show their text as plain text, so a field holding markup is shown as it is rather than
// rendered.
QLabel *label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Off, so that Return does not press the focused button.
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit *textBox(QWidget *parent, const char *name)
{
    auto *t = new QPlainTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setReadOnly(true);
    SetReadOnlyLook(t);
    return t;
}

// A window-wide hook: when it is set, the enlarged picture window is handed to it instead of being
// run modally with exec().
std::function<void(QDialog &)> &imageWindowShower()
{
    static std::function<void(QDialog &)> instance;
    return instance;
}

} // namespace

frmItemViewer::frmItemViewer(ViewerState &state, ItemViewerHost host, const SearchHits *hits, QWidget *parent)
    : QDialog(parent), s(state), m_host(std::move(host)), m_search(hits != nullptr), m_clips(state.gTempPath),
      m_playerFactory(LoadedPlayerFactory())
{
    if (hits)
        m_hits = *hits;
    setObjectName(QStringLiteral("frmItemViewer"));
    setModal(true);
    // The idle show is switched off while the window exists; the destructor turns it back on, on
    // every path that destroys the window.
    if (m_host.idleShow)
        m_host.idleShow(false);

    buildCompanyBlock();
    buildItemBlock();
    buildButtons();
    connectCommands();
    applyHostColours();
    showSearchControls();

    // A window made smaller than its rule allows snaps back to the minimum.
    setMinimumSize(pixelsOf(ItemViewerGeometry::minimumOutside(m_search) - kFrameTwips));
    resize(pixelsOf(ItemViewerGeometry::openingOutside(m_search) - kFrameTwips));
    // Called directly so that Imagx already has its opening size when fill runs: pictureArrived
    // compares the decoded box against Imagx->size().
    layoutFor(size());

    // Resizing decodes the picture again at its new size, once the size
    // has settled rather than at every step of a drag.
    m_reload = new QTimer(this);
    m_reload->setSingleShot(true);
    m_reload->setInterval(0);
    connect(m_reload, &QTimer::timeout, this, [this] { reloadPicture(); });
}

// The catalogue's and the company's lines at the top left.
void frmItemViewer::buildCompanyBlock()
{
    lblCatalogName = label(this, "lblCatalogName");
    lblCategoryName = label(this, "lblCategoryName");
    lblCompName = label(this, "lblCompName");
    txtAddress = textBox(this, "txtAddress");
    lblTelephone = label(this, "lblTelephone");
    lblFax = label(this, "lblFax");
    lblEmail = label(this, "lblEmail");
    lblInternetAddress = label(this, "lblInternetAddress");
}

// The item's name, number, price, picture, clip buttons and text.
void frmItemViewer::buildItemBlock()
{
    lblItemName = label(this, "lblItemName");
    lblItemName->setWordWrap(true);
    lblItemName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = font();
    bold.setBold(true);
    QFont name = bold;
    name.setPointSizeF(12);
    lblItemName->setFont(name);
    // Starts with the design caption; fill replaces it with the caption and the part number.
    lblPartno = label(this, "lblPartno", kPartNoCaption);
    lblPartno->setFont(bold);
    lblPrice = label(this, "lblPrice", kPriceCaption);
    lblPrice->setFont(bold);
    Imagx = new ImagingBox(this);
    Imagx->setObjectName(QStringLiteral("Imagx"));
    Imagx->setMode(ImagingBox::Mode::Scaled);
    // The dialog watches the picture's mouse releases (see eventFilter), so a click on the picture
    // opens the enlarged view.
    Imagx->installEventFilter(this);
    cmdAudio = button(this, "cmdAudio", QStringLiteral("&Audio"));
    cmdVideo = button(this, "cmdVideo", QStringLiteral("&Video"));
    cmdAudio->hide();
    cmdVideo->hide();
    txtItemText = textBox(this, "txtItemText");
    txtItemText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont text = font();
    text.setPointSizeF(9.75);
    txtItemText->setFont(text);
}

// The row of buttons, and the search's counter and stepping buttons.
void frmItemViewer::buildButtons()
{
    cmdOrder = button(this, "cmdOrder", QStringLiteral("&Order"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdCopyText = button(this, "cmdCopyText", QStringLiteral("Copy &Text"));
    cmdCopyImage = button(this, "cmdCopyImage", QStringLiteral("Copy &Image"));
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"));
    lblSearch = label(this, "lblSearch", kSearchCounter);
    QFont counter = font();
    counter.setBold(true);
    counter.setPointSizeF(9.75);
    lblSearch->setFont(counter);
    cmdSearchPrev = button(this, "cmdSearchPrev", QStringLiteral("&Previous Item"));
    cmdSearchNext = button(this, "cmdSearchNext", QStringLiteral("&Next Item"));
}

void frmItemViewer::connectCommands()
{
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdAudio, &QPushButton::clicked, this, [this] { cmdAudio_Click(); });
    connect(cmdVideo, &QPushButton::clicked, this, [this] { cmdVideo_Click(); });
    connect(cmdCopyImage, &QPushButton::clicked, this, [this] { cmdCopyImage_Click(); });
    connect(cmdCopyText, &QPushButton::clicked, this, [this] { cmdCopyText_Click(); });
    connect(cmdOrder, &QPushButton::clicked, this, [this] { cmdOrder_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdSearchPrev, &QPushButton::clicked, this, [this] { cmdSearchPrev_Click(); });
    connect(cmdSearchNext, &QPushButton::clicked, this, [this] { cmdSearchNext_Click(); });
}

void frmItemViewer::applyHostColours()
{
    // The colours of the main window's item area; buttons keep theirs.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_host.back);
    palette.setColor(QPalette::WindowText, m_host.font);
    setPalette(palette);
    setAutoFillBackground(true);
    // Both read-only boxes take the host's colours too, so they blend into the window's
    // background.
    for (QPlainTextEdit *box : {txtAddress, txtItemText}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, m_host.back);
        p.setColor(QPalette::Text, m_host.font);
        box->setPalette(p);
    }
    Imagx->setBackground(m_host.back);
}

// In search mode the counter and the stepping buttons show where the hit
// stands; otherwise they are hidden.
void frmItemViewer::showSearchControls()
{
    if (m_search) {
        // At position 1 of 5, Previous is disabled and Next is enabled; with a single hit both are
        // disabled.
        cmdSearchPrev->setEnabled(m_hits.position > 1);
        cmdSearchNext->setEnabled(m_hits.position < m_hits.count());
        lblSearch->setText(SearchCounterText(m_hits.position, m_hits.count()));
    } else {
        lblSearch->hide();
        cmdSearchPrev->hide();
        cmdSearchNext->hide();
    }
}

frmItemViewer::~frmItemViewer()
{
    // A clip still playing stops with the window; its files go with it.
    m_player.reset();
    m_clips.remove();
    if (m_host.idleShow)
        m_host.idleShow(true);
}

// Goes through the same pictureRect that layoutFor uses, from the same client pixel size, so the
// box decoded for matches Imagx as long as the window keeps the size resize() asked for.
QSize frmItemViewer::openingPictureBox(bool search)
{
    const QSize client = pixelsOf(ItemViewerGeometry::openingOutside(search) - kFrameTwips);
    return pictureRect(client, search).size();
}

Result<ItemStart> frmItemViewer::startRead(ViewerState &state, qint64 itemCode, bool search)
{
    // With no open database there is nothing to read, so this returns an error instead of a start.
    if (!state.gDB)
        return Error{db::ErrFileNotFound, QStringLiteral("No catalogue is open.")};
    return StartItemRead(*state.gDB, itemCode, state.gCurrencySymbol, openingPictureBox(search));
}

// Starts the read and fills in a single call, passing fill its default arrival.
Result<bool> frmItemViewer::fill(qint64 itemCode)
{
    ui::BusyCursor busy;
    auto start = startRead(s, itemCode, m_search);
    if (!start)
        return start.error();
    return fill(std::move(start.value()));
}

Result<bool> frmItemViewer::fill(ItemStart start, PictureArrival arrival)
{
    ui::BusyCursor busy;
    // Returns the read's error; a missing item gives false, which ViewItem reports as an internal
    // error.
    if (!start.view)
        return start.view.error();
    if (!start.view.value())
        return false;
    m_view = std::move(*start.view.value());
    const qint64 itemCode = m_view.code;

    setWindowTitle(kv::text::ShownLine(m_view.itemName));
    SetPlainText(lblItemName, m_view.itemName);
    SetPlainText(lblPartno, m_view.partNo);
    SetPlainText(lblPrice, m_view.price);
    txtItemText->setPlainText(kv::text::ShownText(m_view.itemText));
    cmdOrder->setVisible(m_host.orderVisible);

    // The picture's decode was started before the window was made. Decoded
    // for the box the window opens with, it is decoded again only if the box
    // is another.
    auto bytes = start.picture.takeBytes();
    if (!bytes)
        return bytes.error();
    m_storedPicture = std::move(bytes.value());
    m_pending = std::move(start.picture);
    // With Now, or once the decode has finished, the picture is set at once; takePicture waits if
    // it is still running.
    if (arrival == PictureArrival::Now || m_pending.picture().isFinished()) {
        pictureArrived();
    } else {
        // The watcher is a child of the window, so it goes with the window; pictureArrived
        // disconnects it once the picture has been taken.
        m_pictureWatch = new QFutureWatcher<QImage>(this);
        connect(m_pictureWatch, &QFutureWatcher<QImage>::finished, this, [this] {
            pictureArrived();
            // Painted at once: the window is complete only with its picture.
            Imagx->repaint();
            if (m_pictureShown)
                m_pictureShown();
        });
        m_pictureWatch->setFuture(m_pending.picture());
    }

    // Binds each clip to its button, field, file stem and the member that will hold its path, so
    // both clips share the same loop.
    struct ClipButton {
        const ItemClip &clip;
        QPushButton *button;
        const char *field;
        const char *stem;
        QString &file;
    };
    for (const ClipButton &c : {ClipButton{m_view.audio, cmdAudio, "Audio", "AudioTemp", AudioFile},
                                ClipButton{m_view.video, cmdVideo, "Video", "VideoTemp", VideoFile}}) {
        if (!c.clip.present)
            continue;
        if (c.clip.stored) {
            // A stored clip's bytes are read from the row and written to a temporary file, because
            // the player needs a path. A failure returns here, and files already written are
            // removed when the window is destroyed.
            auto bytes = ReadItemBytes(*s.gDB, itemCode, QLatin1String(c.field));
            if (!bytes)
                return bytes.error();
            auto written = m_clips.write(QLatin1String(c.stem), c.clip.storedType, bytes.value());
            if (!written)
                return written.error();
            c.file = written.value();
        } else {
            // A clip that is not stored plays from the path named in the row, without copying it.
            c.file = c.clip.path;
        }
        c.button->setText(kv::text::ShownLine(c.clip.buttonCaption));
        c.button->setVisible(true);
    }

    SetPlainText(lblCategoryName, m_view.categoryName);
    SetPlainText(lblCatalogName, m_view.catalogName);
    SetPlainText(lblCompName, m_view.compName);
    txtAddress->setPlainText(kv::text::ShownText(m_view.address));
    SetPlainText(lblTelephone, m_view.telephone);
    SetPlainText(lblFax, m_view.fax);
    SetPlainText(lblEmail, m_view.email);
    SetPlainText(lblInternetAddress, m_view.internetAddress);
    // Copying follows the item's own catalogue.
    cmdCopyImage->setEnabled(m_view.allowCopy);
    cmdCopyText->setEnabled(m_view.allowCopy);
    return true;
}

// Reached from the watcher, from reloadPicture and from Copy Image; the guard makes only the first
// call take the decode, and later calls return at once.
void frmItemViewer::pictureArrived()
{
    if (!m_pending.picturePending())
        return;
    const QImage picture = m_pending.takePicture();
    const QSize box = m_pending.box();
    // Clearing the pending read here makes the next call's guard return.
    m_pending = {};
    if (m_pictureWatch)
        m_pictureWatch->disconnect(this);
    // Decoded for the box the window opened with; a window already resized
    // decodes for its own box instead.
    if (box == Imagx->size()) {
        m_pictureBox = box;
        Imagx->setPicture(picture);
    } else {
        reloadPicture();
    }
}

// Decodes on the calling thread, from the kept stored bytes or from the named file, fitted inside
// `box`.
QImage frmItemViewer::pictureFor(QSize box) const
{
    return LoadItemPicture(m_view.picture, m_storedPicture, box);
}

void frmItemViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the window on its screen's available area each time it is shown.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmItemViewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const QSize before = Imagx->size();
    layoutFor(size());
    // Before fill, m_view.code is still 0, so resizes during construction start no reload.
    if (Imagx->size() != before && m_view.code != 0)
        m_reload->start();
}

QRect frmItemViewer::pictureRect(QSize clientPixels, bool search)
{
    // Client pixels become outside twips, the size the resize rule expects.
    const QSize outside(twipsOfPixels(clientPixels.width()) + kFrameTwips.width(),
                        twipsOfPixels(clientPixels.height()) + kFrameTwips.height());
    const ItemViewerGeometry g = ItemViewerGeometry::forOutside(outside, search);
    // The picture's top-left corner is fixed; only its width and height follow the window's size.
    return twipRect(3600, 120, g.pictureWidth, g.pictureHeight);
}

void frmItemViewer::layoutFor(QSize clientPixels)
{
    const QSize outside(twipsOfPixels(clientPixels.width()) + kFrameTwips.width(),
                        twipsOfPixels(clientPixels.height()) + kFrameTwips.height());
    const ItemViewerGeometry g = ItemViewerGeometry::forOutside(outside, m_search);
    // The lower rows sit at their design top plus the shift. At the non-search opening size the
    // shift is 60, so Order through Close sit at 6420 instead of 6360.
    const int d = g.shift;
    lblCatalogName->setGeometry(twipRect(120, 120, 3375, 255));
    lblCategoryName->setGeometry(twipRect(120, 360, 3375, 255));
    lblCompName->setGeometry(twipRect(120, 840, 3375, 255));
    txtAddress->setGeometry(twipRect(120, 1080, 3375, 855));
    lblTelephone->setGeometry(twipRect(120, 2040, 3375, 255));
    lblFax->setGeometry(twipRect(120, 2280, 3375, 255));
    lblEmail->setGeometry(twipRect(120, 2640, 3375, 255));
    lblInternetAddress->setGeometry(twipRect(120, 2880, 3375, 255));
    lblItemName->setGeometry(twipRect(120, 3360, 3450, 780));
    lblPartno->setGeometry(twipRect(120, 4080, 3375, 255));
    lblPrice->setGeometry(twipRect(120, 4440, 4215, 255));
    Imagx->setGeometry(pictureRect(clientPixels, m_search));
    cmdAudio->setGeometry(twipRect(5280, 3720 + d, 1695, 375));
    cmdVideo->setGeometry(twipRect(5280, 4200 + d, 1695, 375));
    txtItemText->setGeometry(twipRect(120, 4800 + d, g.textWidth, 1455));
    const int row = 6360 + d;
    cmdOrder->setGeometry(twipRect(120, row, 1215, 375));
    cmdPrint->setGeometry(twipRect(1560, row, 1215, 375));
    cmdCopyText->setGeometry(twipRect(2940, row, 1215, 375));
    cmdCopyImage->setGeometry(twipRect(4350, row, 1215, 375));
    cmdClose->setGeometry(twipRect(5760, row, 1215, 375));
    lblSearch->setGeometry(twipRect(1020, 6960 + d, 5055, 255));
    cmdSearchPrev->setGeometry(twipRect(1500, 7440 + d, 1935, 375));
    cmdSearchNext->setGeometry(twipRect(3660, 7440 + d, 1935, 375));
}

void frmItemViewer::reloadPicture()
{
    // The picture is decoded again for its new box, as when first shown; a
    // resize that settles back on the box decoded for costs nothing, and
    // the first decode still running is taken first.
    if (m_pending.picturePending()) {
        pictureArrived();
        return;
    }
    // A box already decoded for needs no second decode.
    if (Imagx->size() == m_pictureBox)
        return;
    m_pictureBox = Imagx->size();
    Imagx->setPicture(pictureFor(m_pictureBox));
}

void frmItemViewer::tell(const QString &text)
{
    ui::current().message(text, ui::Icon::Information, m_host.title);
}

void frmItemViewer::cmdCopyImage_Click()
{
    if (!m_view.allowCopy)
        return;
    // A decode still running is taken first, so the clipboard gets the picture rather than an
    // empty box.
    pictureArrived();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared first, so only the image is left on it.
    clipboard->clear();
    clipboard->setImage(Imagx->picture());
    tell(QStringLiteral("Image Copied to Clipboard"));
}

void frmItemViewer::cmdCopyText_Click()
{
    if (!m_view.allowCopy)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Copies the box's text, which is the shown form of the item's text.
    clipboard->setText(txtItemText->toPlainText());
    tell(QStringLiteral("Item Text Copied to Clipboard"));
}

void frmItemViewer::cmdOrder_Click()
{
    // Records which item is being ordered before the host's order form runs.
    s.gItemCode = m_view.code;
    if (m_host.orders)
        m_host.orders->Itm_Order(this, m_view.code);
}

void frmItemViewer::cmdPrint_Click()
{
    ItemPrintData data;
    data.companyName = lblCompName->text();
    // The plain text box gives "\n" line breaks; the print data gets "\r\n", as the address was
    // stored.
    data.address = txtAddress->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    data.telephone = lblTelephone->text();
    data.fax = lblFax->text();
    data.email = lblEmail->text();
    data.internetAddress = lblInternetAddress->text();
    data.catalogueName = lblCatalogName->text();
    data.categoryName = lblCategoryName->text();
    data.itemName = lblItemName->text();
    data.partNo = lblPartno->text();
    data.price = lblPrice->text();
    // Taken from m_view, not the text box, so the item text is printed unchanged rather than in
    // its shown form.
    data.itemText = m_view.itemText;
    data.printBorder = m_host.printBorder;
    {
        ui::BusyCursor busy;
        // Printed larger than shown: decoded again at the size printed.
        data.picture = pictureFor(ItemPrintPictureSize());
    }
    PrintItemPage(this, data);
}

void frmItemViewer::cmdSearchPrev_Click()
{
    // These guards repeat the buttons' enabled state, so an access key cannot step past either end
    // of the hits.
    if (!m_search || m_hits.position <= 1)
        return;
    m_step = Step::Previous;
    // accept() ends exec(); ViewItem then reads step() and opens a window on the neighbouring hit.
    accept();
}

void frmItemViewer::cmdSearchNext_Click()
{
    if (!m_search || m_hits.position >= m_hits.count())
        return;
    m_step = Step::Next;
    accept();
}

void frmItemViewer::cmdAudio_Click()
{
    playClip(cmdAudio, AudioFile, m_view.audio.showPlayer, false);
}

void frmItemViewer::cmdVideo_Click()
{
    playClip(cmdVideo, VideoFile, m_view.video.showPlayer, m_view.video.fullScreen);
}

void frmItemViewer::playClip(QPushButton *button, const QString &path, bool showPlayer, bool fullScreen)
{
    // A file whose ending the player does not know is refused with a word
    // to the customer rather than opened with whatever was open before.
    const auto type = media::PlayableType(path);
    // A path of no playable type does nothing here.
    if (!type)
        return;
    // One player is made the first time and reused for later clips; if it has no host, it is
    // dropped, so the next click tries again.
    if (!m_player) {
        m_player = std::make_unique<frmVideoPlayer>(media::PlayerProgram::Viewer, m_playerFactory, this);
        if (!m_player->host()) {
            m_player.reset();
            return;
        }
    }
    const media::Clip clip{path, showPlayer, fullScreen};
    // Only a clip that needs the player's window shows it, modally; the others play without it.
    if (media::StartClip(*m_player->host(), button, clip, *type) == media::ClipStart::ShowWindow)
        m_player->exec();
}

bool frmItemViewer::eventFilter(QObject *watched, QEvent *event)
{
    // A left-button release on the picture is consumed here, so it opens the enlarged view and
    // goes no further.
    if (watched == Imagx && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Imagx_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmItemViewer::Imagx_Click()
{
    // The enlarged window holds a reference to this viewer; it lives only for this call, inside
    // the viewer's lifetime.
    frmItemImage window(*this, m_host.back, this);
    if (imageWindowShower())
        imageWindowShower()(window);
    else
        window.exec();
}

void frmItemViewer::setImageWindowShower(std::function<void(QDialog &)> shower)
{
    imageWindowShower() = std::move(shower);
}

frmItemImage::frmItemImage(const frmItemViewer &viewer, const QColor &back, QWidget *parent)
    : QDialog(parent), m_viewer(viewer)
{
    setObjectName(QStringLiteral("frmItemImage"));
    setModal(true);
    setWindowTitle(viewer.windowTitle());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, back);
    setPalette(palette);
    setAutoFillBackground(true);
    Imagx = new ImagingBox(this);
    Imagx->setObjectName(QStringLiteral("Imagx"));
    Imagx->setMode(ImagingBox::Mode::Scaled);
    Imagx->setBackground(back);
    m_reload = new QTimer(this);
    m_reload->setSingleShot(true);
    m_reload->setInterval(0);
    connect(m_reload, &QTimer::timeout, this, [this] { reload(); });
    // Opens at 8145 by 7395 twips, with the picture filling the whole client area.
    resize(pixelsOfTwips(8145), pixelsOfTwips(7395));
    Imagx->setGeometry(rect());
    reload();
}

void frmItemImage::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A resize that leaves the client size as the picture's box changes nothing and starts no
    // decode.
    if (Imagx->size() == size())
        return;
    Imagx->setGeometry(rect());
    m_reload->start();
}

void frmItemImage::reload()
{
    // Larger than the item window's, but never more than this window holds.
    Imagx->setPicture(m_viewer.pictureFor(Imagx->size()));
}

} // namespace kv::viewer
