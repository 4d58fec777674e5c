#pragma once

// The add-to-order dialog of one item: the quantity (1 to start with), the
// list price, the item's quantity discount steps when it has a scheme, and
// one choice list per option set of the item. The quantity picks the step
// in force as it is typed; OK turns the choices into a line of the current
// catalogue's order form (a new line, or the same item with the same choices
// taking the quantity) and shows that form. The item's data, the discount
// rows, the quantity rule and the lines are the order library's.

#include "catalogue-db/order/DiscountRows.h"
#include "catalogue-db/order/OrderItemData.h"
#include "viewer/logic/ViewerState.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::viewer {

class OrderForms;

class frmOrder : public QDialog
{
public:
    // Filled for the item `data`; the main window's idle show is off while
    // the dialog exists.
    frmOrder(ViewerState &state, OrderForms &forms, order::OrderDialogData data, QWidget *parent);
    ~frmOrder() override;

    // The controls are the dialog's own, known by their object names:
    // lblQty, txtQty, lblPrice, txtPrice, lblDiscount, cmbDiscount, cmdOK,
    // cmdCancel, and lblSet_k and cmbSet_k for option set k (from 1; 0 is
    // the hidden design template).

    // The discount OK prices a new line with, and the row it came from.
    const order::QuantityChoice &applied() const { return m_choice; }
    // The window's outside height as its rules left it, in twips.
    int ruleHeight() const { return m_ruleHeight; }

    void txtQty_Change();
    void cmdOK_Click();

private:
    void buildQuantityAndPrice();
    void buildButtons();
    void buildDiscountAndSetTemplate();
    void showDiscount();
    void showSets();
    void setRuleHeight(int twips);

    QLabel *lblQty = nullptr;
    QLineEdit *txtQty = nullptr;
    QLabel *lblPrice = nullptr;
    QLineEdit *txtPrice = nullptr;
    QLabel *lblDiscount = nullptr;
    QComboBox *cmbDiscount = nullptr;
    // Element 0 of each is the hidden design template; 1 to n the item's
    // option sets in order.
    std::vector<QLabel *> lblSet;
    std::vector<QComboBox *> cmbSet;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    ViewerState &s;
    OrderForms &m_forms;
    order::OrderDialogData m_data;
    QStringList m_rows;
    order::QuantityChoice m_choice;
    int m_ruleHeight = 0;
};

} // namespace kv::viewer
