#pragma once

// The print options of whatever the category settings dialog edits: it reads
// that dialog's eight print members when it loads and writes them on OK; it
// never touches the database.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kv {

class BorderShape;
class frmCategorySettings;

class frmPrintOptions : public QDialog
{
    Q_OBJECT

public:
    explicit frmPrintOptions(frmCategorySettings &settings, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void cmdOK_Click();

    frmCategorySettings &m_settings;

    // The controls; tests find them by their object names (chkPrintBorder, txtPrintCItemsPerPage, cmdOK...).
    QGroupBox *fraItemPage = nullptr;
    QGroupBox *fraCatalogue = nullptr;
    QGroupBox *fraPriceList = nullptr;
    QCheckBox *chkPrintBorder = nullptr;
    QCheckBox *chkPrintCItemDetails = nullptr;
    QCheckBox *chkPrintCItemText = nullptr;
    QCheckBox *chkPrintCAllowWhole = nullptr;
    QCheckBox *chkPrintCTitle = nullptr;
    QLineEdit *txtPrintCItemsPerPage = nullptr;
    QCheckBox *chkPrintPAllowWhole = nullptr;
    QCheckBox *chkPrintPTitle = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    BorderShape *Shape1 = nullptr;
};

} // namespace kv
