/*
 * Builds, lays out, fills and reads back the six company boxes that a window mixes in.
 * makeCompanyBoxes must run before the other three methods, because they use the pointers it sets,
 * and those start null.
 */
#include "builder/catalogue/CompanyBoxes.h"

#include "builder/catalogue/DialogParts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kv {

void CompanyBoxes::makeCompanyBoxes()
{
    txtCompanyName = lineEdit("txtCompanyName", 40);
    txtAddress = textBox("txtAddress", 0);
    txtTelephone = lineEdit("txtTelephone", 20);
    txtFax = lineEdit("txtFax", 20);
    txtEmail = lineEdit("txtEmail", 40);
    txtInternetAddress = lineEdit("txtInternetAddress", 40);
}

void CompanyBoxes::addCompanyRows(QFormLayout *form, const QString &nameLabel)
{
    form->addRow(BuddyLabel(nameLabel, txtCompanyName), txtCompanyName);
    form->addRow(BuddyLabel(QStringLiteral("&Address:"), txtAddress), txtAddress);
    form->addRow(BuddyLabel(QStringLiteral("&Telephone:"), txtTelephone), txtTelephone);
    form->addRow(BuddyLabel(QStringLiteral("&Fax:"), txtFax), txtFax);
    form->addRow(BuddyLabel(QStringLiteral("&E-Mail Address:"), txtEmail), txtEmail);
    form->addRow(BuddyLabel(QStringLiteral("&Internet Address:"), txtInternetAddress), txtInternetAddress);
}

// Each box gets its CompanyTexts field, and the address goes into the box of several lines.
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
    // The values follow the field order of CompanyTexts (name, address, telephone, fax, e-mail,
    // internet), as showCompanyTexts reads them.
    return {txtCompanyName->text(), txtAddress->toPlainText(), txtTelephone->text(),
            txtFax->text(),         txtEmail->text(),          txtInternetAddress->text()};
}

} // namespace kv
