#pragma once

// The settings dialog of a running slide show, "Configure": the seconds each
// picture stays, whether the item name shows, and whether the show covers the
// current catalogue or only the current category. It keeps nothing of its
// own: it reads its starting values from the show's window and, on OK, writes
// the new ones straight back into it. The builder's show and the viewer's use
// it with their own look (ConfigLook) and their own database and codes.

#include "catalogue-db/SlideShow.h"
#include "platform/db/Database.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv {

// What the dialog reads and writes in the show's window.
struct SlideShowControls {
    QTimer *Timer1 = nullptr;         // the advance timer; its interval in milliseconds
    QWidget *lblFileTitle = nullptr;  // the item name: shown or hidden
    bool *bSelCategory = nullptr;     // only the current category is shown
    slideshow::SlideCursor *rs = nullptr; // the items shown, replaced on OK
};

// Where the items come from: the program's open database and its current
// catalogue and category.
struct SlideShowSource {
    db::Database *db = nullptr;
    int catalogCode = 0;
    int categoryCode = 0;
};

// What differs between the programs.
struct ConfigLook {
    QString messageTitle; // empty: the program's title
    bool border = true;   // the decorative rectangle Shape1, kept inside on resize
    QString cancelCaption;
    QString fileTitleCaption;

    static ConfigLook builder();
    // The viewer's messages carry the caption of its main window.
    static ConfigLook viewer(const QString &mainWindowCaption);
};

class frmSlideShowConfig : public QDialog
{
public:
    frmSlideShowConfig(QWidget *parent, const SlideShowControls &show, const SlideShowSource &source,
                       const ConfigLook &look);

    QLineEdit *txtInterval;
    QCheckBox *chkFileTitle;
    QCheckBox *chkSelCategory;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();

private:
    void Form_Load();
    void refuse(const QString &text);

    SlideShowControls m_show;
    SlideShowSource m_source;
    ConfigLook m_look;
};

} // namespace kv
