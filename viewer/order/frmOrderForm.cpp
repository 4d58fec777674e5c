#include "viewer/order/frmOrderForm.h"

#include "catalogue-db/Numbers.h"
#include "catalogue-db/OrderFormLists.h"
#include "catalogue-db/order/OrderMail.h"
#include "catalogue-db/order/OrderTotals.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WidgetHelpers.h"
#include "viewer/browse/ReadOnlyLook.h"
#include "viewer/order/frmOrderQty.h"
#include "windows/orderform/CompanyDetailsView.h"
#include "windows/orderform/OrderFormView.h"
#include "windows/orderform/OrderSettingsViews.h"

#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::viewer {

namespace {

// The line list's columns: the line's own number, then the five columns the
// captions 8 to 12 name.
constexpr int kLineColumns = 6;
const QString &numberHead()
{
    static const QString head = QStringLiteral("No.");
    return head;
}

// The caption each entry box (0 to 9) is labelled with.
constexpr std::array<int, order::kEntryFieldCount> kEntryCaptions = {0, 1, 2, 3, 4, 5, 6, 14, 15, 16};

// The percentage box takes digits, the point, the minus sign and the keys
// that type nothing.
bool percentageKeyPasses(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    const QString text = key.text();
    if (text.isEmpty() || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Return ||
        key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape || key.key() == Qt::Key_Tab)
        return true;
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

} // namespace

frmOrderForm::frmOrderForm(ViewerState &state, qint64 catalogCode, QWidget *mainWindow)
    : QDialog(mainWindow), s(state), m_catalogCode(catalogCode), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmOrderForm"));
    setWindowTitle(QStringLiteral("Order Form"));
    resize(pixelsOfTwips(11000), pixelsOfTwips(8400));

    form = new orderform::OrderFormView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    txtOthDisc = form->lineBox(orderform::kPercentageBox);
    txtOthDisc->setObjectName(QStringLiteral("txtOthDisc"));
    txtOthDisc->installEventFilter(this);

    // The hint of each entry box is its caption's design text, with a colon.
    for (int box = 0; box < order::kEntryFieldCount; ++box) {
        QString hint = orderform::designCaption(kEntryCaptions[size_t(box)]);
        if (!hint.endsWith(QLatin1Char(':')))
            hint += QLatin1Char(':');
        form->txtForm[size_t(box)]->setToolTip(hint);
    }

    QTreeWidget *items = form->Items;
    items->setColumnCount(kLineColumns);
    items->setSelectionMode(QAbstractItemView::SingleSelection);
    items->header()->setStretchLastSection(false);
    items->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    items->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(items, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { Items_Click(form->Items->indexOfTopLevelItem(item)); });

