/*
 * Builds two small dialogs that store an option set, or one element of the manager's current set,
 * straight into the manager's database when Create or Modify is pressed. Both use the same
 * helpers: textBox caps the typed length, layOut places the caption and box rows over the two
 * buttons and wires Cancel, and showError reports a failed database call. The constructor chooses
 * between create and modify mode. In modify mode it fills the boxes from the manager's current set
 * or element and keeps that code or id for the store call. A stored name that is Empty or
 * Duplicate keeps the dialog open. A clean store updates the manager's flags and accepts.
 */
#include "builder/items/frmNewItemSet.h"

#include "builder/items/OptionSets.h"
#include "builder/items/frmItemSets.h"
#include "catalogue-db/TextColumns.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// Names, labels and elements are typed with at most this many characters.
constexpr int kSetTextLength = catalogue::kOrderDataNameLength;

// Each box gets an object name, so label buddies and tests can find it, and the same length cap as
// every other box in these dialogs.
QLineEdit *textBox(const char *name)
{
    auto *box = new QLineEdit;
    box->setObjectName(QLatin1StringView(name));
    box->setMaxLength(kSetTextLength);
    return box;
}

// The rows of boxes over the two buttons, and the decorative rectangle.
BorderShape *layOut(QDialog *dialog, const QList<QPair<QLabel *, QLineEdit *>> &rows, QPushButton *create,
                    QPushButton *cancel)
{
    // Captions go in column 0 and boxes in column 1, one grid row per pair in the order given.
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &[caption, box] : rows) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    auto *buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(create);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(dialog);
    // Margins are given in twips, converted here to pixels; 180 twips is an eighth of an inch.
    const int margin = pixelsOfTwips(180);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // 4800 twips is three and a third inches, so a dialog with short captions still keeps its
    // boxes wide.
    dialog->setMinimumWidth(pixelsOfTwips(4800));
    create->setDefault(true);
    // Only Cancel is wired here. Each dialog connects Create to its own handler, which accepts
    // only after a store succeeds.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The rectangle is returned so the caller can keep it in its Shape1 member.
    return new BorderShape(dialog, pixelsOfTwips(25));
}

void showError(const Error &error)
{
    ui::current().message(error.description);
}

} // namespace

// ---- frmNewItemSet ---------------------------------------------------------

frmNewItemSet::frmNewItemSet(frmItemSets &manager, bool isNew_, QWidget *parent)
    : QDialog(parent), isNew(isNew_), m_manager(manager)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmNewItemSet"));
    setWindowTitle(QStringLiteral("New Item Set"));
    // Only the title bar and the close button are shown, with no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    txtName = textBox("txtName");
    lblName = label(QStringLiteral("&Name:"), "lblName", txtName);
    txtLabel = textBox("txtLabel");
    lblLabel = label(QStringLiteral("&Label:"), "lblLabel", txtLabel);
    cmdCreate = commandButton(QStringLiteral("&Create"), "cmdCreate");
    cmdCancel = commandButton(QStringLiteral("Cancel"), "cmdCancel");
    Shape1 = layOut(this, {{lblName, txtName}, {lblLabel, txtLabel}}, cmdCreate, cmdCancel);

    // Both boxes feed the same check, so Create is enabled only when both are filled.
    connect(txtName, &QLineEdit::textChanged, this, &frmNewItemSet::textChanged);
    connect(txtLabel, &QLineEdit::textChanged, this, &frmNewItemSet::textChanged);
    connect(cmdCreate, &QPushButton::clicked, this, &frmNewItemSet::cmdCreate_Click);

    // Form_Load
    if (isNew) {
        setWindowTitle(QStringLiteral("Create New Set"));
        cmdCreate->setText(QStringLiteral("&Create"));
        // A new set starts with two empty boxes, so Create stays disabled until textChanged sees
        // text in both.
        cmdCreate->setEnabled(false);
        return;
    }
    setWindowTitle(QStringLiteral("Modify  Set"));
    cmdCreate->setText(QStringLiteral("&Modify"));
    // With no current set, the boxes stay empty and m_setCode stays 0.
    if (const catalogue::OptionSet *set = m_manager.currentSet()) {
        m_setCode = set->code;
        txtName->setText(set->name);
        txtLabel->setText(set->label);
    }
    // Needed when no current set was found: no setText ran, so no textChanged signal fired, and
    // Modify would otherwise stay enabled on empty boxes.
    textChanged();
}

void frmNewItemSet::textChanged()
{
    // Blanks count here; a name of blanks only is refused when stored.
    cmdCreate->setEnabled(!txtName->text().isEmpty() && !txtLabel->text().isEmpty());
}

