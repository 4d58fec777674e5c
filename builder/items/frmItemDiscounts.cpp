/*
 * Lets the user pick a discount scheme from the list, edit its ladder of From, To and Discount
 * rows and its display-as-price flag, and create, rename or delete schemes through frmNewDiscount.
 * Edits are kept per scheme code in m_edited as the user switches schemes, while m_shown holds the
 * code whose rows are on screen; only OK checks every edited ladder and then writes them, so
 * Cancel writes none. Creating, renaming and deleting write to the database at once, and
 * Form_Activate reads the list again afterwards. m_filling keeps list changes made in code from
 * acting as a choice in comboDiscount_Click.
 */
#include "builder/items/frmItemDiscounts.h"

#include "builder/items/DiscountSchemes.h"
#include "catalogue-db/OrderData.h"
#include "catalogue-db/TextColumns.h"
#include "platform/db/Database.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 49;
// The longest text the To and Discount boxes accept.
constexpr int kBoxLength = catalogue::kNumberBoxLength;
constexpr int kNameLength = catalogue::kOrderDataNameLength;
const QColor kTan(226, 208, 164); // the window's background, &H00A4D0E2

QLineEdit *makeBox(const QString &name)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    // A disabled row shows the window's tan.
    QPalette p = box->palette();
    // Only the disabled Base colour changes, so enabled boxes keep their normal colour.
    p.setColor(QPalette::Disabled, QPalette::Base, kTan);
    box->setPalette(p);
    return box;
}

void showNumberedError(const Error &error)
{
    // The error number goes on its own line above the description.
    ui::current().message(QString::number(error.number) + QLatin1Char('\n') + error.description);
}

} // namespace

