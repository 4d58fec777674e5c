#include "builder/settings/frmEmailOrderForm.h"

#include "builder/settings/CatalogOrderFormRecords.h"
#include "builder/settings/frmCatalogOrderForm.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 723;

} // namespace

frmEmailOrderForm::frmEmailOrderForm(db::Database &db, int catalogCode, QWidget *parent)
    : QDialog(parent), m_db(db), m_catalogCode(catalogCode)
{
    setObjectName(QStringLiteral("frmEmailOrderForm"));
    setWindowTitle(QStringLiteral("Email Order Details"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyDialogLook(this);

    txtEmailAddress = textBox("txtEmailAddress", settings::kEmailAddressLength);
    lblEmailAddress = label(QStringLiteral("Email &Address"), "lblEmailAddress", txtEmailAddress);
    txtEmailSubject = textBox("txtEmailSubject", settings::kEmailSubjectLength);
    lblEmailSubject = label(QStringLiteral("Email &Subject"), "lblEmailSubject", txtEmailSubject);
    txtEmailText = new QPlainTextEdit;
    txtEmailText->setObjectName(QStringLiteral("txtEmailText"));
    txtEmailText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtEmailText->setTabChangesFocus(true);
    lblEmailText = label(QStringLiteral("Email &Message"), "lblEmailText", txtEmailText);
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");

    auto *layout = dialogColumn(this);
    for (QWidget *w : {static_cast<QWidget *>(lblEmailAddress), static_cast<QWidget *>(txtEmailAddress),
                       static_cast<QWidget *>(lblEmailSubject), static_cast<QWidget *>(txtEmailSubject),
                       static_cast<QWidget *>(lblEmailText)})
        layout->addWidget(w);
    layout->addWidget(txtEmailText, 1);
    layout->addLayout(buttonRow({cmdOK, cmdCancel, cmdHelp}));
    setMinimumSize(pixelsOfTwips(6000), pixelsOfTwips(4800));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    // While the message has the focus Enter starts a new line there, not OK.
    txtEmailText->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmEmailOrderForm::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    Form_Load();
}

void frmEmailOrderForm::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    const auto read = settings::ExistingCatalogue(catalogue::ReadOrderEmail(m_db, m_catalogCode));
    if (!read) {
        m_loadError = read.error();
        return;
    }
    txtEmailAddress->setText(read->address);
    txtEmailSubject->setText(read->subject);
    txtEmailText->setPlainText(read->message);
}

void frmEmailOrderForm::MakeReadOnlyView()
{
    m_readOnly = true;
    LockTextBox(txtEmailAddress);
    LockTextBox(txtEmailSubject);
    LockTextBox(txtEmailText);
    cmdOK->hide();
    cmdOK->setDefault(false);
    cmdHelp->hide();
    cmdCancel->setText(QStringLiteral("OK"));
}

int frmEmailOrderForm::exec()
{
    if (m_loadError) {
        ReportOrderFormFailure(m_loadError);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmEmailOrderForm::cmdOK_Click()
{
    if (m_readOnly)
        return;
    const catalogue::OrderEmail typed{txtEmailAddress->text(), txtEmailSubject->text(), txtEmailText->toPlainText()};
    const auto stored = settings::StoreOrderEmail(m_db, m_catalogCode, typed);
    if (!stored) {
        // Nothing was written; the dialog stays open.
        ReportOrderFormFailure(stored.error());
        return;
    }
    if (stored.value() != catalogue::AddressCheck::Ok) {
        ui::current().message(catalogue::addressCheckText(stored.value()), ui::Icon::Exclamation);
        txtEmailAddress->setFocus();
        txtEmailAddress->selectAll();
        return;
    }
    accept();
}

bool frmEmailOrderForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtEmailText && !m_readOnly) {
        if (event->type() == QEvent::FocusIn)
            cmdOK->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            cmdOK->setDefault(true);
    }
    return QDialog::eventFilter(watched, event);
}

void frmEmailOrderForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace kv
