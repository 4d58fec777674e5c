#pragma once

// The builder's one picture picker: a picture file chosen with the open-file
// dialog, or a picture taken from the scanner or camera and saved to a file
// the user names. The result is the builder state's gImageFile (the empty
// string: no picture) and gBrowseCancelled (true after Cancel).

#include <QDialog>
#include <QVariantMap>

class QLineEdit;
class QPushButton;

namespace kv {

struct ImageSettings;
struct Remembered;
struct Selection;
class BorderShape;
class PictureBox;

class frmImageBrowser : public QDialog
{
    Q_OBJECT

public:
    frmImageBrowser(Selection &selection, ImageSettings &images, Remembered &remembered, QWidget *parent = nullptr);

    // SANE options for the scans of Image from Scanner/DigiCam (tests use them).
    void setScanOptions(const QVariantMap &options) { m_scanOptions = options; }

    void cmdOpen_Click();
    void cmdAcquire_Click();

    // Cancel, Esc and the close box: no picture, gBrowseCancelled set.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdOK_Click();

    Selection &m_selection;
    ImageSettings &m_images;
    Remembered &m_remembered;
    QVariantMap m_scanOptions;
    bool m_activated = false;

private:
    // Its controls, by the names its design gives them.
    QPushButton *cmdOpen;
    QPushButton *cmdAcquire;
    QLineEdit *Text1;
    PictureBox *ImagX;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;
};

// Shows the browser modally. True after OK with a picture chosen, its path in
// selection.gImageFile; false after Cancel or an OK without a picture, which
// leave the caller's picture as it was.
bool ShowImageBrowser(Selection &selection, ImageSettings &images, Remembered &remembered, QWidget *parent);

} // namespace kv
