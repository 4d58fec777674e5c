/*
 * Runs a three-page category wizard: a list of the chosen catalogue's categories with New and
 * Delete, a page for name, details and logo, and a page for web data. The ListWizard base builds
 * the list page, the web page and the page engine. This file fills each page as the engine enters
 * it, reads the chosen category when the first page is left, and stores everything on Finish.
 * m_code links these steps: leaving the first page sets it, and Finish does nothing while it is
 * zero. New opens frmWNewCategory, which on success resets the wizard to its first page.
 */
#include "builder/catalogue/CategoryWizard.h"

#include "builder/catalogue/DialogParts.h"
#include "builder/records/CatalogueRecords.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "platform/widgets/WidgetHelpers.h"
#include "platform/widgets/WizardEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv {

using catalogue::NameCheck;

frmCategoryWizard::frmCategoryWizard(BuilderState &state, QWidget *parent) : ListWizard(state, parent)
{
    setObjectName(QStringLiteral("frmCategoryWizard"));
    setWindowTitle(QStringLiteral("Cateogry Wizard"));
    // The catalogue code is copied once here, so a change to gCatalogCode while the wizard is open
    // does not move it to another catalogue.
    m_catalogCode = m_state.selection.gCatalogCode;

    cmbSelectCategory = new QComboBox;
    cmbSelectCategory->setObjectName(QStringLiteral("cmbSelectCategory"));
    cmdNewCategory = button(QStringLiteral("&New Category"), "cmdNewCategory");
    cmdDeleteCategory = button(QStringLiteral("&Delete Category"), "cmdDeleteCategory");
    QWidget *page0 = makeListPage(QStringLiteral("Cateogry Wizard"),
                                  QStringLiteral("Use this Wizard to Create/Edit/Delete Categories."),
                                  QStringLiteral("Select Category to Edit"), cmbSelectCategory, cmdNewCategory,
                                  cmdDeleteCategory);

    QWidget *page1 = page("frameWizard1");
    txtCategoryName = lineEdit("txtCategoryName", 40);
    txtCategoryDetails = multiLineBox("txtCategoryDetails");
    cmdCatalogLogo = button(QStringLiteral("Category &Logo Image"), "cmdCatalogLogo");
    txtLogoImage = lineEdit("txtLogoImage", 0);
    LockTextBox(txtLogoImage);
    picLogoImage = pictureBox("picLogoImage");
    {
        auto *l = new QGridLayout(page1);
        l->addWidget(heading(QStringLiteral("Cateogry Details")), 0, 0, 1, 3);
        l->addWidget(BuddyLabel(QStringLiteral("&Category Name :"), txtCategoryName), 1, 0);
        l->addWidget(txtCategoryName, 1, 1, 1, 2);
        l->addWidget(BuddyLabel(QStringLiteral("Category &Details :"), txtCategoryDetails), 2, 0);
        l->addWidget(txtCategoryDetails, 2, 1, 1, 2);
        l->addWidget(cmdCatalogLogo, 3, 0);
        l->addWidget(txtLogoImage, 3, 1);
        l->addWidget(picLogoImage, 3, 2);
    }

    QWidget *page2 = makeWebPage("frameWizard2", QStringLiteral("Cateogry HTML Details"));

    // Every change to the path box, typed or set by code, reloads the picture, and the logo button
    // opens the image browser with the shared selection, image settings and remembered values.
    ConnectPicturePath(this, m_state.selection, m_state.images, m_state.remembered, txtLogoImage, picLogoImage,
                       cmdCatalogLogo);
    connect(cmdNewCategory, &QPushButton::clicked, this, &frmCategoryWizard::cmdNewCategory_Click);
    connect(cmdDeleteCategory, &QPushButton::clicked, this, &frmCategoryWizard::cmdDeleteCategory_Click);

    // The pages are handed over in display order; 4442 is passed on as the help topic for the Help
    // button and context help.
    startPages({page0, page1, page2}, QStringLiteral("&Continue With Item Wizard"), 4442);
}

// The engine calls this each time it shows page `p`; without an open database no page is filled.
void frmCategoryWizard::setUpPage(int p)
{
    auto &s = m_state;
    if (!s.catalogue.gDB)
        return;
    switch (p) {
    case 0:
        setWindowTitle(QStringLiteral("Category Wizard"));
        // The list is refilled from the database every time page 0 is shown, and the earlier
        // position is kept when it still exists.
        fillListFrom(catalogue::CategoryList(*s.catalogue.gDB, m_catalogCode), s.catalogue.rsCategory.get());
        break;
    case 1:
        setWindowTitle(QStringLiteral("Category Wizard - Category Details"));
        // The boxes are filled only while the name is empty, so edits survive Back and Next. The
        // combo text stands in for a name the record left blank.
        if (txtCategoryName->text().isEmpty()) {
            txtCategoryName->setText(cmbSelectCategory->currentText());
            if (txtLogoImage->text().isEmpty()) {
                // m_code here is the code leaveFirstPage took. A read error is reported, and a
                // missing record leaves the logo box empty.
                const auto record = catalogue::ReadCategoryWizardRecord(*s.catalogue.gDB, m_code);
                if (!record)
                    ShowError(record.error().description);
                else if (record.value())
                    txtLogoImage->setText(record.value()->logoImage);
            }
        }
        txtCategoryName->setFocus();
        break;
    case 2:
        setWindowTitle(QStringLiteral("Category Wizard - HTML Page Details"));
        txtHTMLPageTitle->setFocus();
        break;
    default:
        break;
    }
}

