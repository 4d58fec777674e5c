#pragma once

// The item wizard: the items of the category gCategoryCode one at a time in
// five pages (pick, create or delete an item; its details; its picture; its
// text; its web page data), on the wizards' page engine. Finish saves the
// loaded item through the item editor's record rules and the order data
// records; New Item adds a row at once, Delete Item removes one at once.
// Cancel drops the edits of the pages.

#include "builder/items/ItemRecords.h"
#include "platform/Result.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

struct BuilderState;
struct ExplorerLink;
struct OpenCatalogue;
struct Selection;
class BorderShape;
class PictureBox;
class PlainPasteTextEdit;
class WizardEngine;

class frmItemWizard : public QDialog
{
    Q_OBJECT

public:
    frmItemWizard(BuilderState &state, QWidget *parent = nullptr);
    ~frmItemWizard() override;

    // Shows page Index; isIncrement is true when moving forward. Page 0
    // refills the item list.
    void initializeFrames(int Index, bool isIncrement);
    int step() const;

    // Where an item's stored picture is copied while it is edited.
    static Result<QString> temporaryPicturePath();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's parts: one page per step, the wizard's buttons, the
    // pages stacked above the buttons, what each control does, and the page
    // engine started on the first page.
    QFrame *pickItemPage();
    QFrame *detailsPage();
    QFrame *picturePage();
    QFrame *textPage();
    QFrame *webPageDataPage();
    void buildButtons();
    void layOut();
    void connectSignals();
    void startEngine();

    void setUpPage(int page);
    void fillItemList();
    bool loadSelectedItem();
    void showPicture();
    void cmdNewItem_Click();
    void cmdDeleteItem_Click();
    void cmdItemImage_Click();
    void cmdImportText_Click();
    void cmdFinish_Click();

    BuilderState &m_state;
    WizardEngine *m_engine = nullptr;
    int m_itemCode = 0;      // the item loaded at the last Next from page 0
    int m_discountCode = 0;  // its quantity discount scheme, kept by Finish
    // Its stored picture's copy that could not be written: Finish then
    // leaves the stored picture as it is.
    std::optional<items::RefusedPictureCopy> m_refusedPictureCopy;

    // The pages and their controls; tests find the controls by their object
    // names (cmbSelectItem, txtPrice, cmdNext...).
    QList<QWidget *> frameWizard;
    QComboBox *cmbSelectItem = nullptr;
    QPushButton *cmdNewItem = nullptr;
    QPushButton *cmdDeleteItem = nullptr;
    QLineEdit *txtItemName = nullptr;
    QLineEdit *txtPartNo = nullptr;
    QLineEdit *txtPrice = nullptr;
    QLineEdit *txtShipping = nullptr;
    QPlainTextEdit *txtItemDetails = nullptr;
    QLineEdit *txtItemImage = nullptr;
    QPushButton *cmdItemImage = nullptr;
    PictureBox *picItemImage = nullptr;
    PlainPasteTextEdit *txtItemText = nullptr;
    QPushButton *cmdImportText = nullptr;
    QLineEdit *txtHTMLPageTitle = nullptr;
    QPlainTextEdit *txtHTMLPageDesc = nullptr;
    QLineEdit *txtHTMLPageKeywords = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdFinish = nullptr;
    QPushButton *cmdCancel = nullptr;
    BorderShape *Shape1 = nullptr;
};

// Creates a new item of the category gCategoryCode from a name.
class frmWNewItem : public QDialog
{
    Q_OBJECT

public:
    frmWNewItem(OpenCatalogue &catalogue, Selection &selection, ExplorerLink &link, frmItemWizard *wizard,
                QWidget *parent = nullptr);

    QLineEdit *txtItemName;
    QPushButton *cmdCreate;
    QPushButton *cmdCancel;
    BorderShape *Shape1;

private:
    void cmdCreate_Click();

    OpenCatalogue &m_catalogue;
    Selection &m_selection;
    ExplorerLink &m_link;
    frmItemWizard *m_wizard;
};

// The item wizard for the category gCategoryCode, shown modally.
void ShowItemWizard(BuilderState &state, QWidget *parent);

} // namespace kv
