#pragma once

// "Catalogue Order Form Details": the figures of one catalogue's order form
// (its title, the "Other" and taxes rates, the shipping base amount), written
// by OK only, and the hub of the order-form settings: its seven buttons open
// the label editor, the payment and shipping choices, the order e-mail, the
// terms and the preview, each over the same catalogue. What those store is
// stored at once and stays when this dialog is cancelled.

#include "platform/Result.h"

#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

namespace db {
class Database;
}

class BorderShape;

class frmCatalogOrderForm : public QDialog
{
    Q_OBJECT

public:
    // The catalogue `catalogCode`, which its openers have made current.
    frmCatalogOrderForm(db::Database &db, int catalogCode, QWidget *parent = nullptr);

    // The windows of other settings that the buttons open; each button stays
    // disabled while its hook is empty. Each is given this dialog as its
    // parent, the catalogue and the mode and caption its button gives it.
    // The label editor over OrderLabel (isWeb false, "Edit Order Form
    // Labeling") or WebOrderLabel (isWeb true, "Edit Web Order Form Extra
    // Labeling").
    std::function<void(QWidget *parent, int catalogCode, bool isWeb, const QString &caption)> editLabels;
    // The choice list over PaymentChoices (isShip false, "Payment Method
    // Choices") or ShipChoices (isShip true, "Ship via Choices").
    std::function<void(QWidget *parent, int catalogCode, bool isShip, const QString &caption)> editChoices;
    // The preview of the order form; `title` is txtTitle's text as it stands,
    // saved or not.
    std::function<void(QWidget *parent, int catalogCode, const QString &title)> testOrderForm;

    int catalogCode() const { return m_catalogCode; }
    // Tells the user and shows nothing when the catalogue could not be read.
    int exec() override;

    QGroupBox *fraCalculable;
    QLabel *lblTitle;
    QLineEdit *txtTitle;
    QLabel *lblOtherRate;
    QLineEdit *txtOtherRate;
    QLabel *lblOtherPercent;
    QLabel *lblTaxesRate;
    QLineEdit *txtTaxesRate;
    QLabel *lblTaxesPercent;
    QLabel *lblShipCostBaseAmount;
    QLineEdit *txtShipCostBaseAmount;
    QGroupBox *fraOtherOptions;
    QPushButton *cmdEditOrderFormLabelling;
    QPushButton *cmdWebOrderExtraLabelling;
    QPushButton *cmdEmailOption;
    QPushButton *cmdPaymentMethodChoices;
    QPushButton *cmdShipViaChoices;
    QPushButton *cmdTermsText;
    QPushButton *cmdTestOrderForm;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdEmailOption_Click();
    void cmdTermsText_Click();

    db::Database &m_db;
    int m_catalogCode;
    Error m_loadError;
};

} // namespace kv
