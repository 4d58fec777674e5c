/*
 * Edits the audio and video clip fields of the item row that the shared rsItem set is on. The
 * constructor builds the controls, lays them out and wires the buttons, then fills them through
 * Form_Load, which uses default fields when there is no set. Each Test button builds a clip from
 * its group's boxes and hands it to media::ClickTest, which may ask loadVideoPlayer for a player
 * window. That window is created through the player factory and dropped after each viewing. OK
 * stores every field through StoreMultimediaData and closes only when that succeeds; done drops
 * any player however the dialog closes.
 */
#include "builder/items/frmMultimediaData.h"

#include "builder/items/MultimediaRecords.h"
#include "builder/state/OpenCatalogue.h"
#include "catalogue-db/Numbers.h"
#include "catalogue-db/TextColumns.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// Help topic number for the Help button and the dialog's help context.
constexpr int kHelpTopic = 483;
constexpr int kButtonLabelLength = catalogue::kClipButtonLabelLength;

// A plain line edit with no length limit; the two button-label boxes get one in createControls.
QLineEdit *makeTextBox(const char *name, QWidget *parent)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    return t;
}

// Each label gets the dialog font and its box as buddy, so its & letter moves focus to that box.
QLabel *makeLabel(const QString &caption, const char *name, QWidget *buddy, QWidget *parent)
{
    auto *l = PlainLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(dialogFont());
    l->setBuddy(buddy);
    return l;
}

// Filters come in description|patterns pairs, with patterns joined by ';'. Audio offers both
// kinds, then WAV only, then MP3 only.
const QString kAudioFilter =
    QStringLiteral("Supported Files(*.wav,*.mp3)|*.wav;*.mp3|Audio Files(*.wav)|*.wav|MP3 Files(*.mp3)|*.mp3");
const QString kVideoFilter = QStringLiteral(
    "Video Files(*.avi, *.mpg, *.mpeg)|*.avi;*.mpg;*.mpeg|AVI Files|*.avi|MPEG Files|*.mpg;*.mpeg");

} // namespace

frmMultimediaData::frmMultimediaData(OpenCatalogue &catalogue, QWidget *parent, PlayerFactory playerFactory)
    : QDialog(parent), m_catalogue(catalogue), m_playerFactory(std::move(playerFactory))
{
    setObjectName(QStringLiteral("frmMultimediaData"));
    setWindowTitle(QStringLiteral("Kestovar Viewer's Option for Multimedia Data"));
    // A fixed dialog: no minimise or maximise button, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    createControls();
    layOutControls();
    connectSignals();
    // Form_Load runs last, once every control it fills exists.
    Form_Load();
}

void frmMultimediaData::createControls()
{
    // The rectangle first, so every control lies above it.
    Shape1 = new BorderShape(this, pixelsOfTwips(25), BorderShape::Corners::Rounded);

    frameAudio = new QGroupBox(QStringLiteral("Audio"), this);
    frameAudio->setObjectName(QStringLiteral("frameAudio"));
    frameAudio->setFont(dialogFont());
    txtAudioFileName = makeTextBox("txtAudioFileName", frameAudio);
    lblAudioFileName = makeLabel(QStringLiteral("&Audio File Name:"), "lblAudioFileName", txtAudioFileName, frameAudio);
    txtAudioButtonLabel = makeTextBox("txtAudioButtonLabel", frameAudio);
    // Button labels are cut to kButtonLabelLength characters as they are typed.
    txtAudioButtonLabel->setMaxLength(kButtonLabelLength);
    lblButtonLabelAudio =
        makeLabel(QStringLiteral("&Button Label:"), "lblButtonLabelAudio", txtAudioButtonLabel, frameAudio);
    cmdBrowseForAudio = dialogButton(QStringLiteral("Browse for &Audio"), "cmdBrowseForAudio", frameAudio);
    chkAudioShowPlayer = dialogCheckBox(QStringLiteral("&Show Player"), "chkAudioShowPlayer", frameAudio);
    cmdTestAudio = dialogButton(media::kTestCaption, "cmdTestAudio", frameAudio);

    frameVideo = new QGroupBox(QStringLiteral("Video"), this);
    frameVideo->setObjectName(QStringLiteral("frameVideo"));
    frameVideo->setFont(dialogFont());
    txtVideoFileName = makeTextBox("txtVideoFileName", frameVideo);
    lblVideoFileName = makeLabel(QStringLiteral("&Video File Name:"), "lblVideoFileName", txtVideoFileName, frameVideo);
    txtVideoButtonLabel = makeTextBox("txtVideoButtonLabel", frameVideo);
    txtVideoButtonLabel->setMaxLength(kButtonLabelLength);
    lblButtonLabelVideo =
        makeLabel(QStringLiteral("Button &Label:"), "lblButtonLabelVideo", txtVideoButtonLabel, frameVideo);
    cmdBrowseForVideo = dialogButton(QStringLiteral("Browse for &Video"), "cmdBrowseForVideo", frameVideo);
    chkVideoShowPlayer = dialogCheckBox(QStringLiteral("Show &Player"), "chkVideoShowPlayer", frameVideo);
    chkVideoFullScreen = dialogCheckBox(QStringLiteral("&Full Screen"), "chkVideoFullScreen", frameVideo);
    cmdTestVideo = dialogButton(media::kTestCaption, "cmdTestVideo", frameVideo);

    cmdOK = dialogButton(QStringLiteral("OK"), "cmdOK", this);
    cmdOK->setDefault(true);
    cmdCancel = dialogButton(QStringLiteral("Cancel"), "cmdCancel", this);
    cmdHelp = dialogButton(QStringLiteral("Help"), "cmdHelp", this);
    chkIncCDROM = dialogCheckBox(QStringLiteral("Include in &CD-ROM build?"), "chkIncCDROM", this);
    chkIncHTML = dialogCheckBox(QStringLiteral("Include in  &HTML Page build?"), "chkIncHTML", this);
    // Hidden, yet Form_Load still checks them and OK still stores them, so their stored values
    // pass through unchanged.
    chkIncCDROM->hide();
    chkIncHTML->hide();
}

