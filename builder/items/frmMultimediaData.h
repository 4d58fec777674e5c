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

    QGroupBox *frameAudio;
    QLabel *lblAudioFileName;
    QLineEdit *txtAudioFileName;
    QLabel *lblButtonLabelAudio;
    QLineEdit *txtAudioButtonLabel;
    QPushButton *cmdBrowseForAudio;
    QCheckBox *chkAudioShowPlayer;
    QPushButton *cmdTestAudio;
    QGroupBox *frameVideo;
    QLabel *lblVideoFileName;
    QLineEdit *txtVideoFileName;
    QLabel *lblButtonLabelVideo;
    QLineEdit *txtVideoButtonLabel;
    QPushButton *cmdBrowseForVideo;
    QCheckBox *chkVideoShowPlayer;
    QCheckBox *chkVideoFullScreen;
    QPushButton *cmdTestVideo;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    QCheckBox *chkIncCDROM;
    QCheckBox *chkIncHTML;
    BorderShape *Shape1;

    // Closing in any way unloads the player window, which closes every clip.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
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
};

} // namespace kv
