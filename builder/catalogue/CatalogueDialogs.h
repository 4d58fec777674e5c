#pragma once

// The new-catalogue dialog, the catalogue editor and the company details.

#include "builder/catalogue/NewNameDialog.h"
#include "builder/state/BuilderState.h"
#include "windows/orderform/CompanyDetailsView.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class PictureBox;

class frmNewCatalog : public NewNameDialog
{
public:
    // The name as typed.
    QString catalogName() const;
    explicit frmNewCatalog(BuilderState &state, QWidget *parent = nullptr);

    // Handed over by the catalogue editor's OK in new mode. All three start
    // afresh at every opening.
    QString strBannerImage = QStringLiteral(" ");
    QString strLogoImage = QStringLiteral(" ");
    bool bAllowCopy = false;

    void cmdCreate_Click() override;
    void cmdSetDetails_Click() override;

private:
    BuilderState &m_state;

    // Its controls, by the names its design gives them.
    QLineEdit *txtCatalogName;
};

class frmEditCatalog : public QDialog
{
public:
    // Edit mode works on gCatalogCode; new mode on the new-catalogue dialog's values.
    frmEditCatalog(BuilderState &state, QWidget *parent, bool isNew, frmNewCatalog *newCatalog = nullptr);

    const bool isNew;

    void cmdOK_Click();

private:
    void Form_Load();
    frmNewCatalog *m_newCatalog;
    int m_code = 0;

private:
    BuilderState &m_state;

    // Its controls, by the names its design gives them.
    QLineEdit *txtCatalogName;
    QLabel *lblCatalogName;
    PictureBox *picBannerImage;
    QLineEdit *txtBannerImage;
    QPushButton *cmdBannerImage;
    PictureBox *picLogoImage;
    QLineEdit *txtLogoImage;
    QPushButton *cmdLogoImage;
    QCheckBox *chkAllowCopy;
    QPushButton *cmdCompany;
    QPushButton *cmdOrderForm;
    QPushButton *cmdHTMLDesc;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *Command1;
};

// The company details of windows/orderform opened editable, stored by OK.
class frmCompanyDetails : public orderform::CompanyDetailsView
{
public:
    // isDefault: the company defaults; otherwise the company fields of the
    // selection's gCatalogCode. The builder's database is open (gDB).
    frmCompanyDetails(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered, QWidget *parent,
                      bool isDefault);

    // isDefault, the company boxes and the buttons are CompanyDetailsView's.
    // The mode of the last opening is kept in Remembered::gCompanyLastIsDefault.
    void cmdOk_Click();

private:
    int m_code = 0;

    OpenCatalogue &m_catalogue;
};

} // namespace kv
