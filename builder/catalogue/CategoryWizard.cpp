#include "CategoryWizard.h"

#include "BuilderState.h"
#include "CatalogueRecords.h"
#include "DialogParts.h"
#include "ExplorerLink.h"
#include "WizardEngine.h"
#include "ui/UserInterface.h"
#include "widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

using catalogue::NameCheck;
using ui::Icon;

frmCategoryWizard::frmCategoryWizard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCategoryWizard"));
    setWindowTitle(QStringLiteral("Cateogry Wizard"));
    m_catalogCode = builderState().gCatalogCode;

    QWidget *page0 = page("frameWizard0");
    lblWelcome = heading(QStringLiteral("Cateogry Wizard"), "lblWelcome");
    lblWelcomeText = new QLabel(QStringLiteral("Use this Wizard to Create/Edit/Delete Categories."));
    lblWelcomeText->setObjectName(QStringLiteral("lblWelcomeText"));
    cmbSelectCategory = new QComboBox;
    cmbSelectCategory->setObjectName(QStringLiteral("cmbSelectCategory"));
    lblSelectCatalog = BuddyLabel(QStringLiteral("Select Category to Edit"), cmbSelectCategory,
                                  QStringLiteral("lblSelectCatalog"));
    cmdNewCategory = button(QStringLiteral("&New Category"), "cmdNewCategory");
    cmdDeleteCategory = button(QStringLiteral("&Delete Category"), "cmdDeleteCategory");
    {
        auto *l = new QVBoxLayout(page0);
        l->addWidget(lblWelcome);
        l->addWidget(lblWelcomeText);
        l->addWidget(lblSelectCatalog);
        l->addWidget(cmbSelectCategory);
        auto *row = new QHBoxLayout;
        row->addWidget(cmdNewCategory);
        row->addWidget(cmdDeleteCategory);
        row->addStretch();
        l->addLayout(row);
        l->addStretch();
    }

    QWidget *page1 = page("frameWizard1");
    txtCategoryName = lineEdit("txtCategoryName", 40);
    txtCategoryDetails = textBox("txtCategoryDetails", 0);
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

    QWidget *page2 = page("frameWizard2");
    txtHTMLPageTitle = lineEdit("txtHTMLPageTitle", 40);
    txtHTMLPageDesc = textBox("txtHTMLPageDesc", 255);
    txtHTMLPageKeywords = lineEdit("txtHTMLPageKeywords", 255);
    {
        auto *l = new QFormLayout(page2);
        l->addRow(heading(QStringLiteral("Cateogry HTML Details")));
        l->addRow(BuddyLabel(QStringLiteral("HTML &Page Title :"), txtHTMLPageTitle), txtHTMLPageTitle);
        l->addRow(BuddyLabel(QStringLiteral("HTML Page &Description :"), txtHTMLPageDesc), txtHTMLPageDesc);
        l->addRow(BuddyLabel(QStringLiteral("HTML Page &Keywords :"), txtHTMLPageKeywords), txtHTMLPageKeywords);
    }

    cmdBack = button(QStringLiteral("< &Back"), "cmdBack");
    cmdNext = button(QStringLiteral("&Next >"), "cmdNext");
    cmdFinish = button(QStringLiteral("&Finish"), "cmdFinish");
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = button(QStringLiteral("&Help"), "cmdHelp");
    chkCont = checkBox(QStringLiteral("&Continue With Item Wizard"), "chkCont");
    // The item wizard comes with the item tools; until then the box stays off.
    const bool canContinue = bool(laterWindows().itemWizard);
    chkCont->setChecked(canContinue);
    chkCont->setEnabled(canContinue);

    auto *pages = new QGridLayout;
    for (QWidget *p : {page0, page1, page2})
        pages->addWidget(p, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkCont);
    buttons->addStretch();
    for (QPushButton *b : {cmdBack, cmdNext, cmdFinish, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pages);
    layout->addLayout(buttons);
    new BorderShape(this, 2);

    connect(txtLogoImage, &QLineEdit::textChanged, picLogoImage, &PictureBox::loadFile);
    connect(cmdCatalogLogo, &QPushButton::clicked, this, [this] { BrowseForPicture(this, txtLogoImage); });
    cmdCatalogLogo->setEnabled(bool(laterWindows().imageBrowser));
    connect(cmdFinish, &QPushButton::clicked, this, &frmCategoryWizard::cmdFinish_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(4442); });
    connect(cmdNewCategory, &QPushButton::clicked, this, &frmCategoryWizard::cmdNewCategory_Click);
    connect(cmdDeleteCategory, &QPushButton::clicked, this, &frmCategoryWizard::cmdDeleteCategory_Click);

    SetHelpContext(this, 4442);
    m_engine = new WizardEngine(this, {page0, page1, page2}, cmdBack, cmdNext, cmdFinish, chkCont);
    m_engine->pageSetUp = [this](int p) { setUpPage(p); };
    m_engine->leaveFirstPage = [this] { return leaveFirstPage(); };
    m_engine->start();
}

