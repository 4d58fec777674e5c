/*
 * The option set window's behaviour: it builds the controls, keeps the sets read from the database
 * in m_sets with m_current as the index of the one shown, and keeps that set's elements in
 * m_elements. Activate is the single path that reads everything again. It runs when the program
 * shows the window and after each child dialog closes through openChild. It lists the sets (unless
 * isElement holds), makes the last stored set current when isChange holds, shows it, and lists its
 * elements. Buttons write at once through the items and catalogue calls, and any failed Result
 * goes to a message box. The child dialogs get the window itself, so they can set isChange or
 * isElement and call noteStoredSet before Activate reads them.
 */
#include "builder/items/frmItemSets.h"

#include "builder/items/OrderInformation.h"
#include "builder/items/frmNewItemSet.h"
#include "platform/db/Database.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// The same topic serves cmdHelp and SetHelpContext, so the two stay in step.
constexpr int kHelpTopic = 410;

// Shows only the description of the error; Activate adds the error number itself.
void showError(const Error &error, ui::Icon icon = ui::Icon::None, const QString &title = {})
{
    ui::current().message(error.description, icon, title);
}

} // namespace

frmItemSets::frmItemSets(db::Database &db, int itemCode, QWidget *parent)
    : QDialog(parent), m_db(db), m_itemCode(itemCode)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmItemSets"));
    setWindowTitle(QStringLiteral("Item Sets"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    fraSets = new QGroupBox(QStringLiteral("&Sets"));
    fraSets->setObjectName(QStringLiteral("fraSets"));
    comboSets = new QComboBox;
    comboSets->setObjectName(QStringLiteral("comboSets"));
    comboSets->setEditable(true);
    // Typing in the text part changes nothing: only a chosen entry does.
    comboSets->setInsertPolicy(QComboBox::NoInsert);
    lblLabel = PlainLabel(QStringLiteral("Label:"));
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    txtSetLebel = new QLineEdit;
    txtSetLebel->setObjectName(QStringLiteral("txtSetLebel"));
    txtSetLebel->setEnabled(false);
    cmdNewSet = commandButton(QStringLiteral("New"), "cmdNewSet");
    cmdModifySet = commandButton(QStringLiteral("Modify"), "cmdModifySet");
    cmdDeleteSet = commandButton(QStringLiteral("Delete"), "cmdDeleteSet");
    auto *setGrid = new QGridLayout(fraSets);
    setGrid->addWidget(comboSets, 0, 0, 1, 2);
    setGrid->addWidget(lblLabel, 1, 0);
    setGrid->addWidget(txtSetLebel, 1, 1);
    auto *setButtons = new QVBoxLayout;
    for (QPushButton *b : {cmdNewSet, cmdModifySet, cmdDeleteSet})
        setButtons->addWidget(b);
    setButtons->addStretch();
    setGrid->addLayout(setButtons, 0, 2, 3, 1);
    setGrid->setRowStretch(2, 1);

    fraElements = new QGroupBox(QStringLiteral("Set &Elements"));
    fraElements->setObjectName(QStringLiteral("fraElements"));
    listElements = new QListWidget;
    listElements->setObjectName(QStringLiteral("listElements"));
    listElements->setSortingEnabled(false);
    cmdNewElement = commandButton(QStringLiteral("New"), "cmdNewElement");
    cmdModifyElement = commandButton(QStringLiteral("Modify"), "cmdModifyElement");
    cmdDeleteElement = commandButton(QStringLiteral("Delete"), "cmdDeleteElement");
    cmdModifyElement->setEnabled(false);
    cmdDeleteElement->setEnabled(false);
    auto *elementRow = new QHBoxLayout(fraElements);
    elementRow->addWidget(listElements, 1);
    auto *elementButtons = new QVBoxLayout;
    for (QPushButton *b : {cmdNewElement, cmdModifyElement, cmdDeleteElement})
        elementButtons->addWidget(b);
    elementButtons->addStretch();
    elementRow->addLayout(elementButtons);

    cmdAddSet = commandButton(QStringLiteral("&Add Set To Item"), "cmdAddSet");
    cmdAddSet->setDefault(true);
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");
    cmdCancel = commandButton(QStringLiteral("Cancel"), "cmdCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {cmdAddSet, cmdHelp, cmdCancel})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    // Margins and the minimum size are given in twips and turned into pixels by pixelsOfTwips.
    const int margin = pixelsOfTwips(180);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(fraSets);
    layout->addWidget(fraElements, 1);
    layout->addLayout(buttons);
    setMinimumSize(pixelsOfTwips(6000), pixelsOfTwips(5400));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    // activated fires only on a user's choice, not on clear, addItem or setEditText, so refilling
    // the combo never re-enters comboSets_Click.
    connect(comboSets, &QComboBox::activated, this, &frmItemSets::comboSets_Click);
    connect(cmdNewSet, &QPushButton::clicked, this, &frmItemSets::cmdNewSet_Click);
    connect(cmdModifySet, &QPushButton::clicked, this, &frmItemSets::cmdModifySet_Click);
    connect(cmdDeleteSet, &QPushButton::clicked, this, &frmItemSets::cmdDeleteSet_Click);
    connect(cmdNewElement, &QPushButton::clicked, this, &frmItemSets::cmdNewElement_Click);
    connect(cmdModifyElement, &QPushButton::clicked, this, &frmItemSets::cmdModifyElement_Click);
    connect(cmdDeleteElement, &QPushButton::clicked, this, &frmItemSets::cmdDeleteElement_Click);
    connect(cmdAddSet, &QPushButton::clicked, this, &frmItemSets::cmdAddSet_Click);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The selection can change without the current row changing, so clicks and focus changes
    // (through the event filter) also recompute the element buttons.
    connect(listElements, &QListWidget::currentRowChanged, this, &frmItemSets::updateElementButtons);
    connect(listElements, &QListWidget::itemClicked, this, &frmItemSets::updateElementButtons);
    listElements->installEventFilter(this);

    // Form_Load
    SetHelpContext(this, kHelpTopic);
    isElement = false;
}

// The pointer points into m_sets and is good only until refreshSets refills it; m_current is -1
// when no set exists.
const catalogue::OptionSet *frmItemSets::currentSet() const
{
    if (m_current < 0 || m_current >= int(m_sets.size()))
        return nullptr;
    return &m_sets[size_t(m_current)];
}

void frmItemSets::refreshSets()
{
    // Rereading would reset the current set to the first one after the element dialog changed only
    // elements.
    if (isElement)
        return;
    comboSets->clear();
    auto sets = catalogue::ListOptionSets(m_db);
    if (!sets) {
        m_sets.clear();
        m_current = -1;
        showError(sets.error());
        return;
    }
    m_sets = std::move(sets.value());
    for (const catalogue::OptionSet &set : m_sets)
        comboSets->addItem(set.name);
    // The first set becomes current, so with three sets m_current is 0; with none it is -1.
    m_current = m_sets.empty() ? -1 : 0;
}

void frmItemSets::refreshElements()
{
    listElements->clear();
    m_elements.clear();
    // Dropping m_element means Modify must pick an element again after each refresh.
    m_element.reset();
    const catalogue::OptionSet *set = currentSet();
    // An element can be added only while a set is current.
    cmdNewElement->setEnabled(set != nullptr);
    if (!set)
        return;
    auto elements = catalogue::ListSetElements(m_db, set->code);
    if (!elements) {
        showError(elements.error());
        return;
    }
    m_elements = std::move(elements.value());
    for (const catalogue::SetElement &element : m_elements)
        listElements->addItem(element.text);
}

void frmItemSets::showCurrentSet()
{
    const catalogue::OptionSet *set = currentSet();
    // The combo is editable, so its text is set directly; with no set it is cleared.
    comboSets->setEditText(set ? set->name : QString());
    txtSetLebel->setText(set ? set->label : QString());
}

void frmItemSets::Activate()
{
    // The list is read again here, so a failure of the database shows once
    // with its number, and the window shows what it has.
    const auto sets = catalogue::ListOptionSets(m_db);
    if (!sets) {
        ui::current().message(QString::number(sets.error().number) + sets.error().description);
        return;
    }
    // This never enables Modify and Delete; only noteStoredSet does.
    if (sets->empty()) {
        cmdDeleteSet->setEnabled(false);
        cmdModifySet->setEnabled(false);
    }
    refreshSets();
    if (isChange) {
        // Looks for the stored set by code; with codes 4, 7, 9 and m_lastStoredSet 9, m_current
        // becomes 2. With no match it stays where refreshSets left it.
        for (size_t i = 0; i < m_sets.size(); ++i)
            if (m_sets[i].code == m_lastStoredSet)
                m_current = int(i);
        isChange = false;
    }
    if (currentSet())
        showCurrentSet();
    refreshElements();
}

void frmItemSets::comboSets_Click()
{
    // Matches the typed or chosen name, trimmed and ignoring case; the first match wins, and with
    // no match nothing changes.
    const QString name = comboSets->currentText().trimmed();
    for (size_t i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_current = int(i);
            txtSetLebel->setText(m_sets[i].label);
            refreshElements();
            return;
        }
    }
}

void frmItemSets::openChild(QDialog &dialog)
{
    // exec blocks until the dialog closes; Activate then shows what the dialog wrote and reads the
    // flags it set.
    dialog.exec();
    Activate();
}

void frmItemSets::cmdNewSet_Click()
{
    // true creates a set; the dialog reports back through this window.
    frmNewItemSet dialog(*this, true, this);
    openChild(dialog);
}

void frmItemSets::cmdModifySet_Click()
{
    // Modify needs a current set to rename.
    if (!currentSet())
        return;
    frmNewItemSet dialog(*this, false, this);
    openChild(dialog);
}

void frmItemSets::cmdDeleteSet_Click()
{
    if (ui::current().ask(items::deleteSetQuestion(), ui::Buttons::YesNo, ui::Icon::Question,
                          QStringLiteral("Delete Confirm"))
        != ui::Answer::Yes)
        return;
    // The question is asked before checking that a set exists.
    const catalogue::OptionSet *set = currentSet();
    if (!set)
        return;
    const auto deleted = items::DeleteOptionSet(m_db, set->code);
    if (!deleted) {
        showError(deleted.error());
        return;
    }
    // On InUse the user sees the in-use message and the list is not reread.
    if (deleted.value() == items::DeleteCheck::InUse) {
        ui::current().message(items::setInUseText(), ui::Icon::Information, items::deleteSetTitle());
        return;
    }
    txtSetLebel->clear();
    // Clears isElement so refreshSets lists the sets again; the last set then becomes current, so
    // with five left m_current is 4.
    isElement = false;
    refreshSets();
    if (m_sets.empty()) {
        cmdDeleteSet->setEnabled(false);
        cmdModifySet->setEnabled(false);
    } else {
        m_current = int(m_sets.size()) - 1;
        showCurrentSet();
    }
    // Elements are reread for whichever set is current now, or cleared when none is.
    refreshElements();
}

void frmItemSets::cmdNewElement_Click()
{
    if (!currentSet())
        return;
    // true creates an element in the current set.
    frmNewItemSetElement dialog(*this, true, this);
    openChild(dialog);
}

std::optional<catalogue::SetElement> frmItemSets::selectedElement() const
{
    // The row must be selected, not only current.
    const QListWidgetItem *item = listElements->currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    // Matching is by text, so among elements with the same text the first one is returned.
    for (const catalogue::SetElement &element : m_elements)
        if (element.text == item->text())
            return element;
    return std::nullopt;
}

void frmItemSets::cmdModifyElement_Click()
{
    const auto element = selectedElement();
    if (!element)
        return;
    // The element dialog reads this through currentElement, so it is set before the dialog opens.
    m_element = element;
    frmNewItemSetElement dialog(*this, false, this);
    openChild(dialog);
}

void frmItemSets::cmdDeleteElement_Click()
{
    if (ui::current().ask(items::deleteElementQuestion(), ui::Buttons::YesNo, ui::Icon::Question,
                          QStringLiteral("Delete Confirm"))
        != ui::Answer::Yes)
        return;
    const catalogue::OptionSet *set = currentSet();
    const auto element = selectedElement();
    // With no set or no selected element nothing is deleted, but the buttons and list are still
    // updated.
    if (set && element) {
        const auto deleted = items::DeleteSetElement(m_db, set->code, element->id);
        if (!deleted) {
            showError(deleted.error(), ui::Icon::Information);
            return;
        }
    }
    // Counts the rows of SetDetail across all sets; the buttons are disabled only when that whole
    // table is empty.
    const auto anyElement = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SetDetail"));
    if (!anyElement) {
        showError(m_db.lastError(), ui::Icon::Information);
        return;
    }
    if (anyElement->toInt() == 0) {
        cmdModifyElement->setEnabled(false);
        cmdDeleteElement->setEnabled(false);
    }
    refreshElements();
}

void frmItemSets::cmdAddSet_Click()
{
    // With no current set the window closes without linking.
    if (const catalogue::OptionSet *set = currentSet()) {
        // No test for an existing link: a set may be linked twice.
        const Result<void> linked = items::AddItemSetLink(m_db, m_itemCode, set->code);
        if (!linked) {
            showError(linked.error(), ui::Icon::Information, items::addSetTitle());
            // A set deleted by another program leaves the list: it shows
            // what can still be added.
            if (linked.error().number == db::ErrRecordDeleted) {
                isElement = false;
                Activate();
            }
            return;
        }
    }
    // Closes with Accepted once a link is written, or when there was no set to link.
    accept();
}

void frmItemSets::updateElementButtons()
{
    const QListWidgetItem *item = listElements->currentItem();
    // A current row that is not selected counts as no selection.
    const bool selected = item && item->isSelected();
    cmdModifyElement->setEnabled(selected);
    cmdDeleteElement->setEnabled(selected);
}

bool frmItemSets::eventFilter(QObject *watched, QEvent *event)
{
    // Only reacts to focus changes on the list; the event is then passed on to the base class
    // unchanged.
    if (watched == listElements && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateElementButtons();
    return QDialog::eventFilter(watched, event);
}

void frmItemSets::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show that comes from the window system, such as a restore, neither recentres the window
    // nor rereads the database.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
    Activate();
}

// The stored code is used only by an activation that finds isChange set.
void frmItemSets::noteStoredSet(int code)
{
    m_lastStoredSet = code;
    cmdDeleteSet->setEnabled(true);
    cmdModifySet->setEnabled(true);
}

void frmItemSets::showAddSet(bool shown)
{
    cmdAddSet->setVisible(shown);
}

void frmItemSets::setCancelCaption(const QString &caption)
{
    cmdCancel->setText(caption);
}

void ShowItemSetsForItem(db::Database &db, QWidget *parent, int itemCode)
{
    // Built with its defaults, so "&Add Set To Item" shows and Cancel keeps its caption; exec
    // returns once the window closes.
    frmItemSets sets(db, itemCode, parent);
    sets.exec();
}

} // namespace kv
