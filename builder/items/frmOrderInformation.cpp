/*
 * Shows the order information of one item and stores it. The constructor builds the controls, then
 * Form_Load reads the stored shipping text and calls Form_Activate, which refills the set list and
 * the discount list from the database. Form_Activate runs again after the discount schemes window
 * or the option set manager closes, so changes made there show at once. Set links are written as
 * soon as Add Set or Remove Set is used; shipping and discount are stored only by OK, and only
 * after the shipping text passes its check. Every database step is skipped while gDB is null.
 * ShowOrderInformation runs the dialog modally and then requeries rsItem.
 */
#include "builder/items/frmOrderInformation.h"

#include "builder/items/OrderInformation.h"
#include "builder/items/frmItemDiscounts.h"
#include "builder/items/frmItemSets.h"
#include "builder/state/OpenCatalogue.h"
#include "catalogue-db/OrderData.h"
#include "catalogue-db/TextColumns.h"
#include "platform/db/Database.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// Used both by SetHelpContext and by the Help button, so F1 and the button open the same topic.
constexpr int kHelpTopic = 482;
constexpr int kShippingLength = catalogue::kNumberBoxLength;

void showError(const Error &error)
{
    // Errors here get an "Error:" prefix and the critical icon; the shipping refusal in
    // cmdOK_Click uses the information icon instead.
    ui::current().message(QStringLiteral("Error:") + error.description, ui::Icon::Critical);
}

} // namespace