    connect(form->cmdBack, &QPushButton::clicked, this, &QDialog::reject);
    connect(form->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(form->cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(form->cmdEmail, &QPushButton::clicked, this, [this] { cmdEmail_Click(); });
    connect(form->cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(form->cmdCompanyInfo, &QPushButton::clicked, this, [this] { cmdCompanyInfo_Click(); });
    connect(form->cmdTerms, &QPushButton::clicked, this, [this] { cmdTerms_Click(); });

    Form_Load();
}

frmOrderForm::~frmOrderForm() = default;

QString frmOrderForm::messageTitle() const
{
    return m_mainWindow ? m_mainWindow->windowTitle() : QString();
}

void frmOrderForm::tell(const QString &text, bool critical) const
{
    ui::current().message(text, critical ? ui::Icon::Critical : ui::Icon::Information, messageTitle());
}

void frmOrderForm::Form_Load()
{
    if (!s.gDB)
        return;
    db::Database &db = *s.gDB;
    const int code = int(m_catalogCode);
    // Missing rows are no error: the design captions stay, the lists stay empty.
    const auto labels = catalogue::ReadOrderLabels(db, catalogue::LabelTable::Order, code);
    const auto ships = catalogue::ReadOrderChoices(db, catalogue::ChoiceTable::Ship, code);
    const auto payments = catalogue::ReadOrderChoices(db, catalogue::ChoiceTable::Payment, code);
    auto row = ReadOrderCatalogue(db, m_catalogCode);
    for (const Error *error : {labels ? nullptr : &labels.error(), ships ? nullptr : &ships.error(),
                               payments ? nullptr : &payments.error(), row ? nullptr : &row.error()}) {
        if (error) {
            tell(QStringLiteral("Error:") + error->description, true);
            break;
        }
    }
    const std::vector<catalogue::OrderLabel> captions = labels ? labels.value() : std::vector<catalogue::OrderLabel>();
    form->applyCaptions(captions);
    QStringList heads{kv::text::ShownLine(catalogue::CaptionFor(captions, numberHead()))};
    for (int i = 0; i < orderform::kColumnCount; ++i)
        heads << form->lblForm[size_t(orderform::kFirstColumnCaption + i)]->text();
    form->Items->setHeaderLabels(heads);
    form->fillChoices(ships ? ships.value() : std::vector<catalogue::OrderChoice>(),
                      payments ? payments.value() : std::vector<catalogue::OrderChoice>());
    form->zeroAmounts();
    txtOthDisc->setText(QStringLiteral("0.00"));

    if (row && row.value()) {
        orderCatalogue = *row.value();
        m_rates = orderCatalogue->rates;
    }
    dOtherRate = m_rates.otherRate;
    dTaxRate = m_rates.taxRate;
    form->setBoxText(order::kShippingField, FormatMoney(m_rates.shippingBase));
    calTotals();
    if (form->boxText(3).isEmpty())
        form->setBoxText(3, QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void frmOrderForm::showEvent(QShowEvent *event)
{
    setWindowTitle(s.gOrderFormTitle.isEmpty() ? QStringLiteral("Order Form") : kv::text::ShownLine(s.gOrderFormTitle));
    // The print preview is another window's; without it Print stays off.
    form->cmdPrint->setEnabled(bool(s.laterWindows.printOrder));
    QDialog::showEvent(event);
}

bool frmOrderForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        setWindowTitle(s.gOrderFormTitle.isEmpty() ? QStringLiteral("Order Form") : kv::text::ShownLine(s.gOrderFormTitle));
    return QDialog::event(event);
}

bool frmOrderForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtOthDisc) {
        if (event->type() == QEvent::KeyPress) {
            if (TypeCommaAsPoint(watched, event))
                return true;
            if (!percentageKeyPasses(*static_cast<QKeyEvent *>(event)))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            // The box's own rule holds the percentage between 0 and 100;
            // the amounts follow it.
            form->validatePercentage();
            calTotals();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Lines and amounts -------------------------------------------------------

order::LineOutcome frmOrderForm::addLine(const order::NewLine &line)
{
    const order::LineOutcome outcome = m_lines.add(line);
    showLines();
    return outcome;
}

void frmOrderForm::showLines()
{
    QTreeWidget *items = form->Items;
    items->clear();
    for (const order::OrderLine &line : m_lines.lines()) {
        QStringList texts{line.no, line.itemNo, line.description, line.unitPrice, line.quantity, line.amount};
        for (QString &shown : texts)
            shown = kv::text::ShownLine(shown);
        auto *row = new QTreeWidgetItem(texts);
        for (int column = 3; column < kLineColumns; ++column)
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        items->addTopLevelItem(row);
    }
}

void frmOrderForm::writeAmounts(const order::OrderAmounts &amounts)
{
    for (int field = order::kSubtotalField; field <= order::kOtherDiscountField; ++field)
        form->setBoxText(field, order::AmountOfField(amounts, field));
}

void frmOrderForm::calTotals()
{
    writeAmounts(order::CalTotals(m_lines.lines(), form->boxText(order::kShippingField), m_rates, txtOthDisc->text()));
}

void frmOrderForm::Items_Click(int index)
{
    if (index < 0 || index >= m_lines.count())
        return;
    const order::OrderLine line = m_lines.at(index);
    OrderQty = order::LineQuantity(line);
    {
        frmOrderQty dialog(*this, line.description, line.quantity);
        dialog.exec();
    }
    m_lines.changeQuantity(index, OrderQty);
    showLines();
    calTotals();
}

void frmOrderForm::cmdClear_Click()
{
    const order::ClearedOrder cleared = order::ClearAll(m_rates, txtOthDisc->text());
    // The first shipping and payment choice selected again.
    form->clearEntries();
    for (int box = 0; box < order::kEntryFieldCount; ++box)
        form->setBoxText(box, cleared.entries[size_t(box)]);
    m_lines.clear();
    showLines();
    writeAmounts(cleared.amounts);
    txtOthDisc->setText(cleared.percentage);
}

// ---- Mail and print ----------------------------------------------------------

order::OrderHtmlInput frmOrderForm::htmlInput() const
{
    order::OrderHtmlInput input;
    for (int i = 0; i < order::kFormCaptionCount; ++i)
        input.captions[size_t(i)] = form->lblForm[size_t(i)]->text();
    for (int i = 0; i < order::kFormFieldCount; ++i)
        input.fields[size_t(i)] = form->boxText(i);
    input.shipVia = form->ShipVia->currentText();
    input.paymentMethod = form->PaymentMethod->currentText();
    input.lines = m_lines.lines();
    return input;
}

Result<QString> frmOrderForm::CreateHTML() const
{
    return order::WriteOrderFile(s.gTempPath, order::BuildOrderHtml(htmlInput()));
}

Result<void> frmOrderForm::SendMail(const QString &orderFile) const
{
    if (!orderCatalogue)
        return Error{order::kErrOrderAddress, catalogue::missingCatalogueText()};
    auto request = order::OrderMailRequest(orderCatalogue->email.address, orderCatalogue->email.message, orderFile);
    if (!request)
        return request.error();
    return order::SendOrderMail(request.value());
}

QString frmOrderForm::mailSentQuestion()
{
    return QStringLiteral("Your order is ready to send in your mail program. Did you send it?");
}

void frmOrderForm::cmdEmail_Click()
{
    auto file = CreateHTML();
    const Result<void> sent = file ? SendMail(file.value()) : Result<void>(file.error());
    if (!sent) {
        // The lines and boxes stay for another try or for the print.
        tell(order::mailFailedText(), true);
        return;
    }
    // The mail program has only opened a message, which the customer may
    // still discard: the order goes only once they say it went.
    const ui::Answer answer =
        ui::current().ask(mailSentQuestion(), ui::Buttons::YesNo, ui::Icon::Question, messageTitle(), ui::Answer::No);
    if (answer != ui::Answer::Yes)
        return;
    tell(order::orderMailedText(), false);
    cmdClear_Click();
    reject();
}

OrderPrintData frmOrderForm::printData() const
{
    OrderPrintData data;
    for (int i = 0; i < order::kFormCaptionCount; ++i)
        data.captions[size_t(i)] = form->lblForm[size_t(i)]->text();
    for (int i = 0; i < order::kFormFieldCount; ++i)
        data.fields[size_t(i)] = form->boxText(i);
    data.shipVia = form->ShipVia->currentText();
    data.paymentMethod = form->PaymentMethod->currentText();
    data.termsCaption = form->cmdTerms->text();
    for (const order::OrderLine &line : m_lines.lines())
        data.lines.push_back({line.no, line.itemNo, line.description, line.unitPrice, line.quantity, line.amount});
    if (orderCatalogue) {
        const catalogue::CompanyTexts &company = orderCatalogue->company;
        data.compname = company.name;
        data.address = company.address;
        data.telephone = company.telephone;
        data.fax = company.fax;
        data.email = company.email;
        data.internetaddress = company.internet;
        data.terms = orderCatalogue->terms;
    }
    data.orderFormTitle = s.gOrderFormTitle;
    data.currency = s.gCurrencySymbol;
    return data;
}

void frmOrderForm::cmdPrint_Click()
{
    if (s.laterWindows.printOrder)
        s.laterWindows.printOrder(this, printData());
}

// ---- Company details and terms -----------------------------------------------

void frmOrderForm::cmdCompanyInfo_Click()
{
    if (!s.gDB)
        return;
    orderform::CompanyDetailsView view(*s.gDB, int(m_catalogCode), /*isDefault*/ false, this);
    view.setWindowTitle(QStringLiteral("Company Details"));
    for (QWidget *box : std::initializer_list<QWidget *>{view.txtCompanyName, view.txtAddress, view.txtTelephone,
                                                         view.txtFax, view.txtEmail, view.txtInternetAddress})
        SetReadOnlyLook(box);
    view.exec();
}

void frmOrderForm::cmdTerms_Click()
{
    if (!s.gDB)
        return;
    orderform::TermsOrderFormView view(*s.gDB, int(m_catalogCode), this);
    SetReadOnlyLook(view.txtTerms);
    view.exec();
}

} // namespace kv::viewer
