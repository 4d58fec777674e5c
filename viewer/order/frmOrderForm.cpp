/*
 * The order form of one catalogue: an OrderFormView filled from the database once, at
 * construction, around an OrderModel that holds the lines, rates and other-discount percentage.
 * Lines arrive through addLine and change through a line click; each change redraws the line list
 * and the amount boxes. The percentage box reaches the model only through the view's take-edits
 * callback, which addLine and done trigger first. Print and Email share one OrderDocument; Email
 * writes it as an HTML page to the temporary folder, hands it to the mail program and clears the
 * order only once the customer says it went.
 */
#include "viewer/order/frmOrderForm.h"

#include "catalogue-db/Numbers.h"
#include "catalogue-db/OrderFormLists.h"
#include "catalogue-db/order/OrderHtml.h"
#include "catalogue-db/order/OrderMail.h"
#include "catalogue-db/order/OrderTotals.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/NumberKeys.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WidgetHelpers.h"
#include "viewer/browse/ReadOnlyLook.h"
#include "viewer/order/frmOrderQty.h"
#include "viewer/print/frmPrintOrder.h"
#include "windows/orderform/CompanyDetailsView.h"
#include "windows/orderform/OrderFormView.h"
#include "windows/orderform/OrderSettingsViews.h"

#include <QDate>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::viewer {

namespace {

// The line list's columns: the line's own number, then the five columns the
// captions 8 to 12 name; the unit price, the quantity and the amount align
// right.
constexpr int kDescriptionColumn = 2;
// Columns from this one to the last are the right-aligned money and quantity columns that
// showLines is told about.
constexpr int kFirstMoneyColumn = 3;
// The key CaptionFor looks up among the catalogue's order labels for the heading of column 0.
const QString &numberHead()
{
    // Built once, on the first call.
    static const QString head = QStringLiteral("No.");
    return head;
}

// The caption each entry box (0 to 9) is labelled with.
constexpr std::array<int, order::kEntryFieldCount> kEntryCaptions = {0, 1, 2, 3, 4, 5, 6, 14, 15, 16};

// The percentage box takes a number box's keys and the minus sign.
constexpr NumberKeys kPercentageKeys{.minus = true, .enter = true};

} // namespace

// Parented to the main window, so the form goes when that window does; it is built once and hidden
// and shown again, keeping its lines in between.
frmOrderForm::frmOrderForm(ViewerState &state, qint64 catalogCode, QWidget *mainWindow)
    : QDialog(mainWindow), s(state), m_catalogCode(catalogCode), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmOrderForm"));
    setWindowTitle(QStringLiteral("Order Form"));
    // The starting size, 11000 by 8400 twips, converted to pixels.
    resize(pixelsOfTwips(11000), pixelsOfTwips(8400));

    m_view = new orderform::OrderFormView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The view owns the box; it is named here so it can be found by its object name.
    m_txtOthDisc = m_view->lineBox(orderform::kPercentageBox);
    m_txtOthDisc->setObjectName(QStringLiteral("txtOthDisc"));
    MakeNumberBox(m_txtOthDisc, kPercentageKeys);

    // The hint of each entry box is its caption's design text, with a colon.
    for (int box = 0; box < order::kEntryFieldCount; ++box) {
        // A caption such as "Name" becomes the hint "Name:"; one already ending in a colon is kept
        // as it is.
        QString hint = orderform::designCaption(kEntryCaptions[size_t(box)]);
        if (!hint.endsWith(QLatin1Char(':')))
            hint += QLatin1Char(':');
        m_view->setBoxHint(box, hint);
    }
    connectControls();
    // Runs last, as it writes into the view and the percentage box made above.
    Form_Load();
}

