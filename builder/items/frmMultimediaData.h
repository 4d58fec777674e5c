#pragma once

// The item's audio and video clips: their files, the viewer's button labels,
// whether the viewer shows the player (and plays the video full screen), and
// a test of each clip on the video player window. Works on the row of the
// shared item recordset that the item editor keeps current; OK writes it.

#include "windows/media/frmVideoPlayer.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class BorderShape;
struct OpenCatalogue;

class frmMultimediaData : public QDialog
{
    Q_OBJECT

public:
    // `playerFactory` makes the player control of the test window; the
    // program's is the one loaded from libKVOPlay.so.
    explicit frmMultimediaData(OpenCatalogue &catalogue, QWidget *parent = nullptr,
                               PlayerFactory playerFactory = LoadedPlayerFactory());
    ~frmMultimediaData() override;

    // The player window while it is loaded: from the first test on, until a
    // test that showed it is closed or this dialog closes.
    frmVideoPlayer *videoPlayer() const { return m_videoPlayer.get(); }

    // Closing in any way unloads the player window, which closes every clip.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's parts: the controls with their given names, their
    // places and tab order, and what each one does.
    void createControls();
    void layOutControls();
    void connectSignals();

    void Form_Load();
    void cmdBrowseForAudio_Click();
    void cmdBrowseForVideo_Click();
    void cmdTestAudio_Click();
    void cmdTestVideo_Click();
    void cmdOK_Click();
    void testClip(QPushButton *button, QLineEdit *path, QCheckBox *showPlayer, bool fullScreen);
    media::VideoPlayerHost *loadVideoPlayer();

    OpenCatalogue &m_catalogue;
    PlayerFactory m_playerFactory;
    std::unique_ptr<frmVideoPlayer> m_videoPlayer;

    // The controls; tests find them by their object names (txtAudioFileName,
    // cmdTestAudio...).
    QGroupBox *frameAudio = nullptr;
    QLabel *lblAudioFileName = nullptr;
    QLineEdit *txtAudioFileName = nullptr;
    QLabel *lblButtonLabelAudio = nullptr;
    QLineEdit *txtAudioButtonLabel = nullptr;
    QPushButton *cmdBrowseForAudio = nullptr;
    QCheckBox *chkAudioShowPlayer = nullptr;
    QPushButton *cmdTestAudio = nullptr;
    QGroupBox *frameVideo = nullptr;
    QLabel *lblVideoFileName = nullptr;
    QLineEdit *txtVideoFileName = nullptr;
    QLabel *lblButtonLabelVideo = nullptr;
    QLineEdit *txtVideoButtonLabel = nullptr;
    QPushButton *cmdBrowseForVideo = nullptr;
    QCheckBox *chkVideoShowPlayer = nullptr;
    QCheckBox *chkVideoFullScreen = nullptr;
    QPushButton *cmdTestVideo = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    QCheckBox *chkIncCDROM = nullptr;
    QCheckBox *chkIncHTML = nullptr;
    BorderShape *Shape1 = nullptr;
};

} // namespace kv