bool frmCategoryWizard::leaveFirstPage()
{
    auto &s = m_state;
    if (!takeSelection(QStringLiteral("Please Select Category"), s.catalogue.rsCategory.get()))
        return false;
    const auto read = catalogue::ReadCategoryWizardRecord(*s.catalogue.gDB, m_code);
    if (!read) {
        ShowError(read.error().description);
        return false;
    }
    // A category the query does not find leaves every box empty instead of stopping the wizard.
    const auto record = read.value().value_or(catalogue::CategoryWizardRecord{});
    txtCategoryName->setText(record.name);
    txtLogoImage->setText(record.logoImage);
    txtCategoryDetails->setPlainText(record.details);
    showWebData(record.htmlTitle, record.htmlDesc, record.htmlKeywords);
    return true;
}

void frmCategoryWizard::cmdFinish_Click()
{
    auto &s = m_state;
    // Without an open database or a chosen category, Finish stores nothing and the window stays
    // open.
    if (!s.catalogue.gDB || m_code == 0)
        return;
    const catalogue::CategoryWizardRecord record{txtCategoryName->text(),  txtCategoryDetails->toPlainText(),
                                                 txtLogoImage->text(),     txtHTMLPageTitle->text(),
                                                 txtHTMLPageDesc->toPlainText(), txtHTMLPageKeywords->text()};
    // The store returns a name check; a refused name or failed store keeps the wizard open, and a
    // duplicate message carries this wizard's own title.
    if (ReportRefusedName(NamedRecord::Category,
                          catalogue::StoreCategoryWizardRecord(*s.catalogue.gDB, m_catalogCode, m_code, record),
                          QStringLiteral("Category Wizard"), DuplicateTitle::Own))
        return;
    // The stored category becomes the current one and its recordset is positioned on it, so the
    // item wizard that may follow works on it.
    s.selection.gCategoryCode = m_code;
    catalogue::RequeryAndPosition(s.catalogue.rsCategory.get(), m_code);
    // A disabled continue box counts as unticked whatever its tick.
    m_continue = chkCont->isEnabled() && chkCont->isChecked();
    accept();
}

void frmCategoryWizard::cmdNewCategory_Click()
{
    // After the name dialog closes, whether created or cancelled, the list's last entry is
    // selected.
    frmWNewCategory dialog(this, this, m_catalogCode);
    dialog.exec();
    showLastEntry();
}

void frmCategoryWizard::cmdDeleteCategory_Click()
{
    const QString question = QStringLiteral("All Items In this Category Will be deleted\n\n"
                                            "Are You Sure You Want to Delete Category?");
    // confirmDelete asks first and returns false on No, a database error or a refused delete; only
    // a real delete goes on.
    if (!confirmDelete(question, QStringLiteral("Delete Category"), catalogue::DeleteCategory))
        return;
    auto &s = m_state;
    // Both recordsets are requeried to position 0 and the wizard is reset to page 0, because the
    // deleted category and its items are gone.
    catalogue::RequeryAndPosition(s.catalogue.rsCategory.get(), 0);
    catalogue::RequeryAndPosition(s.catalogue.rsItem.get(), 0);
    initializeFrames(0, true);
    RefreshExplorer(m_state.explorerLink, false, true);
}

// ---------------------------------------------------------------------------

frmWNewCategory::frmWNewCategory(QWidget *parent, frmCategoryWizard *wizard, int catalogCode)
    : WizardNameDialog(parent, wizard), m_catalogCode(catalogCode)
{
    setObjectName(QStringLiteral("frmWNewCategory"));
    setWindowTitle(QStringLiteral("New Category"));
    // The name box starts as "Untitled" and swallows a typed apostrophe.
    txtCategoryName = makeNameBox("txtCategoryName", QLatin1Char('\''));
    layOut(QStringLiteral("Category &Name"), txtCategoryName);
}

void frmWNewCategory::cmdCreate_Click()
{
    auto &open = openCatalogue();
    if (!open.gDB)
        return;
    const QString name = txtCategoryName->text();
    // The name is checked only against the categories of this dialog's catalogue.
    const auto check = catalogue::CheckCategoryName(*open.gDB, m_catalogCode, name);
    if (ReportRefusedName(NamedRecord::Category, check, QStringLiteral("New Category"), DuplicateTitle::Shared)) {
        // Focus goes back to the name box only for an empty or duplicate name, not when the check
        // itself failed.
        if (check)
            txtCategoryName->setFocus();
        return;
    }
    catalogue::NewCategory c;
    c.catalogCode = m_catalogCode;
    c.name = name;
    const auto code = catalogue::CreateCategory(*open.gDB, c);
    if (!code) {
        ShowError(code.error().description);
        return;
    }
    // Both recordsets are requeried and the explorer refreshed before created() resets the wizard
    // and closes this dialog.
    catalogue::RequeryAndPosition(open.rsCompany.get(), 0);
    catalogue::RequeryAndPosition(open.rsCategory.get(), 0);
    RefreshExplorer(explorerLink(), false, true);
    Tree1_Click(explorerLink());
    created();
}

} // namespace kv
