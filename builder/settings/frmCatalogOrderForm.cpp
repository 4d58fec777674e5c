/*
 * Shows and stores the four figures of one catalogue's order form, and opens the order-form
 * settings that hang off it. The constructor builds and wires the controls, then loads at once. A
 * failed read is kept in m_loadError, and exec reports it instead of showing the dialog. OK checks
 * the four box texts, turns them into figures and stores them in one call, closing only when the
 * store succeeds. The other buttons open modal dialogs that write on their own, so their changes
 * stay even when this dialog is cancelled.
 */
#include "builder/settings/frmCatalogOrderForm.h"

#include "builder/settings/CatalogOrderFormRecords.h"
#include "builder/settings/OrderListWindows.h"
#include "builder/settings/frmEmailOrderForm.h"
#include "builder/settings/frmTermsOrderForm.h"
#include "builder/state/BuilderState.h"
#include "platform/db/Database.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/WidgetHelpers.h"
#include "windows/orderform/OrderSettingsViews.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// One topic serves both the dialog's help context and its Help button.
constexpr int kHelpTopic = 7;

// Every figure box gets the same length limit. Its key filter depends on its kind, so rate boxes
// and the amount box can take different keys.
QLineEdit *figureBox(const char *name, settings::FigureBox kind)
{
    auto *box = new QLineEdit;
    box->setObjectName(QLatin1StringView(name));
    box->setMaxLength(settings::kFigureLength);
    MakeNumberBox(box, settings::FigureKeys(kind));
    return box;
}

} // namespace

