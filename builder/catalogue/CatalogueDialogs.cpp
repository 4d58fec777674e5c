/*
 * Dialogs for creating a catalogue, editing its details and editing company details. frmNewCatalog
 * collects a name; its Details button opens frmEditCatalog in new mode, which writes the banner,
 * logo and copy choices back into frmNewCatalog's own fields rather than the database, and Create
 * then stores everything in one catalogue row. In edit mode frmEditCatalog reads the details of
 * the current catalogue and stores them on OK. frmCompanyDetails stores either the company
 * defaults or one catalogue's company texts. After each write the dialogs requery and reposition
 * the shared recordsets in OpenCatalogue, because other dialogs edit the row those recordsets
 * stand on.
 */
#include "builder/catalogue/CatalogueDialogs.h"

#include "builder/catalogue/CategoryDialogs.h"
#include "builder/catalogue/DialogParts.h"
#include "builder/items/ItemWindows.h"
#include "builder/records/CatalogueRecords.h"
#include "builder/settings/SettingsWindows.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

using catalogue::NameCheck;

// ---------------------------------------------------------------------------

frmNewCatalog::frmNewCatalog(BuilderState &state, QWidget *parent) : NewNameDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmNewCatalog"));
    setWindowTitle(QStringLiteral("New Catalogue"));
    SetHelpContext(this, 42);

    txtCatalogName = makeNameBox("txtCatalogName", QLatin1Char('"'));
    cmdCreate = makeCreateButton();
    cmdCancel = makeCancelButton();
    cmdSetDetails = button(QStringLiteral("&Details"), "cmdSetDetails");
    cmdHelp = button(QStringLiteral("&Help"), "cmdHelp");
    chkContinue = checkBox(QStringLiteral("&Continue to Create Category"), "chkContinue");
    // The box is checked from the start, but Create acts on it only while it is visible, so it has
    // no effect unless mnuNewCatalog showed it.
    chkContinue->setChecked(true);
    layOut(QStringLiteral("Catalog &Name"), txtCatalogName);
}

void frmNewCatalog::cmdSetDetails_Click()
{
    // Passing this dialog as the new catalogue makes the editor show and keep the pending banner,
    // logo and copy values here; nothing reaches the database until Create.
    frmEditCatalog editor(m_state, this, true, this);
    editor.exec();
}

void frmNewCatalog::cmdCreate_Click()
{
    auto &s = m_state;
    if (!s.catalogue.gDB)
        return;
    const QString name = txtCatalogName->text();
    // When the name check is refused, ReportRefusedName shows the refusal and returns true; focus
    // goes back to the name and no row is created.
    if (ReportRefusedName(NamedRecord::Catalogue, catalogue::CheckCatalogueName(*s.catalogue.gDB, name),
                          QStringLiteral("New Catalogue"), DuplicateTitle::Shared)) {
        txtCatalogName->setFocus();
        return;
    }
    catalogue::NewCatalogue c;
    c.name = name;
    c.bannerImage = strBannerImage;
    c.logoImage = strLogoImage;
    c.allowCopy = bAllowCopy;
    const auto created = catalogue::CreateCatalogue(*s.catalogue.gDB, c);
    if (!created) {
        ShowError(created.error().description);
        return;
    }
    const int code = created.value();
    m_created = code;
    // The recordset is requeried and placed on the new row, so dialogs that read its current row
    // see the new catalogue.
    catalogue::RequeryAndPosition(s.catalogue.rsCatalog.get(), code);
    // The code is set before the explorer refresh, so the category dialog below has the new
    // catalogue even when no explorer is linked.
    s.selection.gCatalogCode = code;
    RefreshExplorer(m_state.explorerLink, false, false);
    Tree1_Click(m_state.explorerLink);
    // A hidden box counts as unchecked: with showContinue false, the default check never opens
    // frmNewCategory.
    if (!chkContinue->isHidden() && chkContinue->isChecked()) {
        // The explorer made the new catalogue the current one; without an
        // explorer it is set above.
        frmNewCategory next(m_state, this);
        next.exec();
    }
    // The dialog closes once the category dialog has closed, whatever the user did there.
    accept();
}

// ---------------------------------------------------------------------------

QString frmNewCatalog::catalogName() const
{
    return txtCatalogName->text();
}

