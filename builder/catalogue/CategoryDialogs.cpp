/*
 * frmNewCategory asks for a name and creates the category in the selected catalogue, with details,
 * logo and password that frmEditCategory may gather first in new mode; in that mode the editor
 * writes its values back into the new-category dialog's fields instead of the database. In edit
 * mode frmEditCategory loads the category in gCategoryCode, and OK stores name, details, logo and
 * password through StoreCategoryDetails, then repositions rsCategory and refreshes the explorer.
 * frmPassword takes a password twice and accepts only when both entries match, or once in import
 * mode; password() returns the trimmed text only after acceptance.
 */
#include "builder/catalogue/CategoryDialogs.h"

#include "builder/catalogue/DialogParts.h"
#include "builder/items/ItemWindows.h"
#include "builder/records/CatalogueRecords.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/CategoryPassword.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

using catalogue::NameCheck;
using ui::Icon;

namespace {

// The window that keeps the item editor: the main window this dialog was
// opened over, through the dialogs between (the new catalogue dialog).
QWidget *mainWindowOf(QWidget *dialog)
{
    // Climbs to the end of the parent chain; a dialog opened without a parent is returned itself.
    QWidget *w = dialog;
    while (w->parentWidget())
        w = w->parentWidget();
    return w;
}

} // namespace

// ---------------------------------------------------------------------------

frmNewCategory::frmNewCategory(BuilderState &state, QWidget *parent) : NewNameDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmNewCategory"));
    setWindowTitle(QStringLiteral("Insert New Category in Catalogue"));
    SetHelpContext(this, 42);

    txtCategoryName = makeNameBox("txtCategoryName", QLatin1Char('\''));
    chkContinue = checkBox(QStringLiteral("&Continue to Add Items"), "chkContinue");
    // Ticked at the start, so Create goes on to item insertion unless the user unticks it.
    chkContinue->setChecked(true);
    cmdSetDetails = button(QStringLiteral("&Set Details"), "cmdSetDetails");
    cmdCreate = makeCreateButton();
    cmdCancel = makeCancelButton();
    cmdHelp = button(QStringLiteral("&Help"), "cmdHelp");
    layOut(QStringLiteral("Category &Name"), txtCategoryName);
}

void frmNewCategory::cmdSetDetails_Click()
{
    // New mode with this dialog as target: the editor's OK fills CategoryDetails, LogoImage,
    // Protected and Password here, and nothing reaches the database until Create.
    frmEditCategory editor(m_state, this, true, this);
    editor.exec();
}

void frmNewCategory::cmdCreate_Click()
{
    auto &s = m_state;
    if (!s.catalogue.gDB)
        return;
    const QString name = txtCategoryName->text();
    // The duplicate test runs within the catalogue in gCatalogCode; on every refusal, failure
    // included, the focus goes back to the name box.
    if (ReportRefusedName(NamedRecord::Category,
                          catalogue::CheckCategoryName(*s.catalogue.gDB, s.selection.gCatalogCode, name),
                          QStringLiteral("New Category"), DuplicateTitle::Shared)) {
        txtCategoryName->setFocus();
        return;
    }
    catalogue::NewCategory c;
    c.catalogCode = s.selection.gCatalogCode;
    c.name = name;
    // These hold empty or false values unless Set Details was accepted; the password is clear
    // text, which CreateCategory stores hashed and only for a protected category.
    c.details = CategoryDetails;
    c.logoImage = LogoImage;
    c.isProtected = Protected;
    c.password = Password;
    const auto created = catalogue::CreateCategory(*s.catalogue.gDB, c);
    if (!created) {
        ShowError(created.error().description);
        return;
    }
    const int code = created.value();
    m_created = code;
    // rsCompany is re-read because CreateCategory adds the factory company default row when that
    // table is empty.
    catalogue::RequeryAndPosition(s.catalogue.rsCompany.get(), 0);
    catalogue::RequeryAndPosition(s.catalogue.rsCategory.get(), code);
    // The selection moves to the new category before the explorer refresh and the item insertion
    // that follow.
    s.selection.gCategoryCode = code;
    RefreshExplorer(m_state.explorerLink, false, true);
    Tree1_Click(m_state.explorerLink);
    if (chkContinue->isChecked())
        InsertItem(m_state, mainWindowOf(this));
    accept();
}

// ---------------------------------------------------------------------------

QString frmNewCategory::categoryName() const
{
    // The name exactly as typed; the editor in new mode shows it locked.
    return txtCategoryName->text();
}

