#pragma once

// The settings dialog of a running slide show, "Configure": the seconds each
// picture stays, whether the item name shows, and whether the show covers the
// current catalogue or only the current category. It keeps nothing of its
// own: it reads its starting values from the show's window and, on OK, writes
// the new ones straight back into it. The builder's show and the viewer's use
// it with their own look (ConfigLook) and their own database and codes.

#include "catalogue-db/SlideShow.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QDialog>
#include <QString>

#include <functional>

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

// The screen saver's settings, kept in its settings file rather than in a
// running show: the database file (shown grey; only the browse button
// changes it), the interval in whole seconds and whether the item name
// shows. OK hands the path, the interval as typed and the check box to
// `store`; an error it returns is shown and the dialog stays open.
struct SaverSettingsForm {
    QString databasePath;
    int intervalSeconds = 1;
    bool showItemLabel = false;
    std::function<Result<void>(const QString &databasePath, const QString &intervalText, bool showItemLabel)> store;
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
    // The screen saver's messages carry the program's title.
    static ConfigLook saver();
};

class frmSlideShowConfig : public QDialog
{
public:
    frmSlideShowConfig(QWidget *parent, const SlideShowControls &show, const SlideShowSource &source,
                       const ConfigLook &look);
    // The screen saver's settings dialog, "Configure Slide Show": the
    // database file with its browse button above the interval, no category
    // choice.
    frmSlideShowConfig(QWidget *parent, const SaverSettingsForm &form, const ConfigLook &look);

    QLineEdit *txtDatabasePath = nullptr; // the screen saver's only
    QPushButton *Command1 = nullptr;      // "...": browse for the database file (the screen saver's only)
    QLineEdit *txtInterval;
    QCheckBox *chkFileTitle;
    QCheckBox *chkSelCategory;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void Command1_Click();

    // Why OK could not read the items of the new choice (the show's items
    // are then none); nothing when it could. The dialog does not say it: the
    // show ends with it as it starts again, the one message for that failure.
    const Error &readFailure() const { return m_readFailure; }

private:
    void Form_Load();
    void refuse(const QString &text);
    void makeControls(const ConfigLook &look);

    SlideShowControls m_show;
    Error m_readFailure;
    SlideShowSource m_source;
    ConfigLook m_look;
    bool m_saver = false;
    SaverSettingsForm m_form;
};

} // namespace kv