frmItemDiscounts::frmItemDiscounts(db::Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmItemDiscounts"));
    setWindowTitle(QStringLiteral("Item Discounts"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyDialogLook(this);

    comboDiscount = new QComboBox;
    comboDiscount->setObjectName(QStringLiteral("comboDiscount"));
    txtDiscountLabel = new QLineEdit;
    txtDiscountLabel->setObjectName(QStringLiteral("txtDiscountLabel"));
    txtDiscountLabel->setEnabled(false);
    lblDiscountLabel = PlainLabel(QStringLiteral("Label:"));
    lblDiscountLabel->setObjectName(QStringLiteral("lblDiscountLabel"));
    chkDisplayAsPrice = new QCheckBox(QStringLiteral("Item Discount Displayed as prices:"));
    chkDisplayAsPrice->setObjectName(QStringLiteral("chkDisplayAsPrice"));
    // Right to left puts the check box after its text.
    chkDisplayAsPrice->setLayoutDirection(Qt::RightToLeft);

    auto *rows = new QGridLayout;
    rows->addWidget(PlainLabel(QStringLiteral("From")), 0, 0);
    rows->addWidget(PlainLabel(QStringLiteral("To")), 0, 1);
    rows->addWidget(PlainLabel(QStringLiteral("Discount")), 0, 2);
    for (int i = 0; i < discount::kLadderRows; ++i) {
        txtFrom[i] = makeBox(QStringLiteral("txtFrom%1").arg(i));
        // From boxes are never typed into or focused; they show what showBoxes gives them and are
        // tan whether enabled or not.
        txtFrom[i]->setReadOnly(true);
        txtFrom[i]->setFocusPolicy(Qt::NoFocus);
        QPalette p = txtFrom[i]->palette();
        p.setColor(QPalette::Base, kTan);
        txtFrom[i]->setPalette(p);
        txtTo[i] = makeBox(QStringLiteral("txtTo%1").arg(i));
        txtDiscount[i] = makeBox(QStringLiteral("txtDiscount%1").arg(i));
        for (QLineEdit *box : {txtTo[i], txtDiscount[i]}) {
            box->setMaxLength(kBoxLength);
            MakeNumberBox(box, {});
            SelectAllOnFocus(box);
        }
        txtTo[i]->installEventFilter(this); // leaving it, see eventFilter
        rows->addWidget(txtFrom[i], i + 1, 0);
        rows->addWidget(txtTo[i], i + 1, 1);
        rows->addWidget(txtDiscount[i], i + 1, 2);
    }

    cmdNew = commandButton(QStringLiteral("&New"), "cmdNew");
    cmdModify = commandButton(QStringLiteral("&Modify"), "cmdModify");
    cmdDelete = commandButton(QStringLiteral("&Delete"), "cmdDelete");
    cmdOK = commandButton(QStringLiteral("OK"), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = commandButton(QStringLiteral("Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("Help"), "cmdHelp");

    auto *scheme = new QGridLayout;
    scheme->addWidget(comboDiscount, 0, 0, 1, 2);
    scheme->addWidget(lblDiscountLabel, 1, 0);
    scheme->addWidget(txtDiscountLabel, 1, 1);
    auto *schemeButtons = new QHBoxLayout;
    for (QPushButton *b : {cmdNew, cmdModify, cmdDelete})
        schemeButtons->addWidget(b);
    auto *buttons = buttonRow({cmdOK, cmdCancel, cmdHelp});
    auto *layout = dialogColumn(this);
    layout->addLayout(scheme);
    layout->addLayout(schemeButtons);
    layout->addLayout(rows);
    layout->addWidget(chkDisplayAsPrice);
    layout->addLayout(buttons);
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    // activated fires only for a choice made by the user, not for setCurrentIndex in code.
    connect(comboDiscount, &QComboBox::activated, this, &frmItemDiscounts::comboDiscount_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmItemDiscounts::cmdNew_Click);
    connect(cmdModify, &QPushButton::clicked, this, &frmItemDiscounts::cmdModify_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmItemDiscounts::cmdDelete_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmItemDiscounts::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    SetHelpContext(this, kHelpTopic);
    // The initial ladder fills the rows first, so they are not empty while no scheme is listed.
    showBoxes(discount::InitialLadderBoxes());
    // Code 0 stands for no scheme, as m_shown == 0 does elsewhere; when findData finds it nowhere,
    // the first scheme is shown.
    Form_Activate(0);
}

frmItemDiscounts::~frmItemDiscounts() = default;

discount::LadderBoxes frmItemDiscounts::boxes() const
{
    discount::LadderBoxes b;
    for (int i = 0; i < discount::kLadderRows; ++i)
        b[i] = {txtFrom[i]->text(), txtTo[i]->text(), txtDiscount[i]->text(), txtTo[i]->isEnabled()};
    return b;
}

void frmItemDiscounts::showBoxes(const discount::LadderBoxes &b)
{
    for (int i = 0; i < discount::kLadderRows; ++i) {
        txtFrom[i]->setText(b[i].from);
        txtTo[i]->setText(b[i].to);
        txtDiscount[i]->setText(b[i].value);
        txtTo[i]->setEnabled(b[i].enabled);
        txtDiscount[i]->setEnabled(b[i].enabled);
    }
}

void frmItemDiscounts::refreshDiscounts()
{
    // Set while the list is rebuilt, the state comboDiscount_Click checks before acting.
    m_filling = true;
    comboDiscount->clear();
    const auto schemes = catalogue::ListDiscountSchemes(m_db);
    // After a failed read the list stays empty, so Modify and Delete end up disabled.
    if (!schemes)
        ui::current().message(schemes.error().description, ui::Icon::Information);
    else
        for (const catalogue::DiscountSchemeName &s : schemes.value())
            comboDiscount->addItem(kv::text::ShownLine(s.name), s.code);
    m_filling = false;
}

// When the window opens and after the name dialog closes: the list is read
// again and `selectCode` (a scheme just created or renamed, or the one shown)
// is shown, or the first scheme when it is gone.
void frmItemDiscounts::Form_Activate(int selectCode)
{
    refreshDiscounts();
    const int found = comboDiscount->findData(selectCode);
    // The chosen scheme goes through comboDiscount_Click, which first files the rows now on screen
    // under m_shown.
    if (comboDiscount->count() > 0)
        comboDiscount_Click(found >= 0 ? found : 0);
    const bool any = comboDiscount->count() > 0;
    cmdModify->setEnabled(any);
    cmdDelete->setEnabled(any);
}

void frmItemDiscounts::comboDiscount_Click(int index)
{
    // Ignored while the list is filled in code or when no entry is chosen.
    if (m_filling || index < 0)
        return;
    // The rows of the scheme being left are filed before the next one loads over them; without
    // this step its edits would be lost.
    updateDiscount();
    selectScheme(comboDiscount->itemData(index).toInt());
}

void frmItemDiscounts::selectScheme(int code)
{
    m_filling = true;
    // Selecting in code is wrapped in m_filling, so comboDiscount_Click ignores it.
    comboDiscount->setCurrentIndex(comboDiscount->findData(code));
    m_filling = false;
    m_shown = code;
    const auto scheme = catalogue::ReadDiscountScheme(m_db, code);
    if (!scheme) {
        ui::current().message(scheme.error().description, ui::Icon::Information);
        return;
    }
    if (!scheme.value())
        return; // gone meanwhile: the boxes keep what they show
    txtDiscountLabel->setText(scheme.value()->label);
    // Edits not yet written come back as they were left.
    const auto edited = m_edited.find(code);
    if (edited != m_edited.end()) {
        showBoxes(edited->second.boxes);
        chkDisplayAsPrice->setChecked(edited->second.displayAsPrice);
        return;
    }
    // ShowStoredLadder works from the boxes as they now are and the ladder read from the database.
    showBoxes(discount::ShowStoredLadder(boxes(), scheme.value()->ladder));
    chkDisplayAsPrice->setChecked(scheme.value()->displayAsPrice);
}

void frmItemDiscounts::updateDiscount()
{
    // 0 means no scheme is shown, as after a delete, so there is nothing to file.
    if (m_shown == 0)
        return;
    // Replaces any edit kept earlier for this code; the latest screen state wins.
    m_edited[m_shown] = {boxes(), chkDisplayAsPrice->isChecked()};
}

void frmItemDiscounts::txtTo_LostFocus()
{
    // Leaving any To box applies the ladder rule to all rows at once, which can change the From
    // boxes and which rows are enabled.
    showBoxes(discount::ApplyLadderRule(boxes()));
}

void frmItemDiscounts::openNameDialog(bool isNew)
{
    updateDiscount();
    frmNewDiscount dialog(m_db, isNew, m_shown, this);
    dialog.exec();
    // A non-zero storedCode is the scheme the dialog created or renamed, and it is shown;
    // otherwise the scheme shown before stays.
    Form_Activate(dialog.storedCode() ? dialog.storedCode() : m_shown);
}

void frmItemDiscounts::cmdNew_Click()
{
    openNameDialog(true);
}

void frmItemDiscounts::cmdModify_Click()
{
    if (m_shown != 0)
        openNameDialog(false);
}

void frmItemDiscounts::cmdDelete_Click()
{
    if (comboDiscount->count() == 0 || m_shown == 0)
        return;
    if (ui::current().ask(items::deleteDiscountQuestion(), ui::Buttons::YesNo, ui::Icon::Question,
                          items::deleteConfirmTitle()) != ui::Answer::Yes)
        return;
    // The scheme is deleted in the database at once, before OK or Cancel.
    const auto deleted = items::DeleteDiscountScheme(m_db, m_shown);
    if (!deleted) {
        showNumberedError(deleted.error());
        return;
    }
    // A scheme still in use is kept and the user is told why; nothing on screen changes.
    if (deleted.value() == items::DeleteCheck::InUse) {
        ui::current().message(items::discountInUseText(), ui::Icon::Information, items::deleteDiscountTitle());
        return;
    }
    // Its unsaved edits go with it, so OK does not try to store a deleted scheme.
    m_edited.erase(m_shown);
    // With m_shown at 0, Modify, Delete and the filing of rows treat no scheme as shown until one
    // is selected.
    m_shown = 0;
    txtDiscountLabel->clear();
    refreshDiscounts();
    const bool any = comboDiscount->count() > 0;
    cmdModify->setEnabled(any);
    cmdDelete->setEnabled(any);
    if (any)
        selectScheme(comboDiscount->itemData(comboDiscount->count() - 1).toInt());
}

void frmItemDiscounts::cmdOK_Click()
{
    // The rows on screen join m_edited, so they are checked and stored with the rest.
    updateDiscount();
    // Every edited ladder is checked before any is written.
    for (const auto &[code, edited] : m_edited) {
        const auto ladder = discount::StoredLadderOf(edited.boxes, edited.displayAsPrice);
        if (ladder)
            continue;
        // A bad ladder of another scheme still in the list is brought on screen, so the user sees
        // the rows the message is about.
        if (comboDiscount->findData(code) >= 0 && code != m_shown)
            selectScheme(code);
        ui::current().message(ladder.error().description, ui::Icon::Information, discount::emptyStepTitle());
        return;
    }
    // Each scheme is removed from m_edited once written; when one fails the loop stops and the
    // rest stay kept, so a second OK writes only those.
    for (auto it = m_edited.begin(); it != m_edited.end();) {
        const auto stored = items::StoreDiscountLadder(m_db, it->first, it->second.boxes, it->second.displayAsPrice);
        // A scheme deleted meanwhile, recognised by recordDeletedError's number, is passed over
        // like a success.
        if (!stored && stored.error().number != items::recordDeletedError().number) {
            ui::current().message(stored.error().description, ui::Icon::Information);
            return;
        }
        it = m_edited.erase(it);
    }
    accept();
}

bool frmItemDiscounts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int i = 0; i < discount::kLadderRows; ++i) {
            if (watched == txtTo[i]) {
                txtTo_LostFocus();
                break;
            }
        }
    }
    // The event is not swallowed here, so the box loses focus as usual.
    return QDialog::eventFilter(watched, event);
}

void frmItemDiscounts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Only non-spontaneous shows recentre, so restoring from minimised keeps the window where the
    // user left it.
    CentreOnScreen(this);
}

// ---- frmNewDiscount ------------------------------------------------------

frmNewDiscount::frmNewDiscount(db::Database &db, bool isNew, int code, QWidget *parent)
    : QDialog(parent), m_db(db), m_isNew(isNew), m_code(code)
{
    setObjectName(QStringLiteral("frmNewDiscount"));
    setWindowTitle(isNew ? items::newDiscountTitle() : items::editDiscountTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyDialogLook(this);

    txtName = new QLineEdit;
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(kNameLength);
    txtLabel = new QLineEdit;
    txtLabel->setObjectName(QStringLiteral("txtLabel"));
    txtLabel->setMaxLength(kNameLength);
    lblName = PlainLabel(QStringLiteral("&Name:"));
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setBuddy(txtName);
    lblLabel = PlainLabel(QStringLiteral("&Label:"));
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    lblLabel->setBuddy(txtLabel);
    // One button both creates and modifies; its caption follows the mode.
    cmdCreate = commandButton(isNew ? QStringLiteral("C&reate") : QStringLiteral("&Modify"), "cmdCreate");
    cmdCreate->setDefault(true);
    cmdCancel = commandButton(QStringLiteral("Cancel"), "cmdCancel");

    auto *fields = new QGridLayout;
    fields->addWidget(lblName, 0, 0);
    fields->addWidget(txtName, 0, 1);
    fields->addWidget(lblLabel, 1, 0);
    fields->addWidget(txtLabel, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    const int margin = pixelsOfTwips(180);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    new BorderShape(this, pixelsOfTwips(25));

    // In modify mode the fields start from the stored name and label; a scheme that is gone leaves
    // them empty, so the button starts disabled.
    if (!isNew) {
        const auto scheme = catalogue::ReadDiscountScheme(db, code);
        if (!scheme)
            ui::current().message(QString::number(scheme.error().number) + scheme.error().description);
        else if (scheme.value()) {
            txtName->setText(scheme.value()->name);
            txtLabel->setText(scheme.value()->label);
        }
    }
    // Run once before the signals are connected, so the button matches the text filled in above.
    enableCreate();
    connect(txtName, &QLineEdit::textChanged, this, &frmNewDiscount::enableCreate);
    connect(txtLabel, &QLineEdit::textChanged, this, &frmNewDiscount::enableCreate);
    connect(cmdCreate, &QPushButton::clicked, this, &frmNewDiscount::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmNewDiscount::~frmNewDiscount() = default;

// Blanks count as content.
void frmNewDiscount::enableCreate()
{
    cmdCreate->setEnabled(!txtName->text().isEmpty() && !txtLabel->text().isEmpty());
}

void frmNewDiscount::cmdCreate_Click()
{
    const QString title = m_isNew ? items::newDiscountTitle() : items::editDiscountTitle();
    // Starts at Ok, so only a failed name check from either branch shows a message.
    items::NameCheck check = items::NameCheck::Ok;
    int code = m_code;
    if (m_isNew) {
        // Creating writes the scheme at once and returns both its name check and its new code.
        const auto made = items::CreateDiscountScheme(m_db, txtName->text(), txtLabel->text());
        if (!made) {
            showNumberedError(made.error());
            return;
        }
        check = made->check;
        code = made->code;
    } else {
        // Renaming keeps m_code and returns only the name check.
        const auto renamed = items::RenameDiscountScheme(m_db, m_code, txtName->text(), txtLabel->text());
        if (!renamed) {
            showNumberedError(renamed.error());
            return;
        }
        check = renamed.value();
    }
    if (check != items::NameCheck::Ok) {
        // Any check other than Ok or Duplicate is shown as the empty-name message.
        ui::current().message(check == items::NameCheck::Duplicate ? items::duplicateDiscountText()
                                                            : items::emptyDiscountNameText(),
                              ui::Icon::Information, title);
        txtName->setFocus();
        // Selects from the start as many characters as the trimmed name has: "Sale  " selects its
        // four letters.
        txtName->setSelection(0, txtName->text().trimmed().size());
        return;
    }
    // Set only on success; openNameDialog reads it through storedCode to choose the scheme to
    // show.
    m_stored = code;
    accept();
}

} // namespace kv
