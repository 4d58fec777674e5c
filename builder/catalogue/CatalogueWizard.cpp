/*
 * Builds a four-page wizard over the open catalogue database. Page 0 picks, creates or deletes a
 * catalogue, page 1 holds its name and two picture paths, page 2 its company texts and page 3 its
 * web page data. Leaving page 0 takes the selection and loads that catalogue's record into the
 * boxes, setUpPage refreshes each page as it is shown, and Finish stores every page in one call
 * before repositioning the shared catalogue recordset. frmWNewCatalog is the small name dialog the
 * list page opens: it tests the name, creates the catalogue and positions rsCatalog on it before
 * created() runs.
 */
#include "builder/catalogue/CatalogueWizard.h"

#include "builder/catalogue/DialogParts.h"
#include "builder/records/CatalogueRecords.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "platform/widgets/WidgetHelpers.h"
#include "platform/widgets/WizardEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv {

using catalogue::NameCheck;

frmCatalogWizard::frmCatalogWizard(BuilderState &state, QWidget *parent) : ListWizard(state, parent)
{
    setObjectName(QStringLiteral("frmCatalogWizard"));
    setWindowTitle(QStringLiteral("Catalogue Wizard"));

    // Page 0: the list
    cmbSelectCatalog = new QComboBox;
    cmbSelectCatalog->setObjectName(QStringLiteral("cmbSelectCatalog"));
    cmdNewCatalog = button(QStringLiteral("&New Catalogue"), "cmdNewCatalog");
    cmdDeleteCatalog = button(QStringLiteral("&Delete Catalogue"), "cmdDeleteCatalog");
    QWidget *page0 = makeListPage(QStringLiteral("Catalogue Wizard"),
                                  QStringLiteral("Use this Wizard to Create/Edit/Delete Cataloges."),
                                  QStringLiteral("Select Catalogue to Edit"), cmbSelectCatalog, cmdNewCatalog,
                                  cmdDeleteCatalog);

    // Page 1: catalogue details
    QWidget *page1 = page("frameWizard1");
    txtCatalogName = lineEdit("txtCatalogName", 40);
    cmdBannerImage = button(QStringLiteral("Catalogue &Banner Image"), "cmdBannerImage");
    txtBannerImage = lineEdit("txtBannerImage", 0);
    // Locked, so the path comes from the button that ConnectPicturePath wires to this box and its
    // picture below.
    LockTextBox(txtBannerImage);
    picBannerImage = pictureBox("picBannerImage");
    cmdCatalogLogo = button(QStringLiteral("Catalogue &Logo Image"), "cmdCatalogLogo");
    txtLogoImage = lineEdit("txtLogoImage", 0);
    LockTextBox(txtLogoImage);
    picLogoImage = pictureBox("picLogoImage");
    {
        auto *l = new QGridLayout(page1);
        l->addWidget(heading(QStringLiteral("Catalogue Details")), 0, 0, 1, 3);
        l->addWidget(BuddyLabel(QStringLiteral("&Catalogue Name :"), txtCatalogName), 1, 0);
        l->addWidget(txtCatalogName, 1, 1, 1, 2);
        l->addWidget(cmdBannerImage, 2, 0);
        l->addWidget(txtBannerImage, 2, 1);
        l->addWidget(picBannerImage, 2, 2);
        l->addWidget(cmdCatalogLogo, 3, 0);
        l->addWidget(txtLogoImage, 3, 1);
        l->addWidget(picLogoImage, 3, 2);
    }

    // Page 2: company details
    QWidget *page2 = page("frameWizard2");
    makeCompanyBoxes();
    {
        auto *l = new QFormLayout(page2);
        l->addRow(heading(QStringLiteral("Company Details")));
        addCompanyRows(l, QStringLiteral("&Company Name:"));
    }

    // Page 3: web page data
    QWidget *page3 = makeWebPage("frameWizard3", QStringLiteral("Catalogue HTML Details"));

    ConnectPicturePath(this, m_state.selection, m_state.images, m_state.remembered, txtBannerImage, picBannerImage,
                       cmdBannerImage);
    ConnectPicturePath(this, m_state.selection, m_state.images, m_state.remembered, txtLogoImage, picLogoImage,
                       cmdCatalogLogo);
    connect(cmdNewCatalog, &QPushButton::clicked, this, &frmCatalogWizard::cmdNewCatalog_Click);
    connect(cmdDeleteCatalog, &QPushButton::clicked, this, &frmCatalogWizard::cmdDeleteCatalog_Click);

    // The order of this list gives the page numbers that setUpPage switches on.
    startPages({page0, page1, page2, page3}, QStringLiteral("&Continue With Category Wizard"), 4441);
}

