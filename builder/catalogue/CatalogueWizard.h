#pragma once

// The catalogue wizard: pick, create or delete a catalogue, then edit its
// name and pictures, company details and web page data page by page.

#include "builder/catalogue/ListWizard.h"
#include "windows/orderform/CompanyDetailsView.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kv {

class PictureBox;

class frmCatalogWizard : public ListWizard, public orderform::CompanyBoxes
{
public:
    explicit frmCatalogWizard(BuilderState &state, QWidget *parent = nullptr);

    // Set by Finish when the continue box was ticked: the opener then shows
    // the category wizard for gCatalogCode.
    bool continueWithCategoryWizard() const { return m_continue; }

    // Page 0
    // Page 1
    // Page 2, the company boxes, is CompanyBoxes'.
    // Page 3, the web page data, is ListWizard's.

    void cmdFinish_Click() override;
    void cmdNewCatalog_Click();
    void cmdDeleteCatalog_Click();

private:
    void setUpPage(int page) override;
    bool leaveFirstPage() override;

    // Its controls, by the names its design gives them.
    QComboBox *cmbSelectCatalog;
    QPushButton *cmdNewCatalog;
    QPushButton *cmdDeleteCatalog;
    QLineEdit *txtCatalogName;
    QPushButton *cmdBannerImage;
    QLineEdit *txtBannerImage;
    PictureBox *picBannerImage;
    QPushButton *cmdCatalogLogo;
    QLineEdit *txtLogoImage;
    PictureBox *picLogoImage;
};

class frmWNewCatalog : public WizardNameDialog
{
public:
    frmWNewCatalog(QWidget *parent, frmCatalogWizard *wizard);

    void cmdCreate_Click() override;

private:
    QLineEdit *txtCatalogName;
};

} // namespace kv
