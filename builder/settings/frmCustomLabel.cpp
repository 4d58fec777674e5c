/*
 * Lets the user rename the captions of one catalogue's order-form labels or, when isWeb, its web
 * order labels. fillLabelList reads the rows into m_labels and fills cmbLabel with one entry per
 * row whose item data is the row's id; cmbLabel_Click then shows the selected row's default and
 * current caption. Change Label writes through storeCaption and reloads the list, while OK stores
 * the box's text only when it differs from the row. The shared OrderListPositions keeps the index
 * of the last stored entry for the next opening.
 */
#include "builder/settings/frmCustomLabel.h"

#include "catalogue-db/TextColumns.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// The line edit's maximum length comes from the catalogue's caption length, so typing stops at
// what the column holds.
constexpr int kCaptionLength = catalogue::kOrderCaptionLength;

// Web labels use topic 722 and order-form labels 721; the same value goes to the Help button and
// to SetHelpContext.
int helpTopic(bool isWeb)
{
    return isWeb ? 722 : 721;
}

QLabel *caption(const QString &text, const char *name)
{
    auto *l = PlainLabel(text);
    l->setObjectName(QLatin1StringView(name));
    return l;
}

} // namespace

frmCustomLabel::frmCustomLabel(db::Database &db, int catalogCode, bool isWeb_,
                               settings::OrderListPositions &positions, QWidget *parent)
    : QDialog(parent), isWeb(isWeb_), m_db(db), m_catalogCode(catalogCode), m_positions(positions)
{
    setObjectName(QStringLiteral("frmCustomLabel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    setFont(dialogFont());

    fraLabels = new QGroupBox(QStringLiteral("Custom Labelling"));
    fraLabels->setObjectName(QStringLiteral("fraLabels"));
    lblLabelToChange = caption(QStringLiteral("Label To Change"), "lblLabelToChange");
    cmbLabel = new QComboBox;
    cmbLabel->setObjectName(QStringLiteral("cmbLabel"));
    lblDefaultCaption = caption(QStringLiteral("Default Label"), "lblDefaultCaption");
    lblDefault = caption(QString(), "lblDefault");
    lblDefault->setFrameShape(QFrame::Panel);
    lblDefault->setFrameShadow(QFrame::Sunken);
    lblNewLabel = caption(QStringLiteral("New Label Text"), "lblNewLabel");
    txtLabel = new QLineEdit;
    txtLabel->setObjectName(QStringLiteral("txtLabel"));
    txtLabel->setMaxLength(kCaptionLength);
    Command1 = dialogButton(QStringLiteral("Change &Label"), "Command1", this);
    cmdOK = dialogButton(QStringLiteral("&OK"), "cmdOK", this);
    cmdOK->setDefault(true);
    cmdCancel = dialogButton(QStringLiteral("&Cancel"), "cmdCancel", this);
    cmdHelp = dialogButton(QStringLiteral("&Help"), "cmdHelp", this);

    auto *grid = new QGridLayout(fraLabels);
    grid->addWidget(lblLabelToChange, 0, 0);
    grid->addWidget(cmbLabel, 0, 1);
    grid->addWidget(lblDefaultCaption, 1, 0);
    grid->addWidget(lblDefault, 1, 1);
    grid->addWidget(lblNewLabel, 2, 0);
    grid->addWidget(txtLabel, 2, 1);
    grid->addWidget(Command1, 3, 1, Qt::AlignRight);
    auto *column = dialogColumn(this);
    column->addWidget(fraLabels);
    column->addLayout(buttonRow({cmdOK, cmdCancel, cmdHelp}));
    setMinimumWidth(pixelsOfTwips(5400));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    // activated fires only when the user picks an entry, not when code sets the index, which is
    // why fillLabelList calls cmbLabel_Click itself.
    connect(cmbLabel, &QComboBox::activated, this, &frmCustomLabel::cmbLabel_Click);
    connect(Command1, &QPushButton::clicked, this, &frmCustomLabel::Command1_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmCustomLabel::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(helpTopic(isWeb)); });

    // Form_Load
    SetHelpContext(this, helpTopic(isWeb));
    fillLabelList();
}

void frmCustomLabel::fillLabelList()
{
    cmbLabel->clear();
    auto labels = catalogue::ReadOrderLabels(m_db, isWeb ? settings::LabelTable::Web : settings::LabelTable::Order,
                                             m_catalogCode);
    if (!labels) {
        // On a failed read m_labels is emptied too, so the combo and m_labels agree and
        // selectedLabel finds no row.
        ui::current().message(QStringLiteral("Error:") + labels.error().description);
        m_labels.clear();
    } else {
        m_labels = std::move(labels.value());
    }
    for (const catalogue::OrderLabel &label : m_labels)
        cmbLabel->addItem(kv::text::ShownLine(label.labelName), label.id);
    // A position remembered from a longer list selects this list's last entry.
    cmbLabel->setCurrentIndex(catalogue::PositionInList(m_positions.labelPosition, cmbLabel->count()));
    cmbLabel_Click();
}

// Returns a pointer into m_labels, which holds only until the next fillLabelList replaces the
// vector.
const catalogue::OrderLabel *frmCustomLabel::selectedLabel() const
{
    const int index = cmbLabel->currentIndex();
    if (index < 0)
        return nullptr;
    // Equal captions are told apart by the entry's ID.
    const int id = cmbLabel->itemData(index).toInt();
    for (const catalogue::OrderLabel &label : m_labels) {
        if (label.id == id)
            return &label;
    }
    return nullptr;
}

void frmCustomLabel::cmbLabel_Click()
{
    const catalogue::OrderLabel *label = selectedLabel();
    SetPlainText(lblDefault, label ? label->defaultName : QString());
    txtLabel->setText(label ? label->labelName : QString());
    // Without a row there is nothing to rename.
    txtLabel->setEnabled(label != nullptr);
    Command1->setEnabled(label != nullptr);
}

bool frmCustomLabel::storeCaption()
{
    const catalogue::OrderLabel *label = selectedLabel();
    // No row selected counts as success, so OK can still close the dialog.
    if (!label)
        return true;
    const auto stored = settings::RenameOrderLabel(
        m_db, isWeb ? settings::LabelTable::Web : settings::LabelTable::Order, label->id, txtLabel->text());
    if (!stored) {
        ui::current().message(QStringLiteral("Error:") + stored.error().description);
        return false;
    }
    // Recorded only after a successful write, and before Command1_Click reloads, so the reload
    // reselects the entry just renamed.
    m_positions.labelPosition = cmbLabel->currentIndex();
    return true;
}

void frmCustomLabel::Command1_Click()
{
    if (!storeCaption())
        return;
    fillLabelList();
    cmbLabel->setFocus();
}

void frmCustomLabel::cmdOK_Click()
{
    // A caption typed but not yet stored is stored now rather than lost.
    const catalogue::OrderLabel *label = selectedLabel();
    // An unchanged caption needs no write; a failed write keeps the dialog open with the typed
    // text.
    if (label && txtLabel->text() != label->labelName && !storeCaption())
        return;
    accept();
}

void frmCustomLabel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres only on shows the program asks for, not on those the window system sends.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace kv