frmEditCatalog::frmEditCatalog(BuilderState &state, QWidget *parent, bool newMode, frmNewCatalog *newCatalog)
    : QDialog(parent), isNew(newMode), m_newCatalog(newCatalog), m_state(state)
{
    setObjectName(QStringLiteral("frmEditCatalog"));
    txtCatalogName = lineEdit("txtCatalogName", 40);
    lblCatalogName = BuddyLabel(QStringLiteral("Catalogue &Name"), txtCatalogName, QStringLiteral("lblCatalogName"));
    picBannerImage = pictureBox("picBannerImage");
    txtBannerImage = lineEdit("txtBannerImage", 0);
    cmdBannerImage = button(QStringLiteral("&Banner Image"), "cmdBannerImage");
    picLogoImage = pictureBox("picLogoImage");
    txtLogoImage = lineEdit("txtLogoImage", 0);
    cmdLogoImage = button(QStringLiteral("&Logo Image"), "cmdLogoImage");
    chkAllowCopy = checkBox(QStringLiteral("&Allow Copy Image && Text in Viewer"), "chkAllowCopy");
    cmdCompany = button(QStringLiteral("Co&mpany Details"), "cmdCompany");
    cmdOrderForm = button(QStringLiteral("Order &Form Details"), "cmdOrderForm");
    cmdHTMLDesc = button(QStringLiteral("HTML &Description"), "cmdHTMLDesc");
    cmdOK = button(QStringLiteral("&OK"), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel");
    Command1 = button(QStringLiteral("&Help"), "Command1");
    // The path boxes change only through their buttons.
    LockTextBox(txtBannerImage);
    LockTextBox(txtLogoImage);

    auto *bannerFrame = new QGroupBox(QStringLiteral("Banner Image Options"));
    LayOutPicturePath(bannerFrame, picBannerImage, txtBannerImage, cmdBannerImage);
    auto *logoFrame = new QGroupBox(QStringLiteral("Catalogue Logo"));
    LayOutPicturePath(logoFrame, picLogoImage, txtLogoImage, cmdLogoImage);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(lblCatalogName);
    nameRow->addWidget(txtCatalogName);
    auto *frames = new QHBoxLayout;
    frames->addWidget(bannerFrame);
    frames->addWidget(logoFrame);
    auto *subButtons = new QHBoxLayout;
    for (QPushButton *b : {cmdCompany, cmdOrderForm, cmdHTMLDesc})
        subButtons->addWidget(b);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {cmdOK, cmdCancel, Command1})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(frames);
    layout->addWidget(chkAllowCopy);
    layout->addLayout(subButtons);
    layout->addLayout(buttons);
    new BorderShape(this, 2);

    EnableWhileNamed(cmdOK, txtCatalogName);
    ConnectPicturePath(this, m_state.selection, m_state.images, m_state.remembered, txtBannerImage, picBannerImage,
                       cmdBannerImage);
    ConnectPicturePath(this, m_state.selection, m_state.images, m_state.remembered, txtLogoImage, picLogoImage,
                       cmdLogoImage);
    // In new mode this button is hidden and m_code is never set, so the lambda runs only in edit
    // mode, with m_code already read in Form_Load.
    connect(cmdCompany, &QPushButton::clicked, this, [this] {
        frmCompanyDetails company(m_state.catalogue, m_state.selection, m_state.remembered, this, false);
        company.exec();
        // The company dialog re-reads the shared recordset; keep it on this catalogue.
        catalogue::RequeryAndPosition(m_state.catalogue.rsCatalog.get(), m_code);
    });
    connect(cmdOrderForm, &QPushButton::clicked, this,
            [this] { ShowCatalogOrderForm(m_state.catalogue, m_state.selection, m_state.remembered, this); });
    connect(cmdHTMLDesc, &QPushButton::clicked, this,
            [this] { EditCatalogSearchData(m_state.catalogue, m_state.selection, this); });
    connect(cmdOK, &QPushButton::clicked, this, &frmEditCatalog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command1, &QPushButton::clicked, this, [] { ShowHelpTopic(44); });

    // The mode is applied last, once every widget and connection exists.
    Form_Load();
}