frmOrderInformation::frmOrderInformation(OpenCatalogue &catalogue, int itemCode, QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_itemCode(itemCode)
{
    setObjectName(QStringLiteral("frmOrderInformation"));
    setWindowTitle(QStringLiteral("Order Information"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyDialogLook(this);

    txtShippingPriceBaseCost = new QLineEdit;
    txtShippingPriceBaseCost->setObjectName(QStringLiteral("txtShippingPriceBaseCost"));
    txtShippingPriceBaseCost->setMaxLength(kShippingLength);
    MakeNumberBox(txtShippingPriceBaseCost, {});
    lblShipping = PlainLabel(QStringLiteral("Shipping &Price Base Cost:"));
    lblShipping->setObjectName(QStringLiteral("lblShipping"));
    // The buddy lets the & mnemonic (Alt+P) put focus in the box.
    lblShipping->setBuddy(txtShippingPriceBaseCost);
    comboDiscount = new QComboBox;
    comboDiscount->setObjectName(QStringLiteral("comboDiscount"));
    lblDiscount = PlainLabel(QStringLiteral("&Discount:"));
    lblDiscount->setObjectName(QStringLiteral("lblDiscount"));
    lblDiscount->setBuddy(comboDiscount);
    cmdDiscount = commandButton(QStringLiteral("...."), "cmdDiscount");
    listItemSetUsed = new QListWidget;
    listItemSetUsed->setObjectName(QStringLiteral("listItemSetUsed"));
    lblItemSets = PlainLabel(QStringLiteral("Item &Sets in use by this item:"));
    lblItemSets->setObjectName(QStringLiteral("lblItemSets"));
    lblItemSets->setBuddy(listItemSetUsed);
    cmdAddSet = commandButton(QStringLiteral("&Add Set"), "cmdAddSet");
    cmdRemoveSet = commandButton(QStringLiteral("&Remove Set"), "cmdRemoveSet");
    cmdOK = commandButton(QStringLiteral("OK"), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = commandButton(QStringLiteral("Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("Help"), "cmdHelp");

    auto *fields = new QGridLayout;
    fields->addWidget(lblShipping, 0, 0);
    fields->addWidget(txtShippingPriceBaseCost, 0, 1, 1, 2);
    fields->addWidget(lblDiscount, 1, 0);
    fields->addWidget(comboDiscount, 1, 1);
    fields->addWidget(cmdDiscount, 1, 2);
    auto *setButtons = new QVBoxLayout;
    setButtons->addWidget(cmdAddSet);
    setButtons->addWidget(cmdRemoveSet);
    setButtons->addStretch();
    auto *sets = new QHBoxLayout;
    // Stretch factor 1 gives the list all the spare width beside the button column.
    sets->addWidget(listItemSetUsed, 1);
    sets->addLayout(setButtons);
    auto *buttons = buttonRow({cmdOK, cmdCancel, cmdHelp});
    auto *layout = dialogColumn(this);
    layout->addLayout(fields);
    layout->addWidget(lblItemSets);
    layout->addLayout(sets);
    layout->addLayout(buttons);
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    // The list's focus changes are watched so Remove Set is re-evaluated (see eventFilter).
    listItemSetUsed->installEventFilter(this);
    connect(listItemSetUsed, &QListWidget::itemClicked, this, &frmOrderInformation::enableRemoveSet);
    connect(cmdDiscount, &QPushButton::clicked, this, &frmOrderInformation::cmdDiscount_Click);
    connect(cmdAddSet, &QPushButton::clicked, this, &frmOrderInformation::cmdAddSet_Click);
    connect(cmdRemoveSet, &QPushButton::clicked, this, &frmOrderInformation::cmdRemoveSet_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOrderInformation::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    // Called last, because it fills controls that must all exist by then.
    Form_Load();
}

frmOrderInformation::~frmOrderInformation() = default;

int frmOrderInformation::exec()
{
    return QDialog::exec();
}

void frmOrderInformation::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    // Without a database, the box stays empty, and Form_Activate still clears both lists.
    if (m_catalogue.gDB) {
        const auto read = catalogue::ReadOrderInformation(*m_catalogue.gDB, m_itemCode);
        if (!read)
            showError(read.error());
        else if (read.value())
            txtShippingPriceBaseCost->setText(read.value()->shippingText.trimmed());
    }
    Form_Activate();
}

// Also after each window this one opens has closed, so links added and
// schemes changed there show at once.
void frmOrderInformation::Form_Activate()
{
    displayItemSets();
    displayDiscounts();
}

void frmOrderInformation::displayItemSets()
{
    // The list is cleared before the database check, so a missing database leaves an empty list
    // rather than stale entries.
    listItemSetUsed->clear();
    if (!m_catalogue.gDB)
        return;
    const auto links = catalogue::ItemSetLinks(*m_catalogue.gDB, m_itemCode);
    if (!links) {
        showError(links.error());
        return;
    }
    for (const catalogue::ItemSetLink &link : links.value()) {
        // The set code is kept in UserRole, where cmdRemoveSet_Click reads it back.
        auto *entry = new QListWidgetItem(kv::text::ShownLine(link.setName), listItemSetUsed);
        entry->setData(Qt::UserRole, link.setCode);
    }
    // This depends only on the entry count, not on the selection.
    enableRemoveSet();
}

void frmOrderInformation::displayDiscounts()
{
    comboDiscount->clear();
    if (!m_catalogue.gDB)
        return;
    const auto choices = items::DiscountChoices(*m_catalogue.gDB);
    if (!choices) {
        showError(choices.error());
        return;
    }
    for (const items::DiscountChoice &choice : choices.value())
        comboDiscount->addItem(kv::text::ShownLine(choice.name), choice.code);
    // The row is read again instead of keeping the combo's current choice, so every refill returns
    // to the stored scheme and drops an unsaved pick. If the read fails or finds no row, the
    // lookup uses code 0.
    const auto read = catalogue::ReadOrderInformation(*m_catalogue.gDB, m_itemCode);
    const int stored = read && read.value() ? read.value()->discountCode : 0;
    comboDiscount->setCurrentIndex(items::DiscountChoiceIndex(choices.value(), stored));
}

void frmOrderInformation::enableRemoveSet()
{
    // Example: with two links and nothing selected, the button is still enabled, and
    // cmdRemoveSet_Click then does nothing.
    cmdRemoveSet->setEnabled(listItemSetUsed->count() > 0);
}

void frmOrderInformation::cmdOK_Click()
{
    if (!m_catalogue.gDB)
        return;
    const QString shipping = txtShippingPriceBaseCost->text();
    // Only the check's outcome is used; the raw text is what gets stored.
    if (!items::ShippingFromText(shipping)) {
        // The box and the row stay as they were.
        ui::current().message(items::shippingNotNumberError(shipping).description, ui::Icon::Information);
        txtShippingPriceBaseCost->setFocus();
        txtShippingPriceBaseCost->selectAll();
        return;
    }
    // An empty combo has no current data, and an invalid QVariant converts to 0, so the stored
    // discount code is then 0.
    const int discountCode = comboDiscount->currentData().toInt();
    const auto stored = items::StoreOrderInformation(*m_catalogue.gDB, m_itemCode, shipping, discountCode);
    if (!stored) {
        // For this error number the message gets the information icon, and the dialog stays open
        // on the refreshed list.
        if (stored.error().number == db::ErrRecordDeleted) {
            // The scheme (or the item) was deleted by another program: said
            // plainly, and the list shows the schemes that are left.
            ui::current().message(stored.error().description, ui::Icon::Information);
            displayDiscounts();
            return;
        }
        // On any other failure the dialog stays open, so the user can retry or cancel.
        showError(stored.error());
        return;
    }
    accept();
}

void frmOrderInformation::cmdAddSet_Click()
{
    if (!m_catalogue.gDB)
        return;
    // The option set manager with its "Add Set To Item" button adds the link itself.
    ShowItemSetsForItem(*m_catalogue.gDB, this, m_itemCode);
    // Refreshes both lists after the manager closes; any links it added are already in the table.
    Form_Activate();
}

void frmOrderInformation::cmdRemoveSet_Click()
{
    QListWidgetItem *entry = listItemSetUsed->currentItem();
    // A current entry is not always selected, so both are required before a link is removed.
    if (!entry || !entry->isSelected() || !m_catalogue.gDB)
        return;
    const auto removed = items::RemoveItemSetLink(*m_catalogue.gDB, m_itemCode, entry->data(Qt::UserRole).toInt());
    if (!removed)
        showError(removed.error());
    // The list is reread even after a failure, so it matches the table.
    displayItemSets();
}

void frmOrderInformation::cmdDiscount_Click()
{
    if (!m_catalogue.gDB)
        return;
    frmItemDiscounts schemes(*m_catalogue.gDB, this);
    schemes.exec();
    // The discount list returns to the stored scheme here, so a pick not yet saved with OK is
    // lost.
    Form_Activate();
}

bool frmOrderInformation::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on to the base class, so the list still handles its own focus.
    if (watched == listItemSetUsed && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        enableRemoveSet();
    return QDialog::eventFilter(watched, event);
}

void frmOrderInformation::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window, and
    // leave the position alone.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
}

void ShowOrderInformation(OpenCatalogue &catalogue, int itemCode, QWidget *parent)
{
    {
        // The inner block destroys the dialog before rsItem is touched.
        frmOrderInformation dialog(catalogue, itemCode, parent);
        dialog.exec();
    }
    // The dialog wrote the row through the database: the editor's recordset
    // reads it again and stands on it.
    if (catalogue.rsItem) {
        // Runs whatever the dialog returned, Cancel included, because Add Set and Remove Set may
        // already have changed the tables.
        catalogue.rsItem->requery();
        catalogue.rsItem->findFirst(QStringLiteral("Code = ?"), {itemCode});
    }
}

} // namespace kv
