#pragma once

// The order information of the item open in the item editor: its shipping
// base cost and quantity discount scheme, which OK stores, and its links to
// option sets, which Add Set and Remove Set change at once (Cancel keeps
// them). Opens the quantity discount schemes window from its "...." button.

#include <QDialog>


class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

struct OpenCatalogue;
class BorderShape;

class frmOrderInformation : public QDialog
{
    Q_OBJECT

public:
    // `itemCode`: the item's row, which the editor keeps current in rsItem.
    frmOrderInformation(OpenCatalogue &catalogue, int itemCode, QWidget *parent = nullptr);
    ~frmOrderInformation() override;

    // Refill the set list and the discount list from the tables; the
    // discount list returns to the scheme stored in the item.
    void displayItemSets();
    void displayDiscounts();

    int exec() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void cmdAddSet_Click();
    void cmdRemoveSet_Click();
    void cmdDiscount_Click();
    void enableRemoveSet();

    OpenCatalogue &m_catalogue;
    int m_itemCode;

    // The controls; tests find them by their object names
    // (txtShippingPriceBaseCost, comboDiscount, cmdAddSet...).
    QLabel *lblShipping = nullptr;
    QLineEdit *txtShippingPriceBaseCost = nullptr;
    QLabel *lblDiscount = nullptr;
    QComboBox *comboDiscount = nullptr;
    QPushButton *cmdDiscount = nullptr;
    QLabel *lblItemSets = nullptr;
    QListWidget *listItemSetUsed = nullptr;
    QPushButton *cmdAddSet = nullptr;
    QPushButton *cmdRemoveSet = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    BorderShape *Shape1 = nullptr;
};

// Shows the order information of the item `itemCode` modally, then puts
// rsItem on that item's row again, read afresh.
void ShowOrderInformation(OpenCatalogue &catalogue, int itemCode, QWidget *parent);

} // namespace kv