void frmEditCatalog::Form_Load()
{
    SetHelpContext(this, 44);
    if (isNew) {
        setWindowTitle(QStringLiteral("New Catalogue"));
        if (m_newCatalog) {
            // The name is copied from frmNewCatalog and then locked, so it can be changed only in
            // the New Catalogue dialog.
            txtCatalogName->setText(m_newCatalog->catalogName());
            txtBannerImage->setText(m_newCatalog->strBannerImage);
            txtLogoImage->setText(m_newCatalog->strLogoImage);
            chkAllowCopy->setChecked(m_newCatalog->bAllowCopy);
        }
        LockTextBox(txtCatalogName);
        // These buttons edit the stored catalogue row, which does not exist yet in new mode.
        cmdOrderForm->hide();
        cmdHTMLDesc->hide();
        cmdCompany->hide();
    } else {
        setWindowTitle(QStringLiteral("Edit Catalogue"));
        UnlockTextBox(txtCatalogName);
        auto &s = m_state;
        // The code is fixed at load time; later changes to gCatalogCode do not retarget this
        // dialog.
        m_code = s.selection.gCatalogCode;
        if (s.catalogue.gDB) {
            const auto read = catalogue::ReadCatalogueDetails(*s.catalogue.gDB, m_code);
            // A failed read shows its error but the dialog still opens, with empty boxes; a read
            // that finds no row leaves the boxes empty without any message.
            if (!read)
                ShowError(read.error().description);
            else if (const auto &d = read.value()) {
                txtCatalogName->setText(d->name);
                txtBannerImage->setText(d->bannerImage);
                txtLogoImage->setText(d->logoImage);
                chkAllowCopy->setChecked(d->allowCopy);
            }
            // The order-form and web page dialogs edit the row rsCatalog stands on.
            catalogue::RequeryAndPosition(s.catalogue.rsCatalog.get(), m_code);
        }
    }
    // New mode locks the name box and both path boxes: the focus goes to the
    // first control the user can use.
    FocusFirstUsable(this);
}

void frmEditCatalog::cmdOK_Click()
{
    // New mode writes nothing to the database. With a frmNewCatalog the choices go back to its
    // pending fields; without one, OK just closes the dialog.
    if (isNew) {
        if (m_newCatalog) {
            m_newCatalog->strBannerImage = txtBannerImage->text();
            m_newCatalog->strLogoImage = txtLogoImage->text();
            m_newCatalog->bAllowCopy = chkAllowCopy->isChecked();
        }
        accept();
        return;
    }
    auto &s = m_state;
    if (!s.catalogue.gDB)
        return;
    const catalogue::CatalogueDetails d{txtCatalogName->text(), txtBannerImage->text(), txtLogoImage->text(),
                                        chkAllowCopy->isChecked()};
    // The store also checks the name. A refused name keeps the dialog open with focus on the name
    // box, and nothing is requeried.
    if (ReportRefusedName(NamedRecord::Catalogue, catalogue::StoreCatalogueDetails(*s.catalogue.gDB, m_code, d),
                          QStringLiteral("Edit Catalogue"), DuplicateTitle::Own)) {
        txtCatalogName->setFocus();
        return;
    }
    catalogue::RequeryAndPosition(s.catalogue.rsCatalog.get(), m_code);
    RefreshExplorer(m_state.explorerLink, true, false);
    accept();
}

// ---------------------------------------------------------------------------

frmCompanyDetails::frmCompanyDetails(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered,
                                     QWidget *parent, bool defaults)
    : CompanyDetailsView(*catalogue.gDB, selection.gCatalogCode, defaults, orderform::ViewAccess::Editable, parent),
      m_catalogue(catalogue)
{
    // The base class is built on *catalogue.gDB, so a database must be open before this dialog is
    // built, as mnuCompanyDefault checks.
    remembered.gCompanyLastIsDefault = defaults;
    // isDefault is the base's copy of the defaults flag; only catalogue mode needs a code and a
    // positioned catalogue row.
    if (!isDefault) {
        m_code = selection.gCatalogCode;
        catalogue::RequeryAndPosition(m_catalogue.rsCatalog.get(), m_code);
    }
    connect(cmdOk, &QPushButton::clicked, this, &frmCompanyDetails::cmdOk_Click);
}

void frmCompanyDetails::cmdOk_Click()
{
    if (!m_catalogue.gDB)
        return;
    const catalogue::CompanyTexts texts = companyTexts();
    // In defaults mode the texts go to the company defaults; otherwise they go to the company
    // fields of catalogue m_code.
    const Result<void> stored = isDefault ? catalogue::StoreCompanyDefaults(*m_catalogue.gDB, texts)
                                          : catalogue::StoreCatalogueCompany(*m_catalogue.gDB, m_code, texts);
    if (!stored) {
        ShowError(stored.error().description);
        return;
    }
    // Only the recordset whose data was written is re-read, so the other one keeps its position.
    if (isDefault)
        catalogue::RequeryAndPosition(m_catalogue.rsCompany.get(), 0);
    else
        catalogue::RequeryAndPosition(m_catalogue.rsCatalog.get(), m_code);
    accept();
}

} // namespace kv
