#include "builder/settings/frmTermsOrderForm.h"

#include "builder/settings/CatalogOrderFormRecords.h"
#include "catalogue-db/RtfText.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainPasteTextEdit.h"

#include <QPushButton>

namespace kv {

frmTermsOrderForm::frmTermsOrderForm(db::Database &db, int catalogCode, QWidget *parent)
    : TermsOrderFormView(db, catalogCode, orderform::ViewAccess::Editable, parent)
{
    cmdImportFile = commandButton(QStringLiteral("&Import File"), "cmdImportFile");
    addEditorButton(cmdImportFile);
    connect(cmdImportFile, &QPushButton::clicked, this, &frmTermsOrderForm::cmdImportFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmTermsOrderForm::cmdOK_Click);
}

void frmTermsOrderForm::cmdImportFile_Click()
{
    // A file that cannot be read ends the import silently; the terms stay.
    // A rich-text file gives its plain text, like the item text's import.
    if (const std::optional<ImportedTextFile> imported = ImportTextFile())
        txtTerms->setPlainText(imported->text);
}

void frmTermsOrderForm::cmdOK_Click()
{
    if (const auto stored = settings::StoreTerms(database(), catalogCode(), txtTerms->toPlainText()); !stored) {
        // Nothing was written; the dialog stays open.
        orderform::ReportOrderFormFailure(stored.error());
        return;
    }
    accept();
}

} // namespace kv
