#include "windows/orderform/OrderFormView.h"

#include "platform/text/ShownText.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace kv::orderform {

namespace {

// Index order of the captions; both "Other Discount" captions (the amount's
// and the percentage's) take the same row.
const std::array<const char *, kCaptionCount> kDesignCaptions = {
    "Ship To:",        "Sold To",          "Notes:",        "Date",        "Telephone:",      "Fax:",
    "PO Number:",      "Ship Via:",        "Item No",       "Description", "Unit Price",      "Quantity",
    "Amount",          "Payment Method:",  "Card Number",   "Expiration Date:", "Cardholder Name:", "Subtotal:",
    "Other",           "Taxes:",           "Shipping:",     "Total:",      "Other Discount",  "Other Discount",
};

constexpr int kPercentageLength = 6;

bool isMultiLine(int index)
{
    return index <= 2;
}

// A box of several lines whose pastes and drops can be held to a number
// box's characters, as MakeNumberBox holds a line box's: a text with any
// other character (a line break too) is refused whole.
class LinesBox final : public QPlainTextEdit
{
public:
    void holdToNumbers(NumberKeys keys) { m_keys = keys; }

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override
    {
        return passes(source) && QPlainTextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        if (passes(source))
            QPlainTextEdit::insertFromMimeData(source);
    }

private:
    bool passes(const QMimeData *source) const
    {
        return !m_keys || (source->hasText() && NumberTextPasses(source->text(), *m_keys));
    }