void frmNewItemSet::refuseName(const QString &text)
{
    // Focus goes back to the name box, and the caller returns before accept, so the user can
    // correct the name in place.
    ui::current().message(text, ui::Icon::Information, items::newSetTitle());
    txtName->setFocus();
}

void frmNewItemSet::cmdCreate_Click()
{
    db::Database &db = m_manager.database();
    const QString name = txtName->text();
    const QString label = txtLabel->text();
    // Holds the name check and the set's code in the same shape for both branches.
    items::NameStore store;
    if (isNew) {
        const auto created = items::CreateOptionSet(db, name, label);
        // A failed result means the database call itself failed; a refused name comes back as a
        // successful value carrying its check.
        if (!created) {
            showError(created.error());
            return;
        }
        store = created.value();
    } else {
        const auto modified = items::ModifyOptionSet(db, m_setCode, name, label);
        if (!modified) {
            showError(modified.error());
            return;
        }
        // ModifyOptionSet returns only the check, so it is paired with the code already held to
        // fill the same NameStore.
        store = {modified.value(), m_setCode};
    }
    // Database errors are handled first, then name refusals; only a clean store reaches the
    // manager.
    if (store.check == items::NameCheck::Empty) {
        refuseName(items::emptySetNameText());
        return;
    }
    if (store.check == items::NameCheck::Duplicate) {
        refuseName(items::duplicateSetText());
        return;
    }
    m_manager.noteStoredSet(store.code);
    // isElement is set false here and true by the element dialog, so the manager can tell which
    // kind of change came last.
    m_manager.isChange = true;
    m_manager.isElement = false;
    accept();
}

void frmNewItemSet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when restoring a minimised
    // window. Centring only on the program's own show keeps a restored dialog where the user left
    // it.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

// ---- frmNewItemSetElement --------------------------------------------------

frmNewItemSetElement::frmNewItemSetElement(frmItemSets &manager, bool isNew_, QWidget *parent)
    : QDialog(parent), isNew(isNew_), m_manager(manager)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmNewItemSetElement"));
    setWindowTitle(QStringLiteral("New Item Set Element"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    txtElement = textBox("txtElement");
    lblElement = label(QStringLiteral("&Name:"), "lblElement", txtElement);
    cmdCreate = commandButton(QStringLiteral("&Create"), "cmdCreate");
    // Starts disabled. In modify mode the setText below emits textChanged, and the lambda then
    // enables the button for non-blank text.
    cmdCreate->setEnabled(false);
    cmdCancel = commandButton(QStringLiteral("Cancel"), "cmdCancel");
    Shape1 = layOut(this, {{lblElement, txtElement}}, cmdCreate, cmdCancel);

    connect(txtElement, &QLineEdit::textChanged, this,
            [this](const QString &text) { cmdCreate->setEnabled(!text.trimmed().isEmpty()); });
    connect(cmdCreate, &QPushButton::clicked, this, &frmNewItemSetElement::cmdCreate_Click);

    // Form_Load
    if (const catalogue::OptionSet *set = m_manager.currentSet())
        m_setCode = set->code;
    if (isNew) {
        setWindowTitle(QStringLiteral("New Element"));
        cmdCreate->setText(QStringLiteral("C&reate"));
        return;
    }
    setWindowTitle(QStringLiteral("Modify Element"));
    cmdCreate->setText(QStringLiteral("&Modify"));
    // With no chosen element, m_elementId stays 0 and the box stays empty, so Modify stays
    // disabled.
    if (const auto element = m_manager.currentElement()) {
        m_elementId = element->id;
        txtElement->setText(element->text);
    }
}

void frmNewItemSetElement::refuseText(const QString &text)
{
    ui::current().message(text, ui::Icon::Information, items::newSetTitle());
    txtElement->setFocus();
}

void frmNewItemSetElement::cmdCreate_Click()
{
    db::Database &db = m_manager.database();
    const QString text = txtElement->text();
    items::NameCheck check = items::NameCheck::Ok;
    if (isNew) {
        const auto added = items::AddSetElement(db, m_setCode, text);
        if (!added) {
            showError(added.error());
            return;
        }
        // AddSetElement returns a value with a check field, while ModifySetElement returns the
        // check itself.
        check = added->check;
    } else {
        const auto modified = items::ModifySetElement(db, m_setCode, m_elementId, text);
        if (!modified) {
            showError(modified.error());
            return;
        }
        check = modified.value();
    }
    if (check == items::NameCheck::Empty) {
        refuseText(items::emptyElementText());
        return;
    }
    if (check == items::NameCheck::Duplicate) {
        refuseText(items::duplicateElementText());
        return;
    }
    // The element list is refreshed before the dialog closes. accept() only records the result and
    // hides the dialog, so the flag set after it is still set before control returns.
    m_manager.refreshElements();
    accept();
    m_manager.isElement = true;
}

void frmNewItemSetElement::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace kv
