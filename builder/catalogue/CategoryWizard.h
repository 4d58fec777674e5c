#pragma once

// The category wizard: pick, create or delete a category of one catalogue,
// then edit its name, details and logo, and its web page data.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class PictureBox;
class WizardEngine;

class frmCategoryWizard : public QDialog
{
public:
    // Works on the categories of gCatalogCode as it stands when the window opens.
    explicit frmCategoryWizard(QWidget *parent = nullptr);

    WizardEngine *engine() const { return m_engine; }
    void initializeFrames(int Index, bool isIncrement);
    // Set by Finish when the continue box was ticked: the opener then shows
    // the item wizard for gCategoryCode.
    bool continueWithItemWizard() const { return m_continue; }

    QLabel *lblWelcome;
    QLabel *lblWelcomeText;
    QLabel *lblSelectCatalog;
    QComboBox *cmbSelectCategory;
    QPushButton *cmdNewCategory;
    QPushButton *cmdDeleteCategory;
    QLineEdit *txtCategoryName;
    QPlainTextEdit *txtCategoryDetails;
    QPushButton *cmdCatalogLogo;
    QLineEdit *txtLogoImage;
    PictureBox *picLogoImage;
    QLineEdit *txtHTMLPageTitle;
    QPlainTextEdit *txtHTMLPageDesc;
    QLineEdit *txtHTMLPageKeywords;

    QPushButton *cmdBack;
    QPushButton *cmdNext;
    QPushButton *cmdFinish;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    QCheckBox *chkCont;

    void cmdFinish_Click();
    void cmdNewCategory_Click();
    void cmdDeleteCategory_Click();

    void done(int result) override;

private:
    void setUpPage(int page);
    bool leaveFirstPage();
    int selectedCode() const;

    WizardEngine *m_engine = nullptr;
    int m_catalogCode = 0;
    int m_code = 0;
    bool m_continue = false;
};

class frmWNewCategory : public QDialog
{
public:
    frmWNewCategory(QWidget *parent, frmCategoryWizard *wizard, int catalogCode);

    QLineEdit *txtCategoryName;
    QPushButton *cmdCreate;
    QPushButton *cmdCancel;

    void cmdCreate_Click();

private:
    frmCategoryWizard *m_wizard;
    int m_catalogCode;
};

} // namespace kv
