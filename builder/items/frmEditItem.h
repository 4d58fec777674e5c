#pragma once

// The item editor: one row of ItemMaster, in three modes. Insert adds a new
// item to the current category in two steps ("C&ontinue" adds the row and
// turns the dialog into an edit of it, "&Finish" saves it again and closes);
// edit saves the item gItemCode; search shows the item search's current
// match with Previous Item and Next Item.
//
// The window object is kept between showings (ItemEditorOf keeps one per
// main window), so its public variables keep their values while it is
// closed, and each exec() loads it afresh from them and from the row. The
// picture and item text dialogs write back into those variables, which OK
// stores; the web page data, order information and multimedia dialogs write
// straight into the item's row of rsItem, on which the editor keeps the item
// current while they are open. Edit Image opens the image editor on the
// item's picture. The controls are the window's own; tests find them by
// their object names (txtName, cmdOK...).

#include "builder/items/ItemRecords.h"
#include "platform/Result.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

struct BuilderState;
class BorderShape;
class PictureBox;

class frmEditItem : public QDialog
{
    Q_OBJECT

public:
    explicit frmEditItem(BuilderState &state, QWidget *parent = nullptr);
    ~frmEditItem() override;

    // The public variables, set by the openers and the satellite dialogs.
    // The Image option: 0 picture file, 1 picture stored in the database, 2 none.
    int intImgOption = 2;
    // The picture path: the file for option 0; for option 1 the file whose
    // picture is stored (the temporary copy of the stored picture, or a file
    // picked in the picture dialog).
    QString strImgFile;
    QString strImageText;
    bool isSearch = false;
    bool isNew = false;

    // What closed the dialog in search mode: Previous Item or Next Item.
    enum class SearchStep { None, Previous, Next };
    SearchStep searchStep() const { return m_step; }

    // Loads the window from the public variables (and the row gItemCode in
    // edit and search mode), then shows it modally.
    int exec() override;
    // Closing in any way clears the mode flags and removes the temporary picture.
    void done(int result) override;

    // Where the stored picture of the item is copied while the editor is
    // open: "itmtempimage.jpg" in the process's private temporary folder.
    static Result<QString> temporaryPicturePath();
    // The code of the row the editor writes (0 when none was found at load).
    int itemCode() const { return m_itemCode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's parts: the controls with their given names, their
    // places and tab order, and what each one does.
    void createControls();
    void layOutControls();
    void connectSignals();

    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void cmdImage_Click();
    void cmdText_Click();
    void cmdHTMLSearchInfo_Click();
    void cmdOrderInformation_Click();
    void cmdMultimediaData_Click();
    void cmdEditImage_Click();
    void editPicture(const QString &caption);
    void stepSearch(SearchStep step);
    void setRowDialogsEnabled(bool enabled);
    void fitWindow(bool withSearchRow);
    bool positionOnItem(int code);
    static void removeTemporaryPicture();

    BuilderState &m_state;
    int m_itemCode = 0;
    SearchStep m_step = SearchStep::None;
    // The stored picture's copy this showing could not write, which OK then
    // leaves stored as it is.
    std::optional<items::RefusedPictureCopy> m_refusedPictureCopy;

    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblDetails = nullptr;
    QPlainTextEdit *txtDetails = nullptr;
    QLabel *lblPartNo = nullptr;
    QLineEdit *txtPartNo = nullptr;
    QLabel *lblPrice = nullptr;
    QLineEdit *txtPrice = nullptr;
    PictureBox *imgItemImage = nullptr;
    PictureBox *imgDatabaseImage = nullptr;
    QPushButton *cmdImage = nullptr;
    QPushButton *cmdText = nullptr;
    QPushButton *cmdHTMLSearchInfo = nullptr;
    QPushButton *cmdOrderInformation = nullptr;
    QPushButton *cmdMultimediaData = nullptr;
    QPushButton *cmdEditImage = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdSearchPrev = nullptr;
    QPushButton *cmdSearchNext = nullptr;
    QLabel *lblSearch = nullptr;
    BorderShape *Shape1 = nullptr;
    QWidget *m_searchRow = nullptr;
};

// The item editor that the main window `owner` keeps (made on first use);
// its public variables last as long as the window.
frmEditItem &ItemEditorOf(BuilderState &state, QWidget *owner);

} // namespace kv