    std::optional<NumberKeys> m_keys;
};

QPushButton *button(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1StringView(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString designCaption(int index)
{
    return QString::fromLatin1(kDesignCaptions.at(index));
}

QString termsDesignCaption()
{
    return QStringLiteral("Terms");
}

OrderFormView::OrderFormView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrderFormView"));
    buildControls();

    // Screen order from the top left: the two addresses with the top
    // buttons, the order's details, the notes, the order lines, then the
    // payment at the left and the amounts at the right, the buttons below.
    auto *column = new QVBoxLayout(this);
    buildAddresses(column);
    buildDetails(column);
    buildLines(column);
    buildPaymentAndTotals(column);
    buildButtons(column);
    // The focus follows the screen order: the sold-to box first.
    setTabOrder(txtForm[1], txtForm[0]);

    applyCaptions({});
}

void OrderFormView::buildControls()
{
    for (int i = 0; i < kCaptionCount; ++i) {
        lblForm[i] = PlainLabel(designCaption(i));
        lblForm[i]->setObjectName(QStringLiteral("lblForm_%1").arg(i));
    }
    for (int i = 0; i < kBoxCount; ++i) {
        QWidget *box = nullptr;
        if (isMultiLine(i)) {
            auto *edit = new LinesBox;
            edit->setTabChangesFocus(true);
            edit->setVerticalScrollBarPolicy(i == 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            box = edit;
        } else {
            auto *edit = new QLineEdit;
            if (i >= kFirstAmountBox && i <= kLastAmountBox) {
                edit->setAlignment(Qt::AlignRight);
                LockTextBox(edit);
            }
            if (i == kPercentageBox)
                edit->setMaxLength(kPercentageLength);
            box = edit;
        }
        box->setObjectName(QStringLiteral("txtForm_%1").arg(i));
        box->installEventFilter(this);
        txtForm[i] = box;
    }
    ShipVia = new QComboBox;
    ShipVia->setObjectName(QStringLiteral("ShipVia"));
    ShipVia->setEditable(true);
    PaymentMethod = new QComboBox;
    PaymentMethod->setObjectName(QStringLiteral("PaymentMethod"));
    PaymentMethod->setEditable(true);
    Items = new QTreeWidget;
    Items->setObjectName(QStringLiteral("Items"));
    Items->setRootIsDecorated(false);
    Items->setColumnCount(kColumnCount);
    Label1 = PlainLabel(QStringLiteral("%"));
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdBack = button(QStringLiteral("&Back"), "cmdBack");
    cmdClear = button(QStringLiteral("Clear &All"), "cmdClear");
    cmdCompanyInfo = button(QStringLiteral("Company &Info"), "cmdCompanyInfo");
    cmdTerms = button(termsDesignCaption(), "cmdTerms");
    cmdEmail = button(QStringLiteral("&Email"), "cmdEmail");
    cmdPrint = button(QStringLiteral("&Print"), "cmdPrint");
    cmdPrint->setEnabled(false);
    cmdCancel = button(QStringLiteral("Cancel"), "cmdCancel");
}

// Each address box stands under its own caption (box 1 under "Sold To", box
// 0 under "Ship To:"), since the mailed and printed order label box 0 as the
// ship-to address: a box under the other caption would send the buyer's
// addresses swapped.
void OrderFormView::buildAddresses(QBoxLayout *column)
{
    auto *top = new QGridLayout;
    top->addWidget(lblForm[1], 0, 0);
    top->addWidget(txtForm[1], 1, 0);
    top->addWidget(lblForm[0], 0, 1);
    top->addWidget(txtForm[0], 1, 1);
    auto *topButtons = new QVBoxLayout;
    topButtons->addWidget(cmdBack);
    topButtons->addWidget(cmdClear);
    topButtons->addStretch();
    top->addLayout(topButtons, 0, 2, 2, 1);
    column->addLayout(top);
}

void OrderFormView::buildDetails(QBoxLayout *column)
{
    auto *details = new QGridLayout;
    const std::array<std::pair<int, QWidget *>, 5> detailBoxes = {{
        {3, txtForm[3]}, {4, txtForm[4]}, {5, txtForm[5]}, {6, txtForm[6]}, {7, ShipVia},
    }};
    int col = 0;
    for (const auto &[caption, box] : detailBoxes) {
        details->addWidget(lblForm[caption], 0, col);
        details->addWidget(box, 1, col);
        ++col;
    }
    column->addLayout(details);
    column->addWidget(lblForm[2]);
    column->addWidget(txtForm[2]);
}

void OrderFormView::buildLines(QBoxLayout *column)
{
    Items->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(Items, 1);
}

void OrderFormView::buildPaymentAndTotals(QBoxLayout *column)
{
    auto *bottom = new QHBoxLayout;
    auto *payment = new QGridLayout;
    const std::array<std::pair<int, QWidget *>, 4> paymentBoxes = {{
        {13, PaymentMethod}, {14, txtForm[7]}, {15, txtForm[8]}, {16, txtForm[9]},
    }};
    int row = 0;
    for (const auto &[caption, box] : paymentBoxes) {
        payment->addWidget(lblForm[caption], row, 0);
        payment->addWidget(box, row, 1);
        ++row;
    }
    bottom->addLayout(payment, 1);

    auto *amounts = new QGridLayout;
    amounts->addWidget(lblForm[23], 0, 0);
    auto *percentage = new QHBoxLayout;
    percentage->addWidget(txtForm[kPercentageBox]);
    percentage->addWidget(Label1);
    amounts->addLayout(percentage, 0, 1);
    const std::array<std::pair<int, int>, 6> amountBoxes = {{{17, 10}, {18, 11}, {22, 15}, {19, 12}, {20, 13}, {21, 14}}};
    row = 1;
    for (const auto &[caption, box] : amountBoxes) {
        amounts->addWidget(lblForm[caption], row, 0);
        amounts->addWidget(txtForm[box], row, 1);
        ++row;
    }
    bottom->addLayout(amounts);
    column->addLayout(bottom);
}

void OrderFormView::buildButtons(QBoxLayout *column)
{
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdCompanyInfo, cmdTerms, cmdEmail, cmdPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    column->addLayout(buttons);
}

QPushButton *OrderFormView::buttonOf(Button which) const
{
    switch (which) {
    case Button::Back:
        return cmdBack;
    case Button::Clear:
        return cmdClear;
    case Button::CompanyInfo:
        return cmdCompanyInfo;
    case Button::Terms:
        return cmdTerms;
    case Button::Email:
        return cmdEmail;
    case Button::Print:
        return cmdPrint;
    case Button::Cancel:
        return cmdCancel;
    }
    return cmdCancel;
}

void OrderFormView::onClicked(Button which, std::function<void()> action)
{
    connect(buttonOf(which), &QPushButton::clicked, this, [this, action = std::move(action)] {
        takeEdits();
        action();
    });
}

void OrderFormView::setButtonEnabled(Button which, bool enabled)
{
    buttonOf(which)->setEnabled(enabled);
}

QString OrderFormView::caption(int index) const
{
    return lblForm.at(std::size_t(index))->text();
}

QString OrderFormView::termsCaption() const
{
    return cmdTerms->text();
}

void OrderFormView::setBoxHint(int index, const QString &hint)
{
    txtForm.at(std::size_t(index))->setToolTip(hint);
}

QString OrderFormView::shipVia() const
{
    return ShipVia->currentText();
}

QString OrderFormView::paymentMethod() const
{
    return PaymentMethod->currentText();
}

void OrderFormView::setLineHeads(const QStringList &heads, int stretchColumn)
{
    Items->setColumnCount(int(heads.size()));
    Items->setHeaderLabels(heads);
    QHeaderView *header = Items->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
}

// The rows are changed where they stand, never by emptying the list and
// filling it again: emptying resets the list's model, and the view, which
// then lays its rows out again on a later pass, repainted after such a reset
// only the rows it was told had changed (the one under the pointer, say),
// so a row that went away kept its pixels on the screen until the next
// click. Rows taken away, added or given new texts each tell the view what
// to repaint.
void OrderFormView::showLines(const std::vector<QStringList> &rows, int rightAlignedFrom)
{
    const int count = int(rows.size());
    while (Items->topLevelItemCount() > count)
        delete Items->takeTopLevelItem(Items->topLevelItemCount() - 1);
    for (int index = 0; index < count; ++index) {
        QTreeWidgetItem *row = Items->topLevelItem(index);
        if (!row) {
            row = new QTreeWidgetItem;
            Items->addTopLevelItem(row);
        }
        const QStringList &texts = rows[std::size_t(index)];
        for (int column = 0; column < std::max(Items->columnCount(), int(texts.size())); ++column) {
            row->setText(column, texts.value(column));
            row->setTextAlignment(column, column >= rightAlignedFrom ? Qt::AlignRight | Qt::AlignVCenter
                                                                     : Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // A line clicked is not left chosen once its change is shown.
    Items->clearSelection();
    Items->setCurrentItem(nullptr);
}

void OrderFormView::onLineClicked(std::function<void(int row)> action)
{
    connect(Items, &QTreeWidget::itemClicked, this,
            [this, action = std::move(action)](QTreeWidgetItem *item) {
                const int row = Items->indexOfTopLevelItem(item);
                takeEdits();
                action(row);
            });
}

QLineEdit *OrderFormView::lineBox(int index) const
{
    return qobject_cast<QLineEdit *>(txtForm.at(index));
}

QString OrderFormView::boxText(int index) const
{
    if (auto *line = lineBox(index))
        return line->text();
    return static_cast<QPlainTextEdit *>(txtForm.at(index))->toPlainText();
}

void OrderFormView::setBoxText(int index, const QString &text)
{
    if (auto *line = lineBox(index))
        line->setText(kv::text::ShownLine(text));
    else
        static_cast<QPlainTextEdit *>(txtForm.at(index))->setPlainText(kv::text::ShownText(text));
}

void OrderFormView::applyCaptions(const std::vector<catalogue::OrderLabel> &labels)
{
    QStringList heads;
    for (int i = 0; i < kCaptionCount; ++i) {
        SetPlainText(lblForm[i], catalogue::CaptionFor(labels, designCaption(i)));
        if (i >= kFirstColumnCaption && i < kFirstColumnCaption + kColumnCount)
            heads << lblForm[i]->text();
    }
    Items->setHeaderLabels(heads);
    cmdTerms->setText(kv::text::ShownLine(catalogue::CaptionFor(labels, termsDesignCaption())));
}

void OrderFormView::fillChoices(const std::vector<catalogue::OrderChoice> &ships,
                                const std::vector<catalogue::OrderChoice> &payments)
{
    for (const auto &[combo, choices] : {std::pair{ShipVia, &ships}, std::pair{PaymentMethod, &payments}}) {
        combo->clear();
        for (const catalogue::OrderChoice &choice : *choices)
            combo->addItem(kv::text::ShownLine(choice.name), choice.id);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }
}

void OrderFormView::zeroAmounts()
{
    for (int i = kFirstAmountBox; i <= kLastAmountBox; ++i)
        setBoxText(i, QStringLiteral("0.00"));
}

void OrderFormView::clearEntries()
{
    for (int i = 0; i <= kLastEntryBox; ++i)
        setBoxText(i, QString());
    for (QComboBox *combo : {ShipVia, PaymentMethod}) {
        if (combo->count() > 0) {
            combo->setCurrentIndex(0);
            // A typed text over the selected entry goes too.
            combo->setEditText(combo->itemText(0));
        } else {
            combo->setEditText(QString());
        }
    }
}

void OrderFormView::usePreviewKeys()
{
    if (m_previewKeys)
        return;
    m_previewKeys = true;
    for (int i = 0; i < kBoxCount; ++i) {
        if (QLineEdit *line = lineBox(i))
            MakeNumberBox(line, kPreviewKeys);
        else
            static_cast<LinesBox *>(txtForm.at(i))->holdToNumbers(kPreviewKeys);
    }
}

void OrderFormView::validatePercentage()
{
    setBoxText(kPercentageBox, catalogue::PercentageBoxText(boxText(kPercentageBox)));
}

void OrderFormView::takeEdits()
{
    validatePercentage();
    if (m_takeEdits)
        m_takeEdits();
}

void OrderFormView::onTakeEdits(std::function<void()> take)
{
    m_takeEdits = std::move(take);
}

bool OrderFormView::eventFilter(QObject *watched, QEvent *event)
{
    // The line boxes are number boxes of their own in the preview
    // (MakeNumberBox); the boxes of several lines take the keys here.
    if (event->type() == QEvent::KeyPress && m_previewKeys && qobject_cast<QPlainTextEdit *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!NumberKeyPasses(key->key(), key->text(), key->modifiers(), kPreviewKeys))
            return true;
    }
    if (event->type() == QEvent::FocusOut && watched == txtForm[kPercentageBox])
        takeEdits();
    return QWidget::eventFilter(watched, event);
}

} // namespace kv::orderform