// m_db is bound from *catalogue.gDB, so gDB must be non-null before construction;
// ShowCatalogOrderForm returns earlier when it is null.
frmCatalogOrderForm::frmCatalogOrderForm(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered,
                                         int catalogCode, QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_selection(selection), m_remembered(remembered), m_db(*catalogue.gDB),
      m_catalogCode(catalogCode)
{
    setObjectName(QStringLiteral("frmCatalogOrderForm"));
    setWindowTitle(QStringLiteral("Catalogue Order Form Details"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyDialogLook(this);

    txtTitle = new QLineEdit;
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setMaxLength(settings::kOrderFormTitleLength);
    lblTitle = label(QStringLiteral("Catalogue Order Form Title"), "lblTitle", txtTitle);
    txtOtherRate = figureBox("txtOtherRate", settings::FigureBox::Rate);
    lblOtherRate = label(QStringLiteral("\"Other\"  Rate:"), "lblOtherRate", txtOtherRate);
    lblOtherPercent = label(QStringLiteral("%"), "lblOtherPercent");
    txtTaxesRate = figureBox("txtTaxesRate", settings::FigureBox::Rate);
    lblTaxesRate = label(QStringLiteral("\"Taxes\"  Rate:"), "lblTaxesRate", txtTaxesRate);
    lblTaxesPercent = label(QStringLiteral("%"), "lblTaxesPercent");
    txtShipCostBaseAmount = figureBox("txtShipCostBaseAmount", settings::FigureBox::Amount);
    lblShipCostBaseAmount =
        label(QStringLiteral("Shipping Cost Base &Amount:"), "lblShipCostBaseAmount", txtShipCostBaseAmount);

    cmdEditOrderFormLabelling = commandButton(QStringLiteral("Edit Order Form &Labelling"), "cmdEditOrderFormLabelling");
    cmdWebOrderExtraLabelling = commandButton(QStringLiteral("&Web Order Extra Labelling"), "cmdWebOrderExtraLabelling");
    cmdEmailOption = commandButton(QStringLiteral("&E-Mail Option"), "cmdEmailOption");
    cmdPaymentMethodChoices = commandButton(QStringLiteral("&Payment Method Choices"), "cmdPaymentMethodChoices");
    cmdShipViaChoices = commandButton(QStringLiteral("&Ship Via Choices"), "cmdShipViaChoices");
    cmdTermsText = commandButton(QStringLiteral("Terms Text"), "cmdTermsText");
    cmdTestOrderForm = commandButton(QStringLiteral("&Test Order Form"), "cmdTestOrderForm");
    // No default button: Enter in a box does not close the dialog.
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");

    fraCalculable = new QGroupBox(QStringLiteral("Calculable Fields"));
    fraCalculable->setObjectName(QStringLiteral("fraCalculable"));
    auto *fields = new QGridLayout(fraCalculable);
    fields->addWidget(lblTitle, 0, 0);
    fields->addWidget(txtTitle, 0, 1, 1, 2);
    fields->addWidget(lblOtherRate, 1, 0);
    fields->addWidget(txtOtherRate, 1, 1);
    fields->addWidget(lblOtherPercent, 1, 2);
    fields->addWidget(lblTaxesRate, 2, 0);
    fields->addWidget(txtTaxesRate, 2, 1);
    fields->addWidget(lblTaxesPercent, 2, 2);
    fields->addWidget(lblShipCostBaseAmount, 3, 0);
    fields->addWidget(txtShipCostBaseAmount, 3, 1);

    fraOtherOptions = new QGroupBox(QStringLiteral("Other Options"));
    fraOtherOptions->setObjectName(QStringLiteral("fraOtherOptions"));
    auto *options = new QGridLayout(fraOtherOptions);
    int place = 0;
    // The buttons fill two columns in this order. The seventh, Test Order Form (place 6), sits
    // alone at row 3, column 0.
    for (QPushButton *b : {cmdEditOrderFormLabelling, cmdWebOrderExtraLabelling, cmdEmailOption,
                           cmdPaymentMethodChoices, cmdShipViaChoices, cmdTermsText, cmdTestOrderForm}) {
        options->addWidget(b, place / 2, place % 2);
        ++place;
    }

    auto *layout = dialogColumn(this);
    layout->addWidget(fraCalculable);
    layout->addWidget(fraOtherOptions);
    layout->addLayout(buttonRow({cmdOK, cmdCancel, cmdHelp}));
    Shape1 = new BorderShape(this, 2);

    // The label editors and the choice lists take the shared state rather than m_catalogCode, so
    // they act on the selection's catalogue.
    connect(cmdEditOrderFormLabelling, &QPushButton::clicked, this,
            [this] { ShowCustomLabels(m_catalogue, m_selection, m_remembered, this, /*isWeb*/ false); });
    connect(cmdWebOrderExtraLabelling, &QPushButton::clicked, this,
            [this] { ShowCustomLabels(m_catalogue, m_selection, m_remembered, this, /*isWeb*/ true); });
    connect(cmdPaymentMethodChoices, &QPushButton::clicked, this,
            [this] { ShowShipPayment(m_catalogue, m_selection, m_remembered, this, /*isShip*/ false); });
    connect(cmdShipViaChoices, &QPushButton::clicked, this,
            [this] { ShowShipPayment(m_catalogue, m_selection, m_remembered, this, /*isShip*/ true); });
    // The preview shows the title as it is being typed, saved or not.
    connect(cmdTestOrderForm, &QPushButton::clicked, this, [this] {
        ShowTestOrderForm(m_catalogue, m_selection, this,
                          OrderFormPreviewOf(m_catalogue, m_selection, m_remembered, m_catalogCode, txtTitle->text()));
    });
    // E-mail and terms open over this dialog's own database and catalogue code.
    connect(cmdEmailOption, &QPushButton::clicked, this, &frmCatalogOrderForm::cmdEmailOption_Click);
    connect(cmdTermsText, &QPushButton::clicked, this, &frmCatalogOrderForm::cmdTermsText_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmCatalogOrderForm::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    // Loading here lets exec know about a failed read before anything is shown.
    Form_Load();
}

void frmCatalogOrderForm::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    // On a failed read the boxes stay empty and the error is kept for exec.
    const auto read = catalogue::ExistingCatalogue(catalogue::ReadOrderFormFigures(m_db, m_catalogCode));
    if (!read) {
        m_loadError = read.error();
        return;
    }
    txtTitle->setText(read->title);
    txtOtherRate->setText(read->otherRate);
    txtTaxesRate->setText(read->taxesRate);
    txtShipCostBaseAmount->setText(read->shipBaseAmount);
}

int frmCatalogOrderForm::exec()
{
    // A catalogue that could not be read is not shown: nothing could be stored.
    if (m_loadError) {
        // The failure is reported when the dialog is opened, not when it is built, and exec
        // returns Rejected as if the user had cancelled.
        orderform::ReportOrderFormFailure(m_loadError);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmCatalogOrderForm::cmdOK_Click()
{
    const catalogue::OrderFormFigureTexts texts{txtTitle->text(), txtOtherRate->text(), txtTaxesRate->text(),
                                                txtShipCostBaseAmount->text()};
    // The texts are checked before conversion, so FiguresFromBoxes sees only checked texts. A
    // failure keeps the dialog open with the user's input.
    if (const auto checked = settings::CheckFigureTexts(texts); !checked) {
        ui::current().message(checked.error().description, ui::Icon::Exclamation);
        return;
    }
    const catalogue::OrderFormFigures figures = catalogue::FiguresFromBoxes(texts);
    if (const auto stored = settings::StoreOrderFormFigures(m_db, m_catalogCode, figures); !stored) {
        // Nothing was written; the dialog stays open so the user can cancel.
        orderform::ReportOrderFormFailure(stored.error());
        return;
    }
    accept();
}

void frmCatalogOrderForm::cmdEmailOption_Click()
{
    // Whatever the e-mail dialog stores is written at once; this dialog's OK or Cancel does not
    // affect it.
    frmEmailOrderForm email(m_db, m_catalogCode, this);
    email.exec();
}

void frmCatalogOrderForm::cmdTermsText_Click()
{
    frmTermsOrderForm terms(m_db, m_catalogCode, this);
    terms.exec();
}

void frmCatalogOrderForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events from the window system, such as a restore after minimising, skip the centring.
    // Only the program's own show centres the dialog.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
}

} // namespace kv
