/*
 * Builds the six company boxes, lays them out as labelled form rows, and fills them from a
 * catalogue's or the defaults' CompanyTexts; companyTexts() reads them back in the same field
 * order. The window constructor creates the boxes before the rows that place them, then loads the
 * texts. A failed read is reported as a critical message. In read-only mode it locks every box and
 * turns Cancel into the one closing button.
 */
#include "windows/orderform/CompanyDetailsView.h"

#include "platform/db/Database.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace kv::orderform {

// ---- The six boxes ----------------------------------------------------------

void CompanyBoxes::makeCompanyBoxes()
{
    // This must run before addCompanyRows, showCompanyTexts or companyTexts, since all of them use
    // these pointers, which start null.
    txtCompanyName = lineEdit("txtCompanyName", 40);
    txtAddress = multiLineBox("txtAddress");
    txtTelephone = lineEdit("txtTelephone", 20);
    txtFax = lineEdit("txtFax", 20);
    txtEmail = lineEdit("txtEmail", 40);
    txtInternetAddress = lineEdit("txtInternetAddress", 40);
}

void CompanyBoxes::addCompanyRows(QFormLayout *form, const QString &nameLabel)
{
    // The caller's label captions the first row, so each host can name the company its own way;
    // the other five captions are fixed.
    form->addRow(BuddyLabel(nameLabel, txtCompanyName), txtCompanyName);
    form->addRow(BuddyLabel(QStringLiteral("&Address:"), txtAddress), txtAddress);
    form->addRow(BuddyLabel(QStringLiteral("&Telephone:"), txtTelephone), txtTelephone);
    form->addRow(BuddyLabel(QStringLiteral("&Fax:"), txtFax), txtFax);
    form->addRow(BuddyLabel(QStringLiteral("&E-Mail Address:"), txtEmail), txtEmail);
    form->addRow(BuddyLabel(QStringLiteral("&Internet Address:"), txtInternetAddress), txtInternetAddress);
}

void CompanyBoxes::showCompanyTexts(const catalogue::CompanyTexts &texts)
{
    txtCompanyName->setText(texts.name);
    txtAddress->setPlainText(texts.address);
    txtTelephone->setText(texts.telephone);
    txtFax->setText(texts.fax);
    txtEmail->setText(texts.email);
    txtInternetAddress->setText(texts.internet);
}

catalogue::CompanyTexts CompanyBoxes::companyTexts() const
{
    // The brace order must follow CompanyTexts' fields: name, address, telephone, fax, email and
    // internet, as showCompanyTexts reads them.
    return {txtCompanyName->text(), txtAddress->toPlainText(), txtTelephone->text(),
            txtFax->text(),         txtEmail->text(),          txtInternetAddress->text()};
}

// ---- The window -------------------------------------------------------------

CompanyDetailsView::CompanyDetailsView(db::Database &db, int catalogCode, bool defaults, QWidget *parent)
    : CompanyDetailsView(db, catalogCode, defaults, ViewAccess::ReadOnly, parent)
{
}

CompanyDetailsView::CompanyDetailsView(db::Database &db, int catalogCode, bool defaults, ViewAccess access,
                                       QWidget *parent)
    : QDialog(parent), isDefault(defaults)
{
    setObjectName(QStringLiteral("frmCompanyDetails"));
    makeCompanyBoxes();
    cmdOk = commandButton(QStringLiteral("&OK"), "cmdOk");
    cmdOk->setDefault(true);
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");

    auto *form = new QFormLayout;
    addCompanyRows(form, QStringLiteral("Company &Name:"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({cmdOk, cmdCancel, cmdHelp}));
    new BorderShape(this, 2);

    // The same topic serves the window's context help and the Help button.
    const int topic = isDefault ? 361 : 441;
    SetHelpContext(this, topic);
    connect(cmdHelp, &QPushButton::clicked, this, [topic] { ShowHelpTopic(topic); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // This starts as an empty optional. A read that finds no row leaves it empty, so the boxes
    // stay blank without an error.
    Result<std::optional<catalogue::CompanyTexts>> texts = std::optional<catalogue::CompanyTexts>();
    if (isDefault) {
        setWindowTitle(QStringLiteral("Edit Company Defaults"));
        texts = catalogue::ReadCompanyDefaults(db);
    } else {
        setWindowTitle(QStringLiteral("Edit Company Details"));
        texts = catalogue::ReadCatalogueCompany(db, catalogCode, true);
    }
    // After a failed read the error is shown and the boxes stay empty, but the window still opens.
    if (!texts)
        ui::current().message(QStringLiteral("Error:") + texts.error().description, ui::Icon::Critical);
    else if (texts.value())
        showCompanyTexts(*texts.value());

    if (access == ViewAccess::ReadOnly) {
        for (QWidget *box : std::initializer_list<QWidget *>{txtCompanyName, txtAddress, txtTelephone, txtFax,
                                                             txtEmail, txtInternetAddress})
            LockTextBox(box);
        cmdOk->hide();
        // Cancel is still connected to reject, so this OK closes the window without writing.
        cmdCancel->setText(QStringLiteral("OK"));
        cmdCancel->setDefault(true);
        // Every box is locked: the focus goes to the button that closes the view.
        FocusFirstUsable(this);
    }
}

} // namespace kv::orderform
