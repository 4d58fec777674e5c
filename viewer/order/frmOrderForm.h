#pragma once

// One catalogue's order form: the customer's basket for that catalogue, with
// the buyer's addresses and payment details, the order lines and the
// amounts. The viewer makes one for each catalogue while it lists the
// catalogues for the first time and keeps it, hidden between uses, until the
// main window closes; nothing of an order is stored in the database. Its
// controls are the shared order form's (windows/orderform); what the lines,
// the amounts, the HTML order and the mail are is the order library's
// (catalogue-db/order); this window shows them and runs its buttons.

#include "catalogue-db/order/OrderLines.h"
#include "catalogue-db/order/OrderHtml.h"
#include "platform/Result.h"
#include "viewer/logic/OrderCatalogue.h"
#include "viewer/logic/OrderPrintData.h"
#include "viewer/logic/ViewerState.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace kv::orderform {
class OrderFormView;
}

namespace kv::viewer {

class frmOrderForm : public QDialog
{
public:
    // Loads the form for the catalogue `catalogCode`, hidden. `mainWindow`
    // names the viewer's messages (its caption is their title) and owns the
    // form as a window.
    frmOrderForm(ViewerState &state, qint64 catalogCode, QWidget *mainWindow);
    ~frmOrderForm() override;

    // The Code of the catalogue the form orders from.
    qint64 catalogCode() const { return m_catalogCode; }
    // The quantity the change-quantity dialog hands back.
    double OrderQty = 0;
    // The catalogue row as the form was loaded; nothing when it could not
    // be read (the form then has no rates, company, terms or order address).
    std::optional<OrderCatalogue> orderCatalogue;
    double dOtherRate = 0;
    double dTaxRate = 0;

    // The controls: captions, boxes, choices, lines and buttons.
    orderform::OrderFormView *form;
    // The other-discount percentage the buyer types.
    QLineEdit *txtOthDisc;

    const order::OrderLines &lines() const { return m_lines; }

    // Adds or merges a line from the add-to-order dialog and shows the lines.
    order::LineOutcome addLine(const order::NewLine &line);
    // The amounts from the lines, the shipping, the rates and the percentage.
    void calTotals();
    // A click on line `index`: the change-quantity dialog, then the line
    // changed or removed and the amounts again.
    void Items_Click(int index);
    void cmdClear_Click();
    void cmdEmail_Click();
    void cmdPrint_Click();
    void cmdCompanyInfo_Click();
    void cmdTerms_Click();

    // What the mail and the print read of the form.
    order::OrderHtmlInput htmlInput() const;
    OrderPrintData printData() const;
    // The order page written to the private temporary folder; its path.
    Result<QString> CreateHTML() const;
    // The order page handed to the mail program for the catalogue's order
    // address, with the catalogue's message.
    Result<void> SendMail(const QString &orderFile) const;

    // The message texts of the mail.
    static QString mailSentQuestion();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void showLines();
    void writeAmounts(const order::OrderAmounts &amounts);
    void tell(const QString &text, bool critical) const;
    QString messageTitle() const;

    ViewerState &s;
    qint64 m_catalogCode;
    QWidget *m_mainWindow;
    order::OrderLines m_lines;
    order::OrderRates m_rates;
};

} // namespace kv::viewer
