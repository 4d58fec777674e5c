/*
 * Makes the order e-mail view of one catalogue editable and adds the OK step: the address, subject
 * and body are stored together with StoreOrderEmail, and the dialog closes only when the returned
 * address check is Ok.
 */
#include "builder/settings/frmEmailOrderForm.h"

#include "builder/settings/CatalogOrderFormRecords.h"
#include "platform/ui/UserInterface.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv {

frmEmailOrderForm::frmEmailOrderForm(db::Database &db, int catalogCode, QWidget *parent)
    : EmailOrderFormView(db, catalogCode, orderform::ViewAccess::Editable, parent)
{
    connect(cmdOK, &QPushButton::clicked, this, &frmEmailOrderForm::cmdOK_Click);
}

void frmEmailOrderForm::cmdOK_Click()
{
    const catalogue::OrderEmail typed{txtEmailAddress->text(), txtEmailSubject->text(), txtEmailText->toPlainText()};
    const auto stored = settings::StoreOrderEmail(database(), catalogCode(), typed);
    if (!stored) {
        // Nothing was written; the dialog stays open.
        orderform::ReportOrderFormFailure(stored.error());
        return;
    }
    // For any other check result its message is shown and the address is selected, so typing
    // replaces it, and the dialog stays open.
    if (stored.value() != catalogue::AddressCheck::Ok) {
        ui::current().message(catalogue::addressCheckText(stored.value()), ui::Icon::Exclamation);
        txtEmailAddress->setFocus();
        txtEmailAddress->selectAll();
        return;
    }
    accept();
}

} // namespace kv
