/*
 * Keeps one catalogue's list of shipping or payment methods: frmShipPayment reads the rows into
 * cmbMethod with each row's id as item data, deletes directly, and opens a modal frmAddPaymentShip
 * to add or rename. The name dialog works through the list's accessors for the database, table,
 * catalogue, selected id and text, writes with AddOrderChoice or RenameOrderChoice, and on success
 * updates the shared choiceIndex and calls refreshMethods before closing. Every write reaches the
 * database at once, so Close has nothing to undo. choiceIndex is the position refreshMethods
 * selects after each reload.
 */
#include "builder/settings/frmShipPayment.h"

#include "catalogue-db/TextColumns.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// Applied as the name box's maximum length.
constexpr int kNameLength = catalogue::kOrderChoiceLength;

// Shipping uses help topic 725 and payment 724, for both the Help button and SetHelpContext.
int helpTopic(bool isShip)
{
    return isShip ? 725 : 724;
}

void showError(const Error &error)
{
    ui::current().message(QStringLiteral("Error:") + error.description);
}

// Spontaneous shows come from the window system; only the others centre the window.
void centreWhenShown(QWidget *window, QShowEvent *event)
{
    if (!event->spontaneous())
        CentreOnScreen(window);
}

} // namespace

// Message shown when a rename call succeeds but reports false.
QString internalErrorText()
{
    return QStringLiteral("Internal Error");
}

// ---- frmShipPayment ---------------------------------------------------------

frmShipPayment::frmShipPayment(db::Database &db, int catalogCode, bool isShip_,
                               settings::OrderListPositions &positions, QWidget *parent)
    : QDialog(parent), isShip(isShip_), m_db(db), m_catalogCode(catalogCode), m_positions(positions)
{
    setObjectName(QStringLiteral("frmShipPayment"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    setFont(dialogFont());

    cmbMethod = new QComboBox;
    cmbMethod->setObjectName(QStringLiteral("cmbMethod"));
    lblMethod = PlainLabel(QStringLiteral("M&ethods "));
    lblMethod->setObjectName(QStringLiteral("lblMethod"));
    // The & in the caption makes Alt+E move focus to the buddy combo box.
    lblMethod->setBuddy(cmbMethod);
    cmdNew = dialogButton(QStringLiteral("&New"), "cmdNew", this);
    cmdModify = dialogButton(QStringLiteral("&Modify"), "cmdModify", this);
    cmdDelete = dialogButton(QStringLiteral("&Delete"), "cmdDelete", this);
    cmdClose = dialogButton(QStringLiteral("&Close"), "cmdClose", this);
    cmdHelp = dialogButton(QStringLiteral("&Help"), "cmdHelp", this);

    auto *column = dialogColumn(this);
    auto *list = new QHBoxLayout;
    list->addWidget(lblMethod);
    list->addWidget(cmbMethod, 1);
    column->addLayout(list);
    column->addLayout(buttonRow({cmdNew, cmdModify, cmdDelete}));
    column->addLayout(buttonRow({cmdClose, cmdHelp}));
    setMinimumWidth(pixelsOfTwips(4800));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    connect(cmdNew, &QPushButton::clicked, this, &frmShipPayment::cmdNew_Click);
    connect(cmdModify, &QPushButton::clicked, this, &frmShipPayment::cmdModify_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmShipPayment::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(helpTopic(isShip)); });

    // Form_Load
    SetHelpContext(this, helpTopic(isShip));
    refreshMethods();
}

// Both dialogs use this to pick the Ship or Payment table from isShip.
settings::ChoiceTable frmShipPayment::table() const
{
    return isShip ? settings::ChoiceTable::Ship : settings::ChoiceTable::Payment;
}

void frmShipPayment::refreshMethods()
{
    // On a read error the list stays empty with no index set, so Modify and Delete return at once.
    cmbMethod->clear();
    const auto choices = catalogue::ReadOrderChoices(m_db, table(), m_catalogCode);
    if (!choices) {
        showError(choices.error());
        return;
    }
    for (const catalogue::OrderChoice &choice : choices.value())
        cmbMethod->addItem(choice.name, choice.id);
    // After the last entry was deleted the list is shorter than the position.
    cmbMethod->setCurrentIndex(catalogue::PositionInList(m_positions.choiceIndex, cmbMethod->count()));
}

// 0 when nothing is selected; otherwise the row id stored as the entry's item data.
int frmShipPayment::selectedId() const
{
    const int index = cmbMethod->currentIndex();
    return index < 0 ? 0 : cmbMethod->itemData(index).toInt();
}

void frmShipPayment::showNameDialog(bool isNew)
{
    // Modal: exec returns after the name dialog has written, reloaded this list and closed, or
    // been cancelled.
    frmAddPaymentShip dialog(*this, isNew, this);
    dialog.exec();
}

void frmShipPayment::cmdNew_Click()
{
    showNameDialog(true);
}

void frmShipPayment::cmdModify_Click()
{
    if (cmbMethod->count() == 0)
        return;
    showNameDialog(false);
}

void frmShipPayment::cmdDelete_Click()
{
    if (cmbMethod->count() == 0)
        return;
    const auto deleted = settings::DeleteOrderChoice(m_db, table(), selectedId());
    if (!deleted) {
        showError(deleted.error());
        return;
    }
    // The position is worked out from the entry being deleted before refreshMethods clears the
    // combo and reselects using choiceIndex.
    m_positions.choiceIndex = settings::ChoiceIndexAfter(settings::ChoiceChange::Deleted, m_positions.choiceIndex,
                                                         cmbMethod->currentIndex());
    refreshMethods();
}

void frmShipPayment::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreWhenShown(this, event);
}