void frmCatalogWizard::setUpPage(int p)
{
    auto &s = m_state;
    // With no catalogue database open, no page is prepared.
    if (!s.catalogue.gDB)
        return;
    switch (p) {
    case 0:
        setWindowTitle(QStringLiteral("Catalogue Wizard"));
        // Code 0 only re-reads rsCatalog without moving it; the combo is then refilled from the
        // Code-ordered list.
        catalogue::RequeryAndPosition(s.catalogue.rsCatalog.get(), 0);
        fillListFrom(catalogue::CatalogueList(*s.catalogue.gDB), s.catalogue.rsCatalog.get());
        break;
    case 1: {
        setWindowTitle(QStringLiteral("Catalogue Wizard - Catalogue Details"));
        // Runs only while the name box is empty, so typing on this page and going back and forth
        // keeps the typed name; the picture boxes likewise fill only when empty.
        if (txtCatalogName->text().isEmpty()) {
            txtCatalogName->setText(cmbSelectCatalog->currentText());
            const auto read = catalogue::ReadCatalogueWizardRecord(*s.catalogue.gDB, m_code);
            if (!read)
                ShowError(read.error().description);
            // A failed read is shown and then treated like a missing row, so the boxes stay as
            // they are.
            const auto record = read ? read.value() : std::optional<catalogue::CatalogueWizardRecord>();
            if (record && txtBannerImage->text().isEmpty())
                txtBannerImage->setText(record->bannerImage);
            if (record && txtLogoImage->text().isEmpty())
                txtLogoImage->setText(record->logoImage);
        }
        break;
    }
    case 2: {
        setWindowTitle(QStringLiteral("Catalogue Wizard - Company Details"));
        catalogue::CompanyTexts t;
        // The company texts are read from the row each time this page is shown, so edits here that
        // were never stored are replaced by the stored values.
        const auto record = catalogue::ReadCatalogueWizardRecord(*s.catalogue.gDB, m_code);
        if (!record)
            ShowError(record.error().description);
        else if (record.value())
            t = record.value()->company;
        // When every one of the catalogue's six texts is empty, the first company default row is
        // shown instead; Finish then stores those texts into the catalogue. After a failed read
        // the defaults are not consulted and the boxes show empty texts.
        if (record && t.allEmpty()) {
            const auto defaults = catalogue::ReadCompanyDefaults(*s.catalogue.gDB);
            if (!defaults)
                ShowError(defaults.error().description);
            else if (defaults.value())
                t = *defaults.value();
        }
        showCompanyTexts(t);
        txtCompanyName->setFocus();
        break;
    }
    case 3:
        // The last page gets a caption of its own rather than keeping the company page's.
        setWindowTitle(QStringLiteral("Catalogue Wizard - HTML Page Details"));
        // The page-3 boxes were filled by showWebData when the first page was left.
        txtHTMLPageTitle->setFocus();
        break;
    default:
        break;
    }
}

bool frmCatalogWizard::leaveFirstPage()
{
    auto &s = m_state;
    // A false return keeps the wizard on the list page; the record below is read for the catalogue
    // now held in m_code.
    if (!takeSelection(QStringLiteral("Please Select Catalogue"), s.catalogue.rsCatalog.get()))
        return false;
    const auto read = catalogue::ReadCatalogueWizardRecord(*s.catalogue.gDB, m_code);
    if (!read) {
        ShowError(read.error().description);
        return false;
    }
    // A missing row becomes an empty record, so the boxes are cleared rather than keeping the
    // previous catalogue's values.
    const auto record = read.value().value_or(catalogue::CatalogueWizardRecord{});
    txtBannerImage->setText(record.bannerImage);
    txtLogoImage->setText(record.logoImage);
    txtCatalogName->setText(record.name);
    showWebData(record.htmlTitle, record.htmlDesc, record.htmlKeywords);
    return true;
}

