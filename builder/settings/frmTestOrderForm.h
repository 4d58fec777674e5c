#pragma once

// The builder's preview of the viewer's order form for one catalogue: its
// captions from the catalogue's OrderLabel rows, its shipping and payment
// choices, the order-form title being typed, and behind three buttons the
// catalogue's company details, order e-mail and terms shown read-only. It
// holds no order and writes nothing. The form itself is the viewer's
// (windows/orderform).

#include "builder/settings/OrderListWindows.h"

#include <QDialog>

namespace kv {

namespace orderform {
class OrderFormView;
}

class frmTestOrderForm : public QDialog
{
    Q_OBJECT

public:
    frmTestOrderForm(db::Database &db, int catalogCode, const OrderFormPreview &preview, QWidget *parent = nullptr);

    void Form_Load();

    orderform::OrderFormView *form;

private:
    db::Database &m_db;
    int m_catalogCode;
    OrderFormPreview m_preview;
};

} // namespace kv