void frmMultimediaData::layOutControls()
{
    // Each group keeps the rows and columns of its design: the path across,
    // then the label box with its button, then the check boxes beside Test.
    auto *audio = new QGridLayout(frameAudio);
    audio->addWidget(lblAudioFileName, 0, 0);
    audio->addWidget(txtAudioFileName, 0, 1, 1, 2);
    audio->addWidget(lblButtonLabelAudio, 1, 0);
    audio->addWidget(txtAudioButtonLabel, 1, 1);
    audio->addWidget(cmdBrowseForAudio, 1, 2);
    audio->addWidget(chkAudioShowPlayer, 2, 1);
    audio->addWidget(cmdTestAudio, 2, 2);
    auto *video = new QGridLayout(frameVideo);
    video->addWidget(lblVideoFileName, 0, 0);
    video->addWidget(txtVideoFileName, 0, 1, 1, 2);
    video->addWidget(lblButtonLabelVideo, 1, 0);
    video->addWidget(txtVideoButtonLabel, 1, 1);
    video->addWidget(cmdBrowseForVideo, 1, 2);
    video->addWidget(chkVideoShowPlayer, 2, 1);
    video->addWidget(cmdTestVideo, 2, 2);
    video->addWidget(chkVideoFullScreen, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkIncCDROM);
    buttons->addWidget(chkIncHTML);
    buttons->addStretch();
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    // Margins in twips: 173 left and right, 120 top and bottom.
    layout->setContentsMargins(pixelsOfTwips(173), pixelsOfTwips(120), pixelsOfTwips(173), pixelsOfTwips(120));
    layout->addWidget(frameAudio);
    layout->addWidget(frameVideo);
    layout->addLayout(buttons);

    // Tab order runs through the audio group, then the video group, then OK, Cancel and Help.
    setTabOrder(txtAudioButtonLabel, cmdBrowseForAudio);
    setTabOrder(cmdBrowseForAudio, chkAudioShowPlayer);
    setTabOrder(chkAudioShowPlayer, cmdTestAudio);
    setTabOrder(cmdTestAudio, txtVideoButtonLabel);
    setTabOrder(txtVideoButtonLabel, cmdBrowseForVideo);
    setTabOrder(cmdBrowseForVideo, chkVideoShowPlayer);
    setTabOrder(chkVideoShowPlayer, chkVideoFullScreen);
    setTabOrder(chkVideoFullScreen, cmdTestVideo);
    setTabOrder(cmdTestVideo, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);

    // The design's client area, or more where the fonts need it.
    const QSize design(pixelsOfTwips(6600), pixelsOfTwips(5115));
    // Each side takes the larger of the design and the layout hint. For example, a hint 20 pixels
    // wider than the design widens the dialog by 20, and the fixed size then stops any resizing.
    setFixedSize(design.expandedTo(layout->totalSizeHint()));
}

void frmMultimediaData::connectSignals()
{
    connect(cmdBrowseForAudio, &QPushButton::clicked, this, &frmMultimediaData::cmdBrowseForAudio_Click);
    connect(cmdBrowseForVideo, &QPushButton::clicked, this, &frmMultimediaData::cmdBrowseForVideo_Click);
    connect(cmdTestAudio, &QPushButton::clicked, this, &frmMultimediaData::cmdTestAudio_Click);
    connect(cmdTestVideo, &QPushButton::clicked, this, &frmMultimediaData::cmdTestVideo_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMultimediaData::cmdOK_Click);
    // Esc rejects the dialog too.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
}

frmMultimediaData::~frmMultimediaData() = default;