// ---- frmAddPaymentShip ------------------------------------------------------

QString frmShipPayment::currentMethod() const
{
    return cmbMethod->currentText();
}

int frmShipPayment::currentMethodIndex() const
{
    return cmbMethod->currentIndex();
}

// isNew picks between adding a name and renaming the entry selected in m_list when the dialog
// opens.
frmAddPaymentShip::frmAddPaymentShip(frmShipPayment &list, bool isNew_, QWidget *parent)
    : QDialog(parent), isNew(isNew_), m_list(list)
{
    setObjectName(QStringLiteral("frmAddPaymentShip"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    setFont(dialogFont());

    txtMethod = new QLineEdit;
    txtMethod->setObjectName(QStringLiteral("txtMethod"));
    txtMethod->setMaxLength(kNameLength);
    lblName = PlainLabel(QStringLiteral("&Name:"));
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setBuddy(txtMethod);
    cmdCreate = dialogButton(QStringLiteral("&Create"), "cmdCreate", this);
    cmdCreate->setDefault(true);
    // Starts disabled; the textChanged handler below turns it on only for a storable name.
    cmdCreate->setEnabled(false);
    cmdCancel = dialogButton(QStringLiteral("Cancel"), "cmdCancel", this);

    auto *column = dialogColumn(this);
    auto *row = new QHBoxLayout;
    row->addWidget(lblName);
    row->addWidget(txtMethod, 1);
    column->addLayout(row);
    column->addLayout(buttonRow({cmdCreate, cmdCancel}));
    setMinimumWidth(pixelsOfTwips(4200));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    // The buttons were made first, so without this Tab would reach them
    // before the name.
    setTabOrder(txtMethod, cmdCreate);
    setTabOrder(cmdCreate, cmdCancel);

    // Connected before the rename prefill, so setText fires it and Modify starts enabled when the
    // existing name is storable; in add mode no text is set and Create waits for typing.
    connect(txtMethod, &QLineEdit::textChanged, this,
            [this](const QString &text) { cmdCreate->setEnabled(settings::IsStorableChoiceName(text)); });
    connect(cmdCreate, &QPushButton::clicked, this, &frmAddPaymentShip::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Form_Load
    if (isNew) {
        setWindowTitle(QStringLiteral("Add New Method"));
        cmdCreate->setText(QStringLiteral("&Create"));
        return;
    }
    cmdCreate->setText(QStringLiteral("&Modify"));
    txtMethod->setText(m_list.currentMethod());
    setWindowTitle(QStringLiteral("Edit Method"));
}

void frmAddPaymentShip::cmdCreate_Click()
{
    // Enter reaches here only through the enabled button; a name of blanks
    // only never does.
    if (!settings::IsStorableChoiceName(txtMethod->text()))
        return;
    // A reference to the list's positions, so the index set here is the one refreshMethods reads.
    settings::OrderListPositions &positions = m_list.positions();
    if (isNew) {
        const auto added =
            settings::AddOrderChoice(m_list.database(), m_list.table(), m_list.catalogCode(), txtMethod->text());
        if (!added) {
            showError(added.error());
            return;
        }
        positions.choiceIndex =
            settings::ChoiceIndexAfter(settings::ChoiceChange::Added, positions.choiceIndex, 0);
    } else {
        // Read before the write; the refresh at the end rebuilds the combo.
        const int selected = m_list.currentMethodIndex();
        const auto renamed =
            settings::RenameOrderChoice(m_list.database(), m_list.table(), m_list.selectedId(), txtMethod->text());
        if (!renamed) {
            showError(renamed.error());
            return;
        }
        // A successful call that reports false is shown as an internal error; nothing is refreshed
        // and the dialog stays open.
        if (!renamed.value()) {
            ui::current().message(internalErrorText());
            return;
        }
        positions.choiceIndex =
            settings::ChoiceIndexAfter(settings::ChoiceChange::Renamed, positions.choiceIndex, selected);
    }
    // Reloaded before accept, so when exec returns the list already shows the change at the new
    // position.
    m_list.refreshMethods();
    accept();
}

void frmAddPaymentShip::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreWhenShown(this, event);
    // Typing goes into the name: with Create disabled the focus would
    // otherwise land on Cancel, which the first blank typed would press.
    if (!event->spontaneous())
        txtMethod->setFocus(Qt::OtherFocusReason);
}

} // namespace kv
