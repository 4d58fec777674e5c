#pragma once

// The catalogue wizard: pick, create or delete a catalogue, then edit its
// name and pictures, company details and web page data page by page.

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

class frmCatalogWizard : public QDialog
{
public:
    explicit frmCatalogWizard(QWidget *parent = nullptr);

    WizardEngine *engine() const { return m_engine; }
    void initializeFrames(int Index, bool isIncrement);
    // Set by Finish when the continue box was ticked: the opener then shows
    // the category wizard for gCatalogCode.
    bool continueWithCategoryWizard() const { return m_continue; }

    // Page 0
    QLabel *lblWelcome;
    QLabel *lblWelcomeText;
    QLabel *lblSelectCatalog;
    QComboBox *cmbSelectCatalog;
    QPushButton *cmdNewCatalog;
    QPushButton *cmdDeleteCatalog;
    // Page 1
    QLineEdit *txtCatalogName;
    QPushButton *cmdBannerImage;
    QLineEdit *txtBannerImage;
    PictureBox *picBannerImage;
    QPushButton *cmdCatalogLogo;
    QLineEdit *txtLogoImage;
    PictureBox *picLogoImage;
    // Page 2
    QLineEdit *txtCompanyName;
    QPlainTextEdit *txtAddress;
    QLineEdit *txtTelephone;
    QLineEdit *txtFax;
    QLineEdit *txtEmail;
    QLineEdit *txtInternetAddress;
    // Page 3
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
    void cmdNewCatalog_Click();
    void cmdDeleteCatalog_Click();

    void done(int result) override;

private:
    void setUpPage(int page);
    bool leaveFirstPage();
    int selectedCode() const;

    WizardEngine *m_engine = nullptr;
    int m_code = 0; // the catalogue being edited once Next has left page 0
    bool m_continue = false;
};

class frmWNewCatalog : public QDialog
{
public:
    frmWNewCatalog(QWidget *parent, frmCatalogWizard *wizard);

    QLineEdit *txtCatalogName;
    QPushButton *cmdCreate;
    QPushButton *cmdCancel;

    void cmdCreate_Click();

private:
    frmCatalogWizard *m_wizard;
};

} // namespace kv
