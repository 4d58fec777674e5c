#pragma once

// The image information box: a picture's title, format, size and colour
// depth, filled by its opener; OK closes it.

#include "builder/workspace/clipboard/ImageInfo.h"

#include <QDialog>

class QLabel;

namespace kv {

class frmImageInfo : public QDialog
{
    Q_OBJECT

public:
    explicit frmImageInfo(QWidget *parent = nullptr);

    // Fills the value labels; hides the size row when the box says so.
    void setInfo(const imageinfo::ImageInfoBox &box);

    QLabel *lblImageTitle;
    QLabel *lblImageFormat;
    QLabel *lblImageWidth;
    QLabel *lblImageHeight;
    QLabel *lblColorDepth;
    QLabel *lblSizeonDisk;
    QLabel *Label9; // the caption of the size row

private slots:
    void Command1_Click();
};

// mnuView_ImageInfo_Click: measures the selected item's picture and shows the box modally.
void ShowImageInfo(QWidget *parent, BuilderState &s, const clipboard::ExplorerSelection &sel);

// mnuFile_SelectSource_Click: the list of scanner sources to choose from.
void SelectAcquireSource(QWidget *parent, Remembered &remembered);

} // namespace kv