void frmCategoryWizard::initializeFrames(int Index, bool isIncrement)
{
    m_engine->initializeFrames(Index, isIncrement);
}

int frmCategoryWizard::selectedCode() const
{
    return cmbSelectCategory->currentIndex() < 0 ? 0 : cmbSelectCategory->currentData().toInt();
}

void frmCategoryWizard::setUpPage(int p)
{
    auto &s = builderState();
    if (!s.gDB)
        return;
    switch (p) {
    case 0: {
        const int remembered = cmbSelectCategory->count() > 0 ? qMax(0, cmbSelectCategory->currentIndex()) : 0;
        setWindowTitle(QStringLiteral("Category Wizard"));
        cmbSelectCategory->clear();
        const auto entries = catalogue::CategoryList(*s.gDB, m_catalogCode);
        if (entries.isEmpty())
            return;
        for (const auto &e : entries)
            cmbSelectCategory->addItem(e.text, e.code);
        cmbSelectCategory->setCurrentIndex(0);
        if (remembered < cmbSelectCategory->count()) {
            cmbSelectCategory->setCurrentIndex(remembered);
            catalogue::RequeryAndPosition(s.rsCategory.get(), selectedCode());
        }
        break;
    }
    case 1:
        setWindowTitle(QStringLiteral("Category Wizard - Category Details"));
        if (txtCategoryName->text().isEmpty()) {
            txtCategoryName->setText(cmbSelectCategory->currentText());
            if (txtLogoImage->text().isEmpty()) {
                if (const auto record = catalogue::ReadCategoryWizardRecord(*s.gDB, m_code))
                    txtLogoImage->setText(record->logoImage);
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
    auto &s = builderState();
    if (cmbSelectCategory->currentText().isEmpty() || !s.gDB) {
        ui::current().message(QStringLiteral("Please Select Category"), Icon::Critical);
        cmbSelectCategory->setFocus();
        return false;
    }
    m_code = selectedCode();
    catalogue::RequeryAndPosition(s.rsCategory.get(), m_code);
    const auto record = catalogue::ReadCategoryWizardRecord(*s.gDB, m_code).value_or(catalogue::CategoryWizardRecord{});
    txtCategoryName->setText(record.name);
    txtLogoImage->setText(record.logoImage);
    txtCategoryDetails->setPlainText(record.details);
    txtHTMLPageTitle->setText(record.htmlTitle);
    txtHTMLPageDesc->setPlainText(record.htmlDesc);
    txtHTMLPageKeywords->setText(record.htmlKeywords);
    return true;
}

void frmCategoryWizard::cmdFinish_Click()
{
    auto &s = builderState();
    if (!s.gDB || m_code == 0)
        return;
    const catalogue::CategoryWizardRecord record{txtCategoryName->text(),  txtCategoryDetails->toPlainText(),
                                                 txtLogoImage->text(),     txtHTMLPageTitle->text(),
                                                 txtHTMLPageDesc->toPlainText(), txtHTMLPageKeywords->text()};
    QString error;
    const NameCheck check = catalogue::StoreCategoryWizardRecord(*s.gDB, m_catalogCode, m_code, record, &error);
    if (check != NameCheck::Ok) {
        ReportRefusedName(NamedRecord::Category, check, QStringLiteral("Category Wizard"), error);
        return;
    }
    s.gCategoryCode = m_code;
    catalogue::RequeryAndPosition(s.rsCategory.get(), m_code);
    m_continue = chkCont->isEnabled() && chkCont->isChecked();
    accept();
}

void frmCategoryWizard::cmdNewCategory_Click()
{
    frmWNewCategory dialog(this, this, m_catalogCode);
    dialog.exec();
    if (cmbSelectCategory->count() > 0)
        cmbSelectCategory->setCurrentIndex(cmbSelectCategory->count() - 1);
}

void frmCategoryWizard::cmdDeleteCategory_Click()
{
    auto &s = builderState();
    if (cmbSelectCategory->currentText().isEmpty() || !s.gDB)
        return;
    const QString question = QStringLiteral("All Items In this Category Will be deleted\n\n"
                                            "Are You Sure You Want to Delete Category?");
    if (ui::current().ask(question, ui::Buttons::YesNo, Icon::Question, QStringLiteral("Delete Category"))
        != ui::Answer::Yes)
        return;
    if (!catalogue::DeleteCategory(*s.gDB, selectedCode())) {
        ui::current().message(QStringLiteral("Can't Delete"), Icon::Critical, QStringLiteral("Delete Error"));
        return;
    }
    catalogue::RequeryAndPosition(s.rsCategory.get(), 0);
    catalogue::RequeryAndPosition(s.rsItem.get(), 0);
    initializeFrames(0, true);
    RefreshExplorer(false, true);
}

void frmCategoryWizard::done(int result)
{
    RefreshExplorer(true, false);
    QDialog::done(result);
}

// ---------------------------------------------------------------------------

frmWNewCategory::frmWNewCategory(QWidget *parent, frmCategoryWizard *wizard, int catalogCode)
    : QDialog(parent), m_wizard(wizard), m_catalogCode(catalogCode)
{
    setObjectName(QStringLiteral("frmWNewCategory"));
    setWindowTitle(QStringLiteral("New Category"));
    txtCategoryName = lineEdit("txtCategoryName", 40);
    txtCategoryName->setText(QStringLiteral("Untitled"));
    txtCategoryName->setToolTip(QStringLiteral("Catalog Name"));
    DropTypedCharacter(txtCategoryName, QLatin1Char('\''));
    cmdCreate = button(QStringLiteral("Create"), "cmdCreate");
    cmdCreate->setToolTip(QStringLiteral("Create Catalog"));
    cmdCreate->setDefault(true);
    cmdCancel = button(QStringLiteral("Cancel"), "cmdCancel");

    auto *row = new QHBoxLayout;
    row->addWidget(BuddyLabel(QStringLiteral("Category &Name"), txtCategoryName));
    row->addWidget(txtCategoryName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    new BorderShape(this, 2);

    connect(cmdCreate, &QPushButton::clicked, this, &frmWNewCategory::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtCategoryName->setFocus();
}

void frmWNewCategory::cmdCreate_Click()
{
    auto &s = builderState();
    if (!s.gDB)
        return;
    const QString name = txtCategoryName->text();
    const NameCheck check = catalogue::CheckCategoryName(*s.gDB, m_catalogCode, name);
    if (check != NameCheck::Ok) {
        ReportRefusedName(NamedRecord::Category, check, QStringLiteral("New Category"),
                          s.gDB->lastError().description);
        if (check != NameCheck::Failed)
            txtCategoryName->setFocus();
        return;
    }
    catalogue::NewCategory c;
    c.catalogCode = m_catalogCode;
    c.name = name;
    QString error;
    const int code = catalogue::CreateCategory(*s.gDB, c, &error);
    if (code == 0) {
        ui::current().message(QStringLiteral("Error:") + error, Icon::Critical);
        return;
    }
    catalogue::RequeryAndPosition(s.rsCompany.get(), 0);
    catalogue::RequeryAndPosition(s.rsCategory.get(), 0);
    RefreshExplorer(false, true);
    Tree1_Click();
    if (m_wizard)
        m_wizard->initializeFrames(0, true);
    accept();
}

} // namespace kv
