#pragma once

// "Email Order Details" as the builder edits it: the order e-mail view of
// windows/orderform opened editable, written by OK only. The address must
// be one plain address; the subject is stored as one line, since it goes
// into a mail header; the message is the mail's body and keeps its lines.

#include "windows/orderform/OrderSettingsViews.h"

namespace kv {

class frmEmailOrderForm : public orderform::EmailOrderFormView
{
    Q_OBJECT

public:
    // The catalogue `catalogCode` (the row the opener has put rsCatalog on).
    frmEmailOrderForm(db::Database &db, int catalogCode, QWidget *parent = nullptr);

private:
    void cmdOK_Click();
};

} // namespace kv
