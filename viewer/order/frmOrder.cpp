#include "viewer/order/frmOrder.h"

#include "catalogue-db/Numbers.h"
#include "catalogue-db/order/OrderLines.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/Twips.h"
#include "viewer/browse/ReadOnlyLook.h"
#include "viewer/order/OrderForms.h"
#include "viewer/order/QuantityBox.h"
#include "viewer/order/frmOrderForm.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace kv::viewer {

namespace {

// The design, in twips: the quantity and the price with their captions at
// the left, OK and Cancel at the right, the discount list below them and the
// option sets from the template label down.
constexpr int kLeft = 120;
constexpr int kBoxLeft = 1500;
constexpr int kBoxWidth = 1500;
constexpr int kButtonLeft = 3300;
constexpr int kButtonWidth = 1200;
constexpr int kButtonHeight = 375;
constexpr int kClientWidth = 4680;
constexpr int kListWidth = kClientWidth - 2 * kLeft;
constexpr int kQtyTop = 120;
constexpr int kPriceTop = 540;
constexpr int kDiscountLabelTop = 960;
constexpr int kDiscountListTop = 1260;
constexpr int kSetTemplateTop = 1800;
// The rules give the window's outside height; a fixed dialog's caption and
// borders took this much of it at design.
constexpr int kFrameAllowance = 405;

QRect pixels(int left, int top, int width, int height)
{
    return {pixelsOfTwips(left), pixelsOfTwips(top), pixelsOfTwips(width), pixelsOfTwips(height)};
}

// A control's height as laid out, in twips: at least its design height, more
// when the font needs it.
int heightTwips(const QWidget *control, int design)
{
    return std::max(design, twipsOfPixels(control->sizeHint().height()));
}

QLabel *caption(const QString &text, const char *name, QWidget *parent)
{
    QLabel *label = PlainLabel(QString(), parent);
    label->setObjectName(QLatin1String(name));
    // Set names and labels come from the catalogue file: shown as they are.
    SetPlainText(label, text);
    return label;
}

QComboBox *fixedWidthList(const char *name, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    // The discount rows line up their "=" signs in a fixed-width font.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Judged by the glyphs: some fixed-width fonts do not say they are.
    const QFontMetrics metrics(fixed);
    if (metrics.horizontalAdvance(QLatin1Char('i')) != metrics.horizontalAdvance(QLatin1Char('W'))) {
        // A desktop that names no fixed-width font of its own.
        fixed.setFamilies({QStringLiteral("monospace")});
        fixed.setStyleHint(QFont::TypeWriter);
    }
    list->setFont(fixed);
    return list;
}

} // namespace

frmOrder::frmOrder(ViewerState &state, OrderForms &forms, order::OrderDialogData data, QWidget *parent)
    : QDialog(parent), s(state), m_forms(forms), m_data(std::move(data))
{
    setObjectName(QStringLiteral("frmOrder"));
    m_forms.setIdleShowTimers(false);

    buildQuantityAndPrice();
    buildButtons();
    buildDiscountAndSetTemplate();

    // The design's height: the discount list with room for two more below.
    setRuleHeight(kDiscountListTop + 3 * heightTwips(cmbDiscount, 315));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Esc, too.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtQty, &QLineEdit::textChanged, this, [this] { txtQty_Change(); });

    txtPrice->setText(FormatMoney(m_data.item.price));
    setWindowTitle(kv::text::ShownLine(m_data.item.itemName));
    showDiscount();
    showSets();
    // The row in force for a quantity of 1 is the one shown selected.
    txtQty->setText(QStringLiteral("1"));
    txtQty_Change();
    txtQty->setFocus();
    txtQty->selectAll();
}

void frmOrder::buildQuantityAndPrice()
{
    lblQty = caption(QStringLiteral("Quantity:"), "lblQty", this);
    lblQty->setGeometry(pixels(kLeft, kQtyTop + 45, kBoxLeft - kLeft, 255));
    txtQty = new QLineEdit(this);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    txtQty->setAlignment(Qt::AlignRight);
    txtQty->setGeometry(pixels(kBoxLeft, kQtyTop, kBoxWidth, heightTwips(txtQty, 315)));
    MakeQuantityBox(txtQty, /*selectOnFocus*/ false);
    lblPrice = caption(QStringLiteral("Price:"), "lblPrice", this);
    lblPrice->setGeometry(pixels(kLeft, kPriceTop + 45, kBoxLeft - kLeft, 255));
    txtPrice = new QLineEdit(this);
    txtPrice->setObjectName(QStringLiteral("txtPrice"));
    txtPrice->setAlignment(Qt::AlignRight);
    txtPrice->setGeometry(pixels(kBoxLeft, kPriceTop, kBoxWidth, heightTwips(txtPrice, 315)));
    SetReadOnlyLook(txtPrice);
}

void frmOrder::buildButtons()
{
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(pixels(kButtonLeft, kQtyTop, kButtonWidth, kButtonHeight));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(pixels(kButtonLeft, kQtyTop + kButtonHeight + 120, kButtonWidth, kButtonHeight));
}

