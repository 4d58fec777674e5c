#include "builder/settings/frmTermsOrderForm.h"

#include "builder/settings/CatalogOrderFormRecords.h"
#include "builder/settings/frmCatalogOrderForm.h"
#include "catalogue-db/RtfText.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 726;

} // namespace

frmTermsOrderForm::frmTermsOrderForm(db::Database &db, int catalogCode, QWidget *parent)
    : QDialog(parent), m_db(db), m_catalogCode(catalogCode)
{
    setObjectName(QStringLiteral("frmTermsOrderForm"));
    setWindowTitle(QStringLiteral("Terms & Conditions"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyDialogLook(this);

    // Pastes and drops arrive as plain text; the clipboard keeps what it held.
    txtTerms = new PlainPasteTextEdit;
    txtTerms->setObjectName(QStringLiteral("txtTerms"));
    txtTerms->setAcceptRichText(false);
    txtTerms->setTabChangesFocus(true);
    txtTerms->setMinimumSize(pixelsOfTwips(6600), pixelsOfTwips(3600));
    cmdImportFile = commandButton(QStringLiteral("&Import File"), "cmdImportFile");
    // Not the default button: Enter makes a new line in the terms.
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");

    auto *layout = dialogColumn(this);
    layout->addWidget(txtTerms, 1);
    layout->addLayout(buttonRow({cmdImportFile, cmdOK, cmdCancel, cmdHelp}));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    connect(cmdImportFile, &QPushButton::clicked, this, &frmTermsOrderForm::cmdImportFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmTermsOrderForm::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    Form_Load();
}

void frmTermsOrderForm::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    const auto read = settings::ExistingCatalogue(catalogue::ReadTerms(m_db, m_catalogCode));
    if (!read) {
        m_loadError = read.error();
        return;
    }
    txtTerms->setPlainText(read.value());
}

void frmTermsOrderForm::MakeReadOnlyView()
{
    m_readOnly = true;
    LockControl(txtTerms);
    cmdImportFile->hide();
    cmdOK->hide();
    cmdHelp->hide();
    cmdCancel->setText(QStringLiteral("OK"));
}

int frmTermsOrderForm::exec()
{
    if (m_loadError) {
        ReportOrderFormFailure(m_loadError);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmTermsOrderForm::cmdImportFile_Click()
{
    if (m_readOnly)
        return;
    // A file that cannot be read ends the import silently; the terms stay.
    // A rich-text file gives its plain text, like the item text's import.
    if (const std::optional<ImportedTextFile> imported = ImportTextFile())
        txtTerms->setPlainText(imported->text);
}

void frmTermsOrderForm::cmdOK_Click()
{
    if (m_readOnly)
        return;
    if (const auto stored = settings::StoreTerms(m_db, m_catalogCode, txtTerms->toPlainText()); !stored) {
        // Nothing was written; the dialog stays open.
        ReportOrderFormFailure(stored.error());
        return;
    }
    accept();
}

void frmTermsOrderForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace kv
