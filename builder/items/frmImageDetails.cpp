/*
 * Shows and edits where an item's picture lives: a file path (option 0), a picture stored in the
 * database (option 1) or none (option 2). setPicture takes the caller's option and path and
 * remembers both. Picking options and files changes the working m_strImgFile. OK sets
 * m_intImgOption to the ticked option, while Cancel restores both given values. The path box shows
 * marker strings for options 1 and 2, and its change handler keeps them out of m_strImgFile.
 * Moving a stored picture to a file lets OK write it out as a JPEG the user names.
 */
#include "builder/items/frmImageDetails.h"

#include "builder/items/frmImageBrowser.h"
#include "builder/state/BuilderState.h"
#include "catalogue-db/Schema.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 484;

QString markerOf(int option)
{
    // Option 1 gives the stored-picture marker and any other value gives the no-picture marker.
    // Option 0 never reaches this call, because both callers test for it first.
    return option == 1 ? catalogue::kStoredPictureMarker : catalogue::kNoPictureMarker;
}

} // namespace

frmImageDetails::frmImageDetails(Selection &selection, ImageSettings &images, Remembered &remembered, QWidget *parent)
    : QDialog(parent), m_selection(selection), m_images(images), m_remembered(remembered)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmImageDetails"));
    setWindowTitle(QStringLiteral("Image Details"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    frameOption = new QGroupBox(QStringLiteral("Option"));
    frameOption->setObjectName(QStringLiteral("frameOption"));
    const QString captions[3] = {QStringLiteral("&1. Image is a file on disk"),
                                 QStringLiteral("&2. Image is stored compressed in the database "),
                                 QStringLiteral("&3. This item has no associate image")};
    auto *group = new QButtonGroup(this);
    auto *options = new QVBoxLayout(frameOption);
    for (int i = 0; i < 3; ++i) {
        optImgOption[i] = new QRadioButton(captions[i]);
        optImgOption[i]->setObjectName(QStringLiteral("optImgOption%1").arg(i));
        group->addButton(optImgOption[i], i);
        options->addWidget(optImgOption[i]);
    }
    txtImageFile = new QLineEdit;
    txtImageFile->setObjectName(QStringLiteral("txtImageFile"));
    txtImageFile->setEnabled(false); // only the dialog writes it
    cmdImageFile = commandButton(QStringLiteral("&Image File"), "cmdImageFile");
    imgItemImage = new PictureBox;
    imgItemImage->setObjectName(QStringLiteral("imgItemImage"));
    imgItemImage->setFrameShape(QFrame::Box);
    imgItemImage->setMinimumSize(pixelsOfTwips(3600), pixelsOfTwips(2700));
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");

    auto *path = new QHBoxLayout;
    path->addWidget(txtImageFile, 1);
    path->addWidget(cmdImageFile);
    auto *left = new QVBoxLayout;
    left->addWidget(frameOption);
    left->addLayout(path);
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(imgItemImage);
    auto *buttons = buttonRow({cmdOK, cmdCancel, cmdHelp});
    auto *layout = dialogColumn(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    connect(group, &QButtonGroup::idClicked, this, &frmImageDetails::chooseOption);
    connect(txtImageFile, &QLineEdit::textChanged, this, &frmImageDetails::txtImageFile_Change);
    connect(cmdImageFile, &QPushButton::clicked, this, &frmImageDetails::cmdImageFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmImageDetails::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmImageDetails::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    SetHelpContext(this, kHelpTopic);
    // The dialog starts with no picture until the opener calls setPicture.
    setPicture(2, QString());
}

void frmImageDetails::setPicture(int intImgOption, const QString &strImgFile)
{
    // Out-of-range options are clamped, so -1 becomes 0 and 5 becomes 2, which keeps
    // optImgOption[index] in chooseOption inside the three buttons. The given values are kept for
    // reject().
    m_givenOption = m_intImgOption = qBound(0, intImgOption, 2);
    m_givenFile = m_strImgFile = strImgFile;
    chooseOption(m_intImgOption);
    txtImageFile->setText(m_intImgOption == 0 ? m_strImgFile : markerOf(m_intImgOption));
    // For option 1, m_strImgFile names the stored picture, which writeStoredPictureOut later
    // reads. The preview loads it whatever the option.
    imgItemImage->loadFile(m_strImgFile);
}

void frmImageDetails::chooseOption(int index)
{
    optImgOption[index]->setChecked(true);
    cmdImageFile->setEnabled(index == 0);
    switch (index) {
    case 0:
        // Ticking option 0 when the dialog was given a stored picture or none shows that option's
        // marker, not a path, until the user picks a file. OK relies on this to spot a stored
        // picture being moved to disk.
        txtImageFile->setText(m_intImgOption == 0 ? m_strImgFile : markerOf(m_intImgOption));
        break;
    case 1:
        txtImageFile->setText(catalogue::kStoredPictureMarker);
        break;
    default:
        txtImageFile->setText(catalogue::kNoPictureMarker);
        break;
    }
}

// The markers never reach strImgFile, so choosing a stored picture or none
// keeps the last real path.
void frmImageDetails::txtImageFile_Change(const QString &text)
{
    if (text == catalogue::kNoPictureMarker || text == catalogue::kStoredPictureMarker)
        return;
    // A typed or picked path replaces m_strImgFile at once. Only reject() brings back the given
    // one.
    imgItemImage->loadFile(text);
    m_strImgFile = text;
}

void frmImageDetails::cmdImageFile_Click()
{
    // The result is read from gImageFile, not the return value. After Cancel gImageFile is empty,
    // so the path box stays as it was.
    ShowImageBrowser(m_selection, m_images, m_remembered, this);
    if (!m_selection.gImageFile.isEmpty())
        txtImageFile->setText(m_selection.gImageFile);
}

int frmImageDetails::chosenOption() const
{
    for (int i = 0; i < 3; ++i) {
        if (optImgOption[i]->isChecked())
            return i;
    }
    // Falls back to option 2, no picture, when no button is ticked.
    return 2;
}

bool frmImageDetails::writeStoredPictureOut()
{
    // Only JPEG is offered, and the picture is saved as JPEG whatever extension the chosen name
    // has.
    const QString target = ui::current().saveFile(QString(), QString(), QString(), QStringLiteral("JPG |*.jpg"));
    if (target.isEmpty())
        return false;
    // The stored picture whole, not the preview's reduced copy of it.
    auto picture = imaging::loadPicture(m_strImgFile);
    // A failed load is passed on as the save's error, so one message covers both failures.
    Result<void> saved = picture ? imaging::savePicture(picture.value(), target, {imaging::PictureType::Jpeg})
                                 : Result<void>(picture.error());
    if (!saved) {
        ui::current().message(QStringLiteral("Error:") + saved.error().description, ui::Icon::Critical);
        return false;
    }
    // The written file becomes the picture's path, so OK then commits option 0 pointing at it.
    m_strImgFile = target;
    return true;
}

void frmImageDetails::cmdOK_Click()
{
    int chosen = chosenOption();
    // The file and stored options both need a source path; option 2 needs none.
    if (chosen == 0 || chosen == 1) {
        if (m_strImgFile.isEmpty()) {
            ui::current().message(QStringLiteral("Please Select Image"), ui::Icon::None);
            return;
        }
        // Only a move from a stored picture to a file asks to write the picture out, and only when
        // the box still shows the stored marker because no file was picked. Example: given option
        // 1, the user ticks option 0 and presses OK. Yes plus a saved file commits option 0 with
        // the new path. No, a cancelled save or a failed write ticks option 1 again and commits
        // that.
        if (chosen == 0 && txtImageFile->text() == catalogue::kStoredPictureMarker && m_intImgOption == 1) {
            const auto answer = ui::current().ask(QStringLiteral("Image is saved in database do you want to save it on disk ?"),
                                                  ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Save Image"));
            if (answer != ui::Answer::Yes || !writeStoredPictureOut()) {
                chooseOption(1);
                chosen = 1;
            }
        }
    }
    // This is the only place the working option changes, so chooseOption's marker choice keeps
    // seeing the given option until OK.
    m_intImgOption = chosen;
    accept();
}

void frmImageDetails::reject()
{
    // The editor's picture stays as it came in.
    m_intImgOption = m_givenOption;
    m_strImgFile = m_givenFile;
    QDialog::reject();
}

void frmImageDetails::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show from show() or exec() centres the dialog. A spontaneous restore leaves it where
    // it was.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace kv