// The discount's caption and list, hidden until the item has a scheme, and
// the option sets' design template, which never shows.
void frmOrder::buildDiscountAndSetTemplate()
{
    lblDiscount = caption(QString(), "lblDiscount", this);
    lblDiscount->setGeometry(pixels(kLeft, kDiscountLabelTop, kListWidth, 255));
    lblDiscount->hide();
    cmbDiscount = fixedWidthList("cmbDiscount", this);
    cmbDiscount->setGeometry(pixels(kLeft, kDiscountListTop, kListWidth, heightTwips(cmbDiscount, 315)));
    cmbDiscount->hide();

    lblSet.push_back(caption(QString(), "lblSet_0", this));
    lblSet[0]->setGeometry(pixels(kLeft, kSetTemplateTop, kListWidth, 255));
    lblSet[0]->hide();
    cmbSet.push_back(fixedWidthList("cmbSet_0", this));
    cmbSet[0]->setGeometry(pixels(kLeft, kSetTemplateTop + 383, kListWidth, heightTwips(cmbSet[0], 315)));
    cmbSet[0]->hide();
}

frmOrder::~frmOrder()
{
    m_forms.setIdleShowTimers(true);
}

void frmOrder::setRuleHeight(int twips)
{
    m_ruleHeight = twips;
    setFixedSize(pixelsOfTwips(kClientWidth), pixelsOfTwips(std::max(twips - kFrameAllowance, 0)));
}

void frmOrder::showDiscount()
{
    const int listHeight = heightTwips(cmbDiscount, 315);
    if (m_data.item.discountCode == 0) {
        // The window ends below the price.
        setRuleHeight(kDiscountListTop + 200);
        return;
    }
    // A scheme code that names no scheme leaves the list hidden and the
    // height as designed.
    if (!m_data.scheme)
        return;
    m_rows = order::DiscountRows(*m_data.scheme, s.gCurrencySymbol);
    if (m_rows.isEmpty())
        return;
    cmbDiscount->addItems(m_rows);
    SetPlainText(lblDiscount, m_data.scheme->label);
    lblDiscount->show();
    cmbDiscount->show();
    setRuleHeight(kDiscountListTop + 3 * listHeight);
    cmbDiscount->setCurrentIndex(0);
}

void frmOrder::showSets()
{
    const int labelHeight = heightTwips(lblSet[0], 255);
    const int listHeight = heightTwips(cmbSet[0], 315);
    // Each set's label, its list one and a half label heights below, and the
    // next set two list heights further down (more when the font's label
    // would reach into the list above it).
    const int step = std::max(2 * listHeight, int(std::lround(1.5 * labelHeight)) + listHeight + 45);
    int top = kSetTemplateTop;
    int k = 1;
    for (const order::ItemOptionSet &set : m_data.sets) {
        QLabel *label = caption(set.label, "", this);
        label->setObjectName(QStringLiteral("lblSet_%1").arg(k));
        QComboBox *list = fixedWidthList("", this);
        list->setObjectName(QStringLiteral("cmbSet_%1").arg(k));
        const int listTop = top + int(std::lround(1.5 * labelHeight));
        label->setGeometry(pixels(kLeft, top, kListWidth, labelHeight));
        list->setGeometry(pixels(kLeft, listTop, kListWidth, listHeight));
        for (const QString &element : set.elements)
            list->addItem(kv::text::ShownLine(element));
        lblSet.push_back(label);
        cmbSet.push_back(list);
        if (list->count() > 0) {
            label->show();
            list->show();
            setRuleHeight(listTop + 3 * listHeight);
            top += step;
            list->setCurrentIndex(0);
        } else {
            label->hide();
            list->hide();
        }
        ++k;
    }
}

void frmOrder::txtQty_Change()
{
    const QString typed = txtQty->text();
    const QString kept = order::QuantityText(typed);
    if (kept != typed) {
        // An emptied box reads "1" again, which runs the rule.
        txtQty->setText(kept);
        return;
    }
    m_choice = order::ApplyQuantityRule(m_rows, kept, m_choice, s.gCurrencySymbol);
    if (m_choice.row >= 0 && m_choice.row < cmbDiscount->count())
        cmbDiscount->setCurrentIndex(m_choice.row);
}

void frmOrder::cmdOK_Click()
{
    frmOrderForm *form = m_forms.formFor(s.gCatalogCode);
    if (!form) {
        ui::current().message(QStringLiteral("Internal Error..."), ui::Icon::Critical, m_forms.messageTitle());
        reject();
        return;
    }
    m_forms.setCurrent(form);
    order::NewLine line;
    line.item = m_data.item;
    line.scheme = m_data.scheme;
    for (size_t k = 1; k < lblSet.size(); ++k) {
        if (cmbSet[k]->count() == 0)
            continue;
        line.setLabels << lblSet[k]->text();
        line.choices << cmbSet[k]->currentText();
    }
    line.discount = m_choice.discount;
    line.quantity = order::OrderedQuantity(txtQty->text());
    form->addLine(line);
    // The form is shown until the customer hides it (Back, Cancel, a sent
    // mail); the dialog closes after that.
    form->exec();
    accept();
}

} // namespace kv::viewer
