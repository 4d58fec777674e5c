#pragma once

// The change-quantity dialog of an order line: its caption the line's
// description, its box the line's quantity. OK hands the typed quantity to
// the order form (OrderQty), which then changes the line, or removes it for
// 0; Cancel hands nothing back, and the form writes the quantity it had.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::viewer {

class frmOrderForm;

class frmOrderQty : public QDialog
{
public:
    frmOrderQty(frmOrderForm &form, const QString &description, const QString &quantity);

    // The controls are the dialog's own, known by their object names:
    // lblQty, txtQty, cmdOK, cmdCancel.

    void cmdOK_Click();

private:
    QLabel *lblQty = nullptr;
    QLineEdit *txtQty = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    frmOrderForm &m_form;
};

} // namespace kv::viewer
