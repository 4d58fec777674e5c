#pragma once

// The web page search data (page title, description and keywords) of one
// catalogue, category or item: the current row of the recordset the opener
// hands in (rsCatalog, rsCategory or rsItem), written by this dialog's own
// OK, independently of the opener's.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

namespace db {
class Recordset;
}

class BorderShape;

class frmHTMLSearchInfo : public QDialog
{
    Q_OBJECT

public:
    explicit frmHTMLSearchInfo(db::Recordset &parentRS, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdOK_Click();

    db::Recordset &m_parentRS;

    // The controls; tests find them by their object names (txtHTMLPageTitle,
    // txtHTMLKeyword, cmdOK...).
    QLabel *lblHTMLPageTitle = nullptr;
    QLineEdit *txtHTMLPageTitle = nullptr;
    QLabel *lblHTMLPageDesc = nullptr;
    QLineEdit *txtHTMLPageDesc = nullptr;
    QLabel *lblHTMLKeyword = nullptr;
    QLineEdit *txtHTMLKeyword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    BorderShape *Shape1 = nullptr;
};

} // namespace kv