// newCategory may be null; it is only read in new mode.
frmEditCategory::frmEditCategory(BuilderState &state, QWidget *parent, bool newMode, frmNewCategory *newCategory)
    : QDialog(parent), isNew(newMode), m_newCategory(newCategory), m_state(state)
{
    setObjectName(QStringLiteral("frmEditCategory"));
    txtCategoryName = lineEdit("txtCategoryName", 40);
    lblCategoryName = BuddyLabel(QStringLiteral("Category &Name"), txtCategoryName, QStringLiteral("lblCategoryName"));
    frameCategoryData = new QGroupBox(QStringLiteral("Category Details"));
    frameCategoryData->setObjectName(QStringLiteral("frameCategoryData"));
    txtCategoryDetails = multiLineBox("txtCategoryDetails");
    txtCategoryDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblCategoryDetails = BuddyLabel(QStringLiteral("Category &Details"), txtCategoryDetails,
                                    QStringLiteral("lblCategoryDetails"));
    frameLogoImage = new QGroupBox(QStringLiteral("Logo Details"));
    frameLogoImage->setObjectName(QStringLiteral("frameLogoImage"));
    picLogoImage = pictureBox("picLogoImage");
    txtLogoImage = lineEdit("txtLogoImage", 0);
    LockTextBox(txtLogoImage);
    cmdLogoImage = button(QStringLiteral("Load Logo &Image"), "cmdLogoImage");
    framePassword = new QGroupBox(QStringLiteral("Password Protection Option"));
    framePassword->setObjectName(QStringLiteral("framePassword"));
    chkPassword = checkBox(QStringLiteral("&Protected with Password"), "chkPassword");
    cmdPassword = button(QStringLiteral("&Set Password"), "cmdPassword");
    cmdHTMLDesc = button(QStringLiteral("&HTML Description"), "cmdHTMLDesc");
    cmdOK = button(QStringLiteral("&OK"), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = button(QStringLiteral("&Help"), "cmdHelp");

    auto *dataLayout = new QVBoxLayout(frameCategoryData);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(lblCategoryName);
    nameRow->addWidget(txtCategoryName);
    dataLayout->addLayout(nameRow);
    dataLayout->addWidget(lblCategoryDetails);
    dataLayout->addWidget(txtCategoryDetails);
    LayOutPicturePath(frameLogoImage, picLogoImage, txtLogoImage, cmdLogoImage);
    auto *passwordLayout = new QHBoxLayout(framePassword);
    passwordLayout->addWidget(chkPassword);
    passwordLayout->addWidget(cmdPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdHTMLDesc);
    buttons->addStretch();
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frameCategoryData);
    layout->addWidget(frameLogoImage);
    layout->addWidget(framePassword);
    layout->addLayout(buttons);
    new BorderShape(this, 2);

    EnableWhileNamed(cmdOK, txtCategoryName);
    ConnectPicturePath(this, m_state.selection, m_state.images, m_state.remembered, txtLogoImage, picLogoImage,
                       cmdLogoImage);
    // Only changes of the box reach the button; Form_Load sets its first state.
    connect(chkPassword, &QCheckBox::toggled, cmdPassword, &QPushButton::setEnabled);
    connect(cmdPassword, &QPushButton::clicked, this, &frmEditCategory::cmdPassword_Click);
    connect(cmdHTMLDesc, &QPushButton::clicked, this,
            [this] { EditCategorySearchData(m_state.catalogue, m_state.selection, this); });
    connect(cmdOK, &QPushButton::clicked, this, &frmEditCategory::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(45); });

    Form_Load();
}

void frmEditCategory::Form_Load()
{
    SetHelpContext(this, 45);
    // New mode shows the values an earlier Set Details stored in the new-category dialog, so
    // reopening it keeps earlier choices; the name is locked because it is typed in that dialog.
    if (isNew) {
        setWindowTitle(QStringLiteral("New Category"));
        cmdHTMLDesc->hide();
        if (m_newCategory) {
            txtCategoryName->setText(m_newCategory->categoryName());
            txtCategoryDetails->setPlainText(m_newCategory->CategoryDetails);
            txtLogoImage->setText(m_newCategory->LogoImage);
            chkPassword->setChecked(m_newCategory->Protected);
            strPassword = m_newCategory->Password;
        }
        LockTextBox(txtCategoryName);
    } else {
        setWindowTitle(QStringLiteral("Edit Category"));
        UnlockTextBox(txtCategoryName);
        auto &s = m_state;
        // The codes are taken once at load, so OK stores into this category even if the selection
        // changes meanwhile.
        m_code = s.selection.gCategoryCode;
        m_catalogCode = s.selection.gCatalogCode;
        if (s.catalogue.gDB) {
            const auto read = catalogue::ReadCategoryDetails(*s.catalogue.gDB, m_code);
            if (!read)
                ShowError(read.error().description);
            else if (const auto &d = read.value()) {
                txtCategoryName->setText(d->name);
                txtCategoryDetails->setPlainText(d->details);
                txtLogoImage->setText(d->logoImage);
                chkPassword->setChecked(d->isProtected);
                // Both hold the stored hash; strPassword keeps it until the password dialog
                // replaces it, and passwordSet staying false tells OK to keep the stored value.
                m_storedPassword = d->storedPassword;
                strPassword = d->storedPassword;
            }
            // The web page dialog edits the row rsCategory stands on.
            catalogue::RequeryAndPosition(s.catalogue.rsCategory.get(), m_code);
        }
    }
    cmdPassword->setEnabled(chkPassword->isChecked());
    // New mode locks the name box; the focus goes where the user can type.
    FocusFirstUsable(this);
}

