#pragma once

// The category wizard: pick, create or delete a category of one catalogue,
// then edit its name, details and logo, and its web page data.

#include "builder/catalogue/ListWizard.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class PictureBox;

class frmCategoryWizard : public ListWizard
{
public:
    // Works on the categories of gCatalogCode as it stands when the window opens.
    explicit frmCategoryWizard(BuilderState &state, QWidget *parent = nullptr);

    // Set by Finish when the continue box was ticked: the opener then shows
    // the item wizard for gCategoryCode.
    bool continueWithItemWizard() const { return m_continue; }

    void cmdFinish_Click() override;
    void cmdNewCategory_Click();
    void cmdDeleteCategory_Click();

private:
    void setUpPage(int page) override;
    bool leaveFirstPage() override;

    int m_catalogCode = 0;

    // Its controls, by the names its design gives them.
    QComboBox *cmbSelectCategory;
    QPushButton *cmdNewCategory;
    QPushButton *cmdDeleteCategory;
    QLineEdit *txtCategoryName;
    QPlainTextEdit *txtCategoryDetails;
    QPushButton *cmdCatalogLogo;
    QLineEdit *txtLogoImage;
    PictureBox *picLogoImage;
};

class frmWNewCategory : public WizardNameDialog
{
public:
    frmWNewCategory(QWidget *parent, frmCategoryWizard *wizard, int catalogCode);

    void cmdCreate_Click() override;

private:
    int m_catalogCode;

    // Its controls, by the names its design gives them.
    QLineEdit *txtCategoryName;
};

} // namespace kv
