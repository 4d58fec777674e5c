#pragma once

// The new-category dialog, the category editor and the password dialog.

#include "builder/catalogue/NewNameDialog.h"
#include "builder/state/BuilderState.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class PictureBox;

class frmNewCategory : public NewNameDialog
{
public:
    // The name as typed.
    QString categoryName() const;
    // Creates its category in gCatalogCode.
    explicit frmNewCategory(BuilderState &state, QWidget *parent = nullptr);

    // Handed over by the category editor's OK in new mode; reset at every opening.
    QString LogoImage;
    QString CategoryDetails;
    bool Protected = false;
    QString Password; // clear text until the category is stored (then hashed)

    void cmdCreate_Click() override;
    void cmdSetDetails_Click() override;

private:
    BuilderState &m_state;

    // Its controls, by the names its design gives them.
    QLineEdit *txtCategoryName;
};

class frmEditCategory : public QDialog
{
public:
    // Edit mode works on gCategoryCode in gCatalogCode; new mode on the
    // new-category dialog's values.
    frmEditCategory(BuilderState &state, QWidget *parent, bool isNew, frmNewCategory *newCategory = nullptr);

    const bool isNew;
    // The password to store or hand back: the stored hash (edit mode) or the
    // remembered clear text (new mode) until the password dialog sets one.
    QString strPassword;
    bool passwordSet = false;

    void cmdOK_Click();
    void cmdPassword_Click();

private:
    void Form_Load();
    frmNewCategory *m_newCategory;
    int m_code = 0;
    int m_catalogCode = 0;
    QString m_storedPassword;

private:
    BuilderState &m_state;

    // Its controls, by the names its design gives them.
    QLineEdit *txtCategoryName;
    QLabel *lblCategoryName;
    QGroupBox *frameCategoryData;
    QPlainTextEdit *txtCategoryDetails;
    QLabel *lblCategoryDetails;
    QGroupBox *frameLogoImage;
    PictureBox *picLogoImage;
    QLineEdit *txtLogoImage;
    QPushButton *cmdLogoImage;
    QGroupBox *framePassword;
    QCheckBox *chkPassword;
    QPushButton *cmdPassword;
    QPushButton *cmdHTMLDesc;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
};

class frmPassword : public QDialog
{
public:
    // isImport: enter mode (one box, caption "Enter Password"); otherwise set
    // mode (password and confirmation).
    frmPassword(QWidget *parent, bool isImport);

    const bool isImport;
    // After OK: the entry trimmed. Empty after Cancel.
    QString password() const;

    void cmdOK_Click();

private:
    QLabel *lblPassword;
    QLineEdit *txtPassword;
    QLabel *lblConfirmPassword;
    QLineEdit *txtConfirmPassword;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};

} // namespace kv
