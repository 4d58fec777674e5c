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

    QGroupBox *fraItemPage;
    QGroupBox *fraCatalogue;
    QGroupBox *fraPriceList;
    QCheckBox *chkPrintBorder;
    QCheckBox *chkPrintCItemDetails;
    QCheckBox *chkPrintCItemText;
    QCheckBox *chkPrintCAllowWhole;
    QCheckBox *chkPrintCTitle;
    QLineEdit *txtPrintCItemsPerPage;
    QCheckBox *chkPrintPAllowWhole;
    QCheckBox *chkPrintPTitle;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void cmdOK_Click();

    frmCategorySettings &m_settings;
};

} // namespace kv
