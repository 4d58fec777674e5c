#pragma once

// The ownership texts dialog: the two company lines the viewer shows, the
// names the catalogue's setup uses and the owner's logo, all in the first
// row of CompanyDefault. It reads the row afresh when it opens and writes it
// only on OK; the names that reach the setup lists and the screen saver's
// settings must be plain names, or OK says why and the dialog stays open.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

struct BuilderState;
class BorderShape;
class PictureBox;

class frmPrivateLabelText : public QDialog
{
    Q_OBJECT

public:
    explicit frmPrivateLabelText(BuilderState &state, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdLogoImage_Click();
    void cmdOK_Click();

    BuilderState &m_state;

    // The controls; tests find them by their object names (txtPGName, cmdLogoImage, cmdOK...).
    QLineEdit *txtCatalogTitle1 = nullptr;
    QLineEdit *txtCatalogTitle2 = nullptr;
    QLineEdit *txtSetupCompany = nullptr;
    QLineEdit *txtPGName = nullptr;
    QLineEdit *txtPGItemName = nullptr;
    QLineEdit *txtInstallFolder = nullptr;
    QLineEdit *txtLogoImage = nullptr;
    PictureBox *imgLogoImage = nullptr;
    QPushButton *cmdLogoImage = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    BorderShape *Shape1 = nullptr;
};

// Settings > the ownership text entry: shows the dialog modally.
void ShowPrivateLabelText(BuilderState &s, QWidget *parent);

} // namespace kv
