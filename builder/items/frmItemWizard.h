#pragma once

// The item wizard: the items of the category gCategoryCode one at a time in
// five pages (pick, create or delete an item; its details; its picture; its
// text; its web page data), on the wizards' page engine. Finish saves the
// loaded item through the item editor's record rules and the order data
// records; New Item adds a row at once, Delete Item removes one at once.
// Cancel drops the edits of the pages.

#include "platform/Result.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

struct BuilderState;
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

    QList<QWidget *> frameWizard;
    QComboBox *cmbSelectItem;
    QPushButton *cmdNewItem;
    QPushButton *cmdDeleteItem;
    QLineEdit *txtItemName;
    QLineEdit *txtPartNo;
    QLineEdit *txtPrice;
    QLineEdit *txtShipping;
    QPlainTextEdit *txtItemDetails;
    QLineEdit *txtItemImage;
    QPushButton *cmdItemImage;
    PictureBox *picItemImage;
    PlainPasteTextEdit *txtItemText;
    QPushButton *cmdImportText;
    QLineEdit *txtHTMLPageTitle;
    QPlainTextEdit *txtHTMLPageDesc;
    QLineEdit *txtHTMLPageKeywords;
    QPushButton *cmdHelp;
    QPushButton *cmdBack;
    QPushButton *cmdNext;
    QPushButton *cmdFinish;
    QPushButton *cmdCancel;
    BorderShape *Shape1;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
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
};

// Creates a new item of the category gCategoryCode from a name.
class frmWNewItem : public QDialog
{
    Q_OBJECT

public:
    frmWNewItem(BuilderState &state, frmItemWizard *wizard, QWidget *parent = nullptr);

    QLineEdit *txtItemName;
    QPushButton *cmdCreate;
    QPushButton *cmdCancel;
    BorderShape *Shape1;

private:
    void cmdCreate_Click();

    BuilderState &m_state;
    frmItemWizard *m_wizard;
};

// The item wizard for the category gCategoryCode, shown modally.
void ShowItemWizard(BuilderState &state, QWidget *parent);

} // namespace kv
