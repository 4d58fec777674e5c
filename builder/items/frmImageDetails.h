#pragma once

// How the item open in the item editor keeps its picture (its Image option:
// 0 a picture file on disk, 1 a picture stored in the database, 2 none) and
// from which file the picture comes, with a preview. The editor hands in its
// option and path with setPicture and reads them back after OK; Cancel hands
// back what came in. When a stored picture is switched to a picture file
// without a new file, OK offers to write the stored picture out to a JPEG
// file. Nothing reaches the database until the editor's own OK.

#include <QDialog>
#include <QString>

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

struct ImageSettings;
struct Remembered;
struct Selection;
class BorderShape;
class PictureBox;

class frmImageDetails : public QDialog
{
    Q_OBJECT

public:
    frmImageDetails(Selection &selection, ImageSettings &images, Remembered &remembered, QWidget *parent = nullptr);

    // The editor's intImgOption and strImgFile (for a stored picture, the
    // temporary copy the editor made of it).
    void setPicture(int intImgOption, const QString &strImgFile);
    int intImgOption() const { return m_intImgOption; }
    QString strImgFile() const { return m_strImgFile; }

    std::array<QRadioButton *, 3> optImgOption;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseOption(int index);
    void txtImageFile_Change(const QString &text);
    void cmdImageFile_Click();
    void cmdOK_Click();
    int chosenOption() const;
    // The stored picture written out as JPEG; false when it was not (the
    // user cancelled, or the writing failed and was reported).
    bool writeStoredPictureOut();

    Selection &m_selection;
    ImageSettings &m_images;
    Remembered &m_remembered;
    // The editor's variables as this dialog keeps them until OK.
    int m_intImgOption = 2;
    QString m_strImgFile;
    // What came in, handed back by Cancel.
    int m_givenOption = 2;
    QString m_givenFile;

private:
    // Its controls, by the names its design gives them.
    QGroupBox *frameOption;
    QLineEdit *txtImageFile;
    QPushButton *cmdImageFile;
    PictureBox *imgItemImage;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;
};

} // namespace kv
