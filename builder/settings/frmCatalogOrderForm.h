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

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

namespace db {
class Database;
}

class BorderShape;
struct OpenCatalogue;
struct Remembered;
struct Selection;

class frmCatalogOrderForm : public QDialog
{
    Q_OBJECT

public:
    // The catalogue `catalogCode`, which its openers have made current.
    // The label editors, choice lists and the preview its buttons open work
    // on `state`'s gCatalogCode, which is this catalogue when the settings
    // window opens them.
    frmCatalogOrderForm(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered, int catalogCode,
                        QWidget *parent = nullptr);

    int catalogCode() const { return m_catalogCode; }
    // Tells the user and shows nothing when the catalogue could not be read.
    int exec() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdEmailOption_Click();
    void cmdTermsText_Click();

    OpenCatalogue &m_catalogue;
    const Selection &m_selection;
    Remembered &m_remembered;
    db::Database &m_db;
    int m_catalogCode;
    Error m_loadError;

    // Its controls, by the names its design gives them.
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
};

} // namespace kv