void frmCatalogWizard::cmdFinish_Click()
{
    auto &s = m_state;
    // m_code 0 means no catalogue was taken from the list, so Finish does nothing.
    if (!s.catalogue.gDB || m_code == 0)
        return;
    // Texts go in as typed; the wizard record is stored untrimmed.
    const catalogue::CatalogueWizardRecord record{
        txtCatalogName->text(),
        txtBannerImage->text(),
        txtLogoImage->text(),
        companyTexts(),
        txtHTMLPageTitle->text(),
        txtHTMLPageDesc->toPlainText(),
        txtHTMLPageKeywords->text()};
    // A true return means a refusal or failure was already shown; Own puts the wizard's caption on
    // a duplicate message, where the new-name dialog below passes Shared.
    if (ReportRefusedName(NamedRecord::Catalogue,
                          catalogue::StoreCatalogueWizardRecord(*s.catalogue.gDB, m_code, record),
                          QStringLiteral("Catalogue Wizard"), DuplicateTitle::Own))
        return;
    // Set before accept so that an opener seeing continueWithCategoryWizard true starts the
    // category wizard for this catalogue.
    s.selection.gCatalogCode = m_code;
    catalogue::RequeryAndPosition(s.catalogue.rsCatalog.get(), m_code);
    m_continue = chkCont->isChecked();
    accept();
}

void frmCatalogWizard::cmdNewCatalog_Click()
{
    frmWNewCatalog dialog(this, this);
    dialog.exec();
    // Runs whether the dialog created a catalogue or was cancelled.
    showLastEntry();
    RefreshExplorer(m_state.explorerLink, true, false);
}

void frmCatalogWizard::cmdDeleteCatalog_Click()
{
    const QString question = QStringLiteral("All Categories & Items In this Catalogue Will be deleted\n\n"
                                            "Are You Sure You Want to Delete Catalogue?");
    // DeleteCatalogue is passed as the deleting step; a false return covers both a declined
    // question and a failed delete.
    if (!confirmDelete(question, QStringLiteral("Delete Catalogue"), catalogue::DeleteCatalogue))
        return;
    auto &s = m_state;
    // All three recordsets are re-read because the database deletes the catalogue's categories and
    // items with it.
    catalogue::RequeryAndPosition(s.catalogue.rsCatalog.get(), 0);
    catalogue::RequeryAndPosition(s.catalogue.rsCategory.get(), 0);
    catalogue::RequeryAndPosition(s.catalogue.rsItem.get(), 0);
    initializeFrames(0, true);
    RefreshExplorer(m_state.explorerLink, true, false);
}

// ---------------------------------------------------------------------------

frmWNewCatalog::frmWNewCatalog(QWidget *parent, frmCatalogWizard *wizard)
    : WizardNameDialog(parent, wizard)
{
    setObjectName(QStringLiteral("frmWNewCatalog"));
    setWindowTitle(QStringLiteral("New Catalogue"));
    txtCatalogName = makeNameBox("txtCatalogName", QLatin1Char('"'));
    SelectAllOnFocus(txtCatalogName);
    layOut(QStringLiteral("Catalogue &Name"), txtCatalogName);
}

void frmWNewCatalog::cmdCreate_Click()
{
    auto &open = openCatalogue();
    if (!open.gDB)
        return;
    const QString name = txtCatalogName->text();
    // No code is given to leave out, so every existing catalogue counts against the name.
    const auto check = catalogue::CheckCatalogueName(*open.gDB, name);
    if (ReportRefusedName(NamedRecord::Catalogue, check, QStringLiteral("New Catalogue"), DuplicateTitle::Shared)) {
        // Focus returns to the box only when the test itself ran; a database failure leaves the
        // focus where it is.
        if (check)
            txtCatalogName->setFocus();
        return;
    }
    catalogue::NewCatalogue c;
    c.name = name;
    // The wizard's dialog writes no picture paths, no copy permission and no order e-mail fields;
    // the name is stored as typed.
    c.fromWizard = true;
    const auto code = catalogue::CreateCatalogue(*open.gDB, c);
    if (!code) {
        ShowError(code.error().description);
        return;
    }
    // rsCatalog is moved onto the new row before created() runs.
    catalogue::RequeryAndPosition(open.rsCatalog.get(), code.value());
    created();
}

} // namespace kv