void frmMultimediaData::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    // Paths come only from browsing.
    LockTextBox(txtAudioFileName);
    LockTextBox(txtVideoFileName);

    catalogue::ClipFields d;
    // No set: every field keeps the ClipFields defaults.
    if (m_catalogue.rsItem)
        d = items::ReadMultimediaData(*m_catalogue.rsItem);
    txtAudioFileName->setText(d.audioFileName);
    txtAudioButtonLabel->setText(d.audioButtonLabel);
    chkAudioShowPlayer->setChecked(d.audioShowPlayer);
    txtVideoFileName->setText(d.videoFileName);
    txtVideoButtonLabel->setText(d.videoButtonLabel);
    chkVideoShowPlayer->setChecked(d.videoShowPlayer);
    chkVideoFullScreen->setChecked(d.videoFullScreen);
    chkIncCDROM->setChecked(d.incCDROM);
    chkIncHTML->setChecked(d.incHTML);
}

void frmMultimediaData::cmdBrowseForAudio_Click()
{
    const QString chosen = ui::current().openFile(QString(), QString(), QString(), kAudioFilter);
    // An empty result leaves the old path.
    if (!chosen.isEmpty())
        txtAudioFileName->setText(chosen);
}

void frmMultimediaData::cmdBrowseForVideo_Click()
{
    const QString chosen = ui::current().openFile(QString(), QString(), QString(), kVideoFilter);
    if (!chosen.isEmpty())
        txtVideoFileName->setText(chosen);
}

void frmMultimediaData::cmdTestAudio_Click()
{
    // Audio is never tested full screen.
    testClip(cmdTestAudio, txtAudioFileName, chkAudioShowPlayer, false);
}

void frmMultimediaData::cmdTestVideo_Click()
{
    testClip(cmdTestVideo, txtVideoFileName, chkVideoShowPlayer, chkVideoFullScreen->isChecked());
}

// Shared by both Test buttons. The button, path box and Show Player box come from one group, and
// fullScreen is false for audio.
void frmMultimediaData::testClip(QPushButton *button, QLineEdit *path, QCheckBox *showPlayer, bool fullScreen)
{
    // The clip is taken from the boxes as they are now, saved or not.
    const media::Clip clip{path->text(), showPlayer->isChecked(), fullScreen};
    const auto outcome = media::ClickTest(button, clip, [this] { return loadVideoPlayer(); });
    // Only the ShowWindow outcome with a loaded player opens the window.
    if (outcome == media::TestClick::ShowWindow && m_videoPlayer) {
        // The user plays the clip with the player's own buttons; closing the
        // window unloads it, and the next test loads it again.
        m_videoPlayer->exec();
        m_videoPlayer.reset();
    }
}

media::VideoPlayerHost *frmMultimediaData::loadVideoPlayer()
{
    // Created on first need with the Builder player program and the injected factory; later calls
    // reuse it.
    if (!m_videoPlayer)
        m_videoPlayer = std::make_unique<frmVideoPlayer>(media::PlayerProgram::Builder, m_playerFactory, this);
    if (!m_videoPlayer->host()) {
        // Told already; the next test tries again.
        m_videoPlayer.reset();
        return nullptr;
    }
    return m_videoPlayer->host();
}

void frmMultimediaData::cmdOK_Click()
{
    // Every field is read from the controls, including the hidden check boxes, so the row's clip
    // fields are written in full.
    catalogue::ClipFields d;
    d.audioFileName = txtAudioFileName->text();
    d.audioButtonLabel = txtAudioButtonLabel->text();
    d.audioShowPlayer = chkAudioShowPlayer->isChecked();
    d.videoFileName = txtVideoFileName->text();
    d.videoButtonLabel = txtVideoButtonLabel->text();
    d.videoShowPlayer = chkVideoShowPlayer->isChecked();
    d.videoFullScreen = chkVideoFullScreen->isChecked();
    d.incCDROM = chkIncCDROM->isChecked();
    d.incHTML = chkIncHTML->isChecked();
    // With no set there is nothing to write to, so the error is built here and shown like a store
    // failure.
    const Result<void> stored = m_catalogue.rsItem
                                    ? items::StoreMultimediaData(*m_catalogue.rsItem, d)
                                    : Result<void>(Error{Error::kUnnumbered, QStringLiteral("No current record.")});
    if (!stored) {
        // On failure the dialog stays open with the user's entries.
        ui::current().message(QStringLiteral("Error:") + stored.error().description, ui::Icon::Critical);
        return;
    }
    accept();
}

void frmMultimediaData::done(int result)
{
    // Dropped before closing, so a player never outlives the dialog, whichever way it closes.
    m_videoPlayer.reset();
    QDialog::done(result);
}

void frmMultimediaData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Window-system shows, such as a restore, keep the dialog where it is; only the program's own
    // show centres it.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
}

} // namespace kv
