/*
 * Runs the picture picker. On its first show it opens the open-file dialog at once. Either source
 * button sets gImageFile, the path box and the preview only for a picture that loaded or was
 * saved. OK clears gBrowseCancelled; reject sets it and empties gImageFile, so a cancelled browse
 * never hands back a path. gImageFile is also cleared at construction, so every use starts with no
 * result, and ShowImageBrowser wraps one modal run.
 */
#include "builder/items/frmImageBrowser.h"

#include "builder/state/BuilderState.h"
#include "builder/state/ScanPicture.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 999;

// Errors here are shown with no icon.
void showError(const QString &description)
{
    ui::current().message(QStringLiteral("Error:") + description, ui::Icon::None);
}

} // namespace

frmImageBrowser::frmImageBrowser(Selection &selection, ImageSettings &images, Remembered &remembered, QWidget *parent)
    : QDialog(parent), m_selection(selection), m_images(images), m_remembered(remembered)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmImageBrowser"));
    setWindowTitle(QStringLiteral("Image Browser"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cmdOpen = commandButton(QStringLiteral("&Select Image From File"), "cmdOpen");
    cmdAcquire = commandButton(QStringLiteral("&Image from Scanner/DigiCam"), "cmdAcquire");
    Text1 = new QLineEdit;
    Text1->setObjectName(QStringLiteral("Text1"));
    ImagX = new PictureBox;
    ImagX->setObjectName(QStringLiteral("ImagX"));
    ImagX->setFrameShape(QFrame::Box);
    ImagX->setMinimumSize(pixelsOfTwips(6000), pixelsOfTwips(4500));
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");

    auto *sources = new QHBoxLayout;
    sources->addWidget(cmdOpen);
    sources->addWidget(cmdAcquire);
    sources->addStretch();
    auto *buttons = buttonRow({cmdOK, cmdCancel, cmdHelp});
    auto *layout = dialogColumn(this);
    layout->addLayout(sources);
    layout->addWidget(Text1);
    layout->addWidget(ImagX, 1);
    layout->addLayout(buttons);
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    connect(cmdOpen, &QPushButton::clicked, this, &frmImageBrowser::cmdOpen_Click);
    connect(cmdAcquire, &QPushButton::clicked, this, &frmImageBrowser::cmdAcquire_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmImageBrowser::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmImageBrowser::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    // Form_Load: a caller never sees a result left from an earlier use.
    SetHelpContext(this, kHelpTopic);
    m_selection.gImageFile.clear();
}

void frmImageBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_activated limits the centring and the automatic open-file dialog to the first
    // non-spontaneous show, so showing the dialog again opens no second file dialog.
    if (event->spontaneous() || m_activated)
        return;
    m_activated = true;
    CentreOnScreen(this);
    // The open-file dialog is the first thing the user sees, once the
    // browser stands behind it.
    QTimer::singleShot(0, this, [this] {
        // The zero timer fires after showEvent returns. If the browser was closed in between, no
        // file dialog opens.
        if (isVisible())
            cmdOpen_Click();
    });
}

void frmImageBrowser::cmdOpen_Click()
{
    const QString path = ui::current().openFile(QString(), QString(), QString(), m_images.gOpenImageFilter);
    if (path.isEmpty())
        return; // cancelled: the previous result stays
    // A file that holds no picture we can show is not taken as the result:
    // the user is told and the previous result, preview and text stay.
    const auto picture = imaging::loadPictureFitted(path, ImagX->size().expandedTo(QSize(1, 1)));
    if (!picture) {
        showError(picture.error().description);
        return;
    }
    m_selection.gImageFile = path;
    ImagX->loadFile(path);
    Text1->setText(m_selection.gImageFile);
    cmdOK->setFocus();
}

void frmImageBrowser::cmdAcquire_Click()
{
    // The guard lasts for the whole click and covers every return below. When it reports the
    // scanner was not acquired, the click changes nothing.
    scanning::ScanGuard guard(m_remembered);
    if (!guard.acquired)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is emptied before the scan, so a cancelled or failed scan leaves it empty
    // rather than holding an older picture.
    clipboard->clear();
    const auto scanned = scanning::ScanOnePicture(m_scanOptions);
    // A cancelled scan comes back as a successful result with cancelled set, not as an error, so
    // it returns without a message.
    if (scanned && scanned->cancelled)
        return; // nothing acquired: nothing changes
    if (!scanned) {
        showError(scanned.error().description);
        return;
    }
    const QImage image = scanned->image;
    // As the main window's Acquire leaves it: for pasting elsewhere.
    clipboard->setImage(image);
    ImagX->showImage(image);

    // The scan becomes the result only once it is saved, because gImageFile must name a file.
    QString path = ui::current().saveFile(QString(), QString(), QString(), m_images.gSaveImageFilter);
    if (path.isEmpty()) {
        // The acquired picture is dropped.
        ImagX->clearPicture();
        Text1->clear();
        m_selection.gImageFile.clear();
        cmdOK->setFocus();
        return;
    }
    // Example: a name given as scan1 is saved as scan1.jpg, while scan1.png keeps its own
    // extension and type.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".jpg"); // the filter's first type
    // The type the file name's extension names.
    const Result<void> saved = imaging::savePicture(image, path);
    // After a failed save the scan stays in the preview and on the clipboard, but gImageFile and
    // the path box keep their earlier values.
    if (!saved) {
        showError(saved.error().description);
        return;
    }
    m_selection.gImageFile = path;
    Text1->setText(path);
    cmdOK->setFocus();
}

void frmImageBrowser::cmdOK_Click()
{
    // gBrowseCancelled is false after OK even when no picture was chosen. Callers tell that case
    // by gImageFile or by ShowImageBrowser's result.
    m_images.gBrowseCancelled = false;
    accept();
}

void frmImageBrowser::reject()
{
    m_images.gBrowseCancelled = true;
    m_selection.gImageFile.clear();
    QDialog::reject();
}

bool ShowImageBrowser(Selection &selection, ImageSettings &images, Remembered &remembered, QWidget *parent)
{
    frmImageBrowser browser(selection, images, remembered, parent);
    // Both tests are needed because OK with no picture still returns Accepted, with gImageFile
    // empty.
    return browser.exec() == QDialog::Accepted && !selection.gImageFile.isEmpty();
}

} // namespace kv