void frmOrderForm::connectControls()
{
    using orderform::Button;
    // The percentage the box shows is the order's before any command runs.
    m_view->onTakeEdits([this] {
        // The only place the typed percentage enters the model; addLine and done call takeEdits,
        // which runs this.
        m_order.setOtherDiscountPercentage(order::OtherDiscountPercentage(m_txtOthDisc->text()));
        showAmounts();
    });
    m_view->onLineClicked([this](int row) { Items_Click(row); });
    // Back and Cancel only hide the form through done; the lines stay for the next time it is
    // shown.
    m_view->onClicked(Button::Back, [this] { reject(); });
    m_view->onClicked(Button::Cancel, [this] { reject(); });
    m_view->onClicked(Button::Clear, [this] { cmdClear_Click(); });
    m_view->onClicked(Button::Email, [this] { cmdEmail_Click(); });
    m_view->onClicked(Button::Print, [this] { cmdPrint_Click(); });
    m_view->onClicked(Button::CompanyInfo, [this] { cmdCompanyInfo_Click(); });
    m_view->onClicked(Button::Terms, [this] { cmdTerms_Click(); });
    m_view->setButtonEnabled(Button::Print, true);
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
    // The label and choice reads take the code as an int; ReadOrderCatalogue takes it whole.
    const int code = int(m_catalogCode);
    // Missing rows are no error: the design captions stay, the lists stay empty.
    const auto labels = catalogue::ReadOrderLabels(db, catalogue::LabelTable::Order, code);
    const auto ships = catalogue::ReadOrderChoices(db, catalogue::ChoiceTable::Ship, code);
    const auto payments = catalogue::ReadOrderChoices(db, catalogue::ChoiceTable::Payment, code);
    auto row = ReadOrderCatalogue(db, m_catalogCode);
    // At most one message: the first failed read in this order (labels, shipping, payment,
    // catalogue row); the reads that did succeed are still used below.
    for (const Error *error : {labels ? nullptr : &labels.error(), ships ? nullptr : &ships.error(),
                               payments ? nullptr : &payments.error(), row ? nullptr : &row.error()}) {
        if (error) {
            tell(QStringLiteral("Error:") + error->description, true);
            break;
        }
    }
    // A failed label read counts as no labels, so the design captions stay.
    const std::vector<catalogue::OrderLabel> captions = labels ? labels.value() : std::vector<catalogue::OrderLabel>();
    m_view->applyCaptions(captions);
    // Column 0's heading comes from the labels; the other headings are read back from the view
    // after applyCaptions has set them.
    QStringList heads{kv::text::ShownLine(catalogue::CaptionFor(captions, numberHead()))};
    for (int i = 0; i < orderform::kColumnCount; ++i)
        heads << m_view->caption(orderform::kFirstColumnCaption + i);
    // The description takes the room the other columns leave.
    m_view->setLineHeads(heads, kDescriptionColumn);
    m_view->fillChoices(ships ? ships.value() : std::vector<catalogue::OrderChoice>(),
                      payments ? payments.value() : std::vector<catalogue::OrderChoice>());
    // A fresh form starts with no other discount.
    m_txtOthDisc->setText(QStringLiteral("0.00"));

    // Without a catalogue row orderCatalogue stays empty: the model gets default rates, the
    // document no company or terms, and mailing fails.
    if (row && row.value())
        orderCatalogue = *row.value();
    m_order = order::OrderModel(orderCatalogue ? orderCatalogue->rates : order::OrderRates{});
    showAmounts();
    // Entry box 3 gets today's date in the system's short format, only when it is still empty.
    if (m_view->boxText(3).isEmpty())
        m_view->setBoxText(3, QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void frmOrderForm::showEvent(QShowEvent *event)
{
    // Read at each show, and at each activation below, because the shared title can be set after
    // this form is built.
    setWindowTitle(s.gOrderFormTitle.isEmpty() ? QStringLiteral("Order Form") : kv::text::ShownLine(s.gOrderFormTitle));
    QDialog::showEvent(event);
}

bool frmOrderForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        setWindowTitle(s.gOrderFormTitle.isEmpty() ? QStringLiteral("Order Form") : kv::text::ShownLine(s.gOrderFormTitle));
    return QDialog::event(event);
}

void frmOrderForm::done(int result)
{
    // Back, Cancel, Esc and the window's close all hide the form here.
    m_view->takeEdits();
    // After takeEdits, so a percentage typed last is in the model and the amounts before the form
    // hides.
    QDialog::done(result);
}

// ---- Lines and amounts -------------------------------------------------------

order::LineOutcome frmOrderForm::addLine(const order::NewLine &line)
{
    // Takes the box's percentage first so the amounts below use what is shown.
    m_view->takeEdits();
    // The model decides whether the line is new or joins an existing one; the outcome is handed
    // back to the caller.
    const order::LineOutcome outcome = m_order.add(line);
    showLines();
    showAmounts();
    return outcome;
}

void frmOrderForm::showLines()
{
    std::vector<QStringList> rows;
    for (const order::OrderLine &line : m_order.lines()) {
        // Line texts carry catalogue text, so each is passed through ShownLine before the list
        // shows it.
        QStringList texts = order::LineTexts(line);
        for (QString &shown : texts)
            shown = kv::text::ShownLine(shown);
        rows.push_back(texts);
    }
    m_view->showLines(rows, kFirstMoneyColumn);
}

void frmOrderForm::showAmounts()
{
    // Every amount field from subtotal to other discount; a field with no amount shows 0 as money.
    for (int field = order::kSubtotalField; field <= order::kOtherDiscountField; ++field)
        m_view->setBoxText(field, FormatMoney(order::AmountOfField(m_order.amounts(), field).value_or(0)));
}

void frmOrderForm::Items_Click(int index)
{
    // A row outside the lines (for example -1) does nothing.
    if (index < 0 || index >= m_order.orderLines().count())
        return;
    // A copy, so the dialog reads the line as it was before any change.
    const order::OrderLine line = m_order.orderLines().at(index);
    // Preset to the line's quantity: whatever OrderQty holds when the dialog closes is applied, so
    // a dialog that leaves it alone keeps the quantity.
    OrderQty = line.quantity;
    {
        frmOrderQty dialog(*this, line.description, order::QuantityText(line));
        // Scoped so the dialog is gone before the quantity is applied.
        dialog.exec();
    }
    m_order.changeQuantity(index, OrderQty);
    showLines();
    showAmounts();
}

void frmOrderForm::cmdClear_Click()
{
    // The entries emptied and the first shipping and payment choice
    // selected again; the percentage stays as typed.
    m_view->clearEntries();
    // The lines go with the entries; showLines and showAmounts then show an empty order.
    m_order.clear();
    showLines();
    showAmounts();
}

// ---- Mail and print ----------------------------------------------------------

order::OrderDocument frmOrderForm::document() const
{
    // Everything the page and the print need, read from the view and the model at the moment of
    // the call.
    order::OrderDocument document;
    for (int i = 0; i < order::kFormCaptionCount; ++i)
        document.captions[size_t(i)] = m_view->caption(i);
    document.termsCaption = m_view->termsCaption();
    for (int i = 0; i < order::kEntryFieldCount; ++i)
        document.entries[size_t(i)] = m_view->boxText(i);
    document.shipVia = m_view->shipVia();
    document.paymentMethod = m_view->paymentMethod();
    document.lines = m_order.lines();
    document.amounts = m_order.amounts();
    // Company and terms stay empty when the form found no catalogue row.
    if (orderCatalogue) {
        document.company = orderCatalogue->company;
        document.terms = orderCatalogue->terms;
    }
    document.orderFormTitle = s.gOrderFormTitle;
    document.currency = s.gCurrencySymbol;
    return document;
}

Result<QString> frmOrderForm::CreateHTML() const
{
    // The page is built from the current document and written into the temporary folder; the
    // result is the file's path.
    return order::WriteOrderFile(s.gTempPath, order::BuildOrderHtml(document()));
}

Result<void> frmOrderForm::SendMail(const QString &orderFile) const
{
    // No catalogue row means no address to mail to.
    if (!orderCatalogue)
        return Error{order::kErrOrderAddress, catalogue::missingCatalogueText()};
    // The request is made from the catalogue's address and message and the page's path; if it
    // cannot be made, its error is returned unsent.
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
    // A page that could not be written is never sent; its error takes the same path as a failed
    // send.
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
    // Only after Yes: the order is cleared and the form hidden, ready for a new order.
    cmdClear_Click();
    reject();
}

void frmOrderForm::cmdPrint_Click()
{
    // Uses the same document the mail would, so print and page agree.
    PrintOrder(this, document());
}

// ---- Company details and terms -----------------------------------------------

void frmOrderForm::cmdCompanyInfo_Click()
{
    if (!s.gDB)
        return;
    // This catalogue's own company details, not the defaults; each text box gets the read-only
    // look.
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
    // The catalogue's terms, their box given the read-only look.
    orderform::TermsOrderFormView view(*s.gDB, int(m_catalogCode), this);
    SetReadOnlyLook(view.termsBox());
    view.exec();
}

} // namespace kv::viewer
