#pragma once

// The six company boxes that the company details dialog and the catalogue
// wizard's company page both show.

#include "builder/catalogue/CatalogueRecords.h"

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kv {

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

} // namespace kv
