#pragma once

// One catalogue's order form: the customer's basket for that catalogue, with
// the buyer's addresses and payment details, the order lines and the
// amounts. The viewer makes one for each catalogue while it lists the
// catalogues for the first time and keeps it, hidden between uses, until the
// main window closes; nothing of an order is stored in the database. Its
// controls are the shared order form's (windows/orderform); the order itself
// (lines, rates, shipping, other discount, amounts) is one model of the order
// library's (catalogue-db/order/OrderModel), which the boxes show and edit;
// the mail and the print read one order document made from it.

#include "catalogue-db/order/OrderDocument.h"
#include "catalogue-db/order/OrderModel.h"
#include "platform/Result.h"
#include "viewer/logic/OrderCatalogue.h"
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

    // The controls (captions, boxes, choices, lines and buttons), which show
    // the order model; the other-discount percentage box is "txtOthDisc".
    const orderform::OrderFormView &view() const { return *m_view; }
    orderform::OrderFormView &view() { return *m_view; }

    const order::OrderModel &order() const { return m_order; }
    const order::OrderLines &lines() const { return m_order.orderLines(); }

    // Adds or merges a line from the add-to-order dialog and shows the lines
    // and the amounts.
    order::LineOutcome addLine(const order::NewLine &line);
    // A click on line `index`: the change-quantity dialog, then the line
    // changed or removed and the amounts again.
    void Items_Click(int index);
    void cmdClear_Click();
    void cmdEmail_Click();
    void cmdPrint_Click();
    void cmdCompanyInfo_Click();
    void cmdTerms_Click();

    // The order as the mail and the print read it: the model's lines and
    // amounts, the captions and the buyer's texts as the form shows them,
    // and the catalogue's company and terms.
    order::OrderDocument document() const;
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
    void done(int result) override;

private:
    void connectControls();
    void Form_Load();
    void showLines();
    void showAmounts();
    void tell(const QString &text, bool critical) const;
    QString messageTitle() const;

    ViewerState &s;
    qint64 m_catalogCode;
    QWidget *m_mainWindow;
    orderform::OrderFormView *m_view = nullptr;
    QLineEdit *m_txtOthDisc = nullptr;
    order::OrderModel m_order;
};

} // namespace kv::viewer
