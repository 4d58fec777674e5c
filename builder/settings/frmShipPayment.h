#pragma once

// A catalogue's payment methods or shipping methods ("Ship Via"):
// frmShipPayment lists them and deletes one; frmAddPaymentShip adds one or
// renames the one selected. Every change is written at once; Close only
// closes. The list selects the remembered position whenever it is filled
// (the last entry when the list has grown shorter).

#include "builder/settings/OrderLists.h"
#include "builder/state/OrderListPositions.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class BorderShape;

class frmShipPayment : public QDialog
{
    Q_OBJECT

public:
    // The text of the method chosen in the list.
    QString currentMethod() const;
    int currentMethodIndex() const;
    // isShip: the shipping list (help topic 725), else the payment list (724).
    frmShipPayment(db::Database &db, int catalogCode, bool isShip, settings::OrderListPositions &positions,
                   QWidget *parent = nullptr);

    const bool isShip;

    void refreshMethods();
    void cmdNew_Click();
    void cmdModify_Click();
    void cmdDelete_Click();

    // What the name dialog works through.
    db::Database &database() { return m_db; }
    int catalogCode() const { return m_catalogCode; }
    settings::ChoiceTable table() const;
    settings::OrderListPositions &positions() { return m_positions; }
    // The ID of the selected entry; 0 when nothing is selected.
    int selectedId() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The name dialog, shown modally (tests answer it with whenModal).
    void showNameDialog(bool isNew);

    db::Database &m_db;
    int m_catalogCode;
    settings::OrderListPositions &m_positions;

    // Its controls, by the names its design gives them.
    QLabel *lblMethod;
    QComboBox *cmbMethod;
    QPushButton *cmdNew;
    QPushButton *cmdModify;
    QPushButton *cmdDelete;
    QPushButton *cmdClose;
    QPushButton *cmdHelp;
    BorderShape *Shape1;
};

class frmAddPaymentShip : public QDialog
{
    Q_OBJECT

public:
    // isNew: add a choice; otherwise rename the choice selected in `list`.
    frmAddPaymentShip(frmShipPayment &list, bool isNew, QWidget *parent = nullptr);

    const bool isNew;

    void cmdCreate_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    frmShipPayment &m_list;

    // Its controls, by the names its design gives them.
    QLabel *lblName;
    QLineEdit *txtMethod;
    QPushButton *cmdCreate;
    QPushButton *cmdCancel;
    BorderShape *Shape1;
};

// The text of the message when the choice to rename is gone.
QString internalErrorText(); // "Internal Error"

} // namespace kv