void frmEditCategory::cmdPassword_Click()
{
    // false selects the two-box form with confirmation; a cancelled dialog leaves strPassword and
    // passwordSet unchanged.
    frmPassword dialog(this, false);
    if (dialog.exec() == QDialog::Accepted) {
        strPassword = dialog.password();
        passwordSet = true;
    }
}

void frmEditCategory::cmdOK_Click()
{
    auto &ui = ui::current();
    // In new mode the stored value is empty and strPassword always counts as the new password,
    // possibly empty; in edit mode a new password exists only after the password dialog was
    // accepted. Example: editing a protected category without touching the password gives the
    // stored hash and no new password, so the hash is kept.
    const catalogue::PasswordChoice choice{
        chkPassword->isChecked(), isNew ? QString() : m_storedPassword,
        (isNew || passwordSet) ? std::optional<QString>(strPassword) : std::nullopt};
    if (isNew) {
        // A protected category without a password is refused here, before anything is written
        // back.
        if (catalogue::CheckPasswordChoice(choice) != catalogue::PasswordCheck::Ok) {
            ui.message(catalogue::emptyProtectedPasswordText(), Icon::Information, QStringLiteral("New Category"));
            cmdPassword->setFocus();
            return;
        }
        if (m_newCategory) {
            // Details and logo go back trimmed; the password goes back as the password dialog
            // returned it.
            m_newCategory->CategoryDetails = txtCategoryDetails->toPlainText().trimmed();
            m_newCategory->LogoImage = txtLogoImage->text().trimmed();
            m_newCategory->Protected = chkPassword->isChecked();
            m_newCategory->Password = strPassword;
        }
        accept();
        return;
    }
    auto &s = m_state;
    if (!s.catalogue.gDB)
        return;
    // Blank names are refused here under the editor's caption before any store is tried.
    if (txtCategoryName->text().trimmed().isEmpty()) {
        ui.message(catalogue::emptyCategoryNameText(), Icon::Information, QStringLiteral("Edit Category"));
        return;
    }
    const catalogue::CategoryEdit edit{txtCategoryName->text(), txtCategoryDetails->toPlainText(),
                                       txtLogoImage->text(), choice};
    const auto stored = catalogue::StoreCategoryDetails(*s.catalogue.gDB, m_catalogCode, m_code, edit);
    // The password refusal is reported first; the name test below only runs when the password was
    // accepted.
    if (stored && stored->password != catalogue::PasswordCheck::Ok) {
        ui.message(catalogue::emptyProtectedPasswordText(), Icon::Information, QStringLiteral("Edit Category"));
        cmdPassword->setFocus();
        return;
    }
    if (ReportRefusedName(NamedRecord::Category,
                          stored ? Result<NameCheck>(stored->name) : Result<NameCheck>(stored.error()),
                          QStringLiteral("Edit Category"), DuplicateTitle::Shared)) {
        txtCategoryName->setFocus();
        return;
    }
    catalogue::RequeryAndPosition(s.catalogue.rsCategory.get(), m_code);
    RefreshExplorer(m_state.explorerLink, true, false);
    accept();
}

// ---------------------------------------------------------------------------

frmPassword::frmPassword(QWidget *parent, bool importMode) : QDialog(parent), isImport(importMode)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Select Category Password"));
    txtPassword = lineEdit("txtPassword", 10);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtConfirmPassword = lineEdit("txtConfirmPassword", 10);
    txtConfirmPassword->setEchoMode(QLineEdit::Password);
    lblPassword = BuddyLabel(QStringLiteral("&Password"), txtPassword, QStringLiteral("lblPassword"));
    lblConfirmPassword = BuddyLabel(QStringLiteral("&Confirm Password"), txtConfirmPassword,
                                    QStringLiteral("lblConfirmPassword"));
    cmdOK = button(QStringLiteral("&OK"), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel");

    auto *form = new QFormLayout;
    form->addRow(lblPassword, txtPassword);
    form->addRow(lblConfirmPassword, txtConfirmPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    if (isImport) {
        setWindowTitle(QStringLiteral("Enter Password"));
        lblConfirmPassword->hide();
        txtConfirmPassword->hide();
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmPassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmPassword::password() const
{
    // Empty unless the dialog was accepted; surrounding spaces are dropped from the stored
    // password.
    return result() == QDialog::Accepted ? txtPassword->text().trimmed() : QString();
}

void frmPassword::cmdOK_Click()
{
    // Import mode has no confirm box, so it accepts without the match test; a mismatch shows the
    // message and leaves the dialog open.
    if (isImport || catalogue::PasswordsMatch(txtPassword->text(), txtConfirmPassword->text())) {
        accept();
        return;
    }
    ui::current().message(catalogue::passwordMismatchText(), Icon::Question, catalogue::passwordMismatchTitle());
}

} // namespace kv
