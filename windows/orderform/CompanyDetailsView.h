#pragma once

// The company details (name, address, telephone, fax, e-mail and internet
// address) of a catalogue or of the company defaults, as the order form's
// Company Info button shows them (the viewer's order form and the builder's
// preview of it): read-only. The builder's editor of the same fields
// (frmCompanyDetails) is this window opened editable, with OK storing what
// the boxes hold; its catalogue wizard shows the same six boxes on a page.

#include "catalogue-db/CatalogueReads.h"
#include "windows/orderform/OrderSettingsViews.h"

#include <QDialog>

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kv {

namespace db {
class Database;
}

namespace orderform {

// The six company boxes.
class CompanyBoxes
{
public:
    QLineEdit *txtCompanyName = nullptr;
    QPlainTextEdit *txtAddress = nullptr;
    QLineEdit *txtTelephone = nullptr;
    QLineEdit *txtFax = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLineEdit *txtInternetAddress = nullptr;

protected:
    void makeCompanyBoxes();
    // One labelled row a box; `nameLabel` labels the company name.
    void addCompanyRows(QFormLayout *form, const QString &nameLabel);
    void showCompanyTexts(const catalogue::CompanyTexts &texts);
    catalogue::CompanyTexts companyTexts() const;
};

class CompanyDetailsView : public QDialog, public CompanyBoxes
{
public:
    // The read-only view of the company details of the catalogue
    // `catalogCode` (trimmed), or of the company defaults when isDefault:
    // the boxes locked with the read-only look, OK hidden, Cancel captioned
    // "OK" and the default button, with the focus; nothing is written. A
    // catalogue or defaults row that is not there shows empty boxes.
    CompanyDetailsView(db::Database &db, int catalogCode, bool isDefault = false, QWidget *parent = nullptr);

    const bool isDefault;

    // The company boxes are CompanyBoxes'.

protected:
    // Editable: OK is the default button and does what the editor connects
    // to it; Cancel closes without writing.
    CompanyDetailsView(db::Database &db, int catalogCode, bool isDefault, ViewAccess access, QWidget *parent);

protected:
    // Its controls, by the names its design gives them.
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
};

} // namespace orderform

} // namespace kv
