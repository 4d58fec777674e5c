#pragma once

// "Terms & Conditions" as the builder edits it: the terms view of
// windows/orderform opened editable, with a text typed, pasted (as plain
// text, leaving the clipboard as it was) or imported from a text file,
// written by OK only.

#include "windows/orderform/OrderSettingsViews.h"

class QPushButton;

namespace kv {

class frmTermsOrderForm : public orderform::TermsOrderFormView
{
    Q_OBJECT

public:
    // The catalogue `catalogCode` (the row the opener has put rsCatalog on).
    frmTermsOrderForm(db::Database &db, int catalogCode, QWidget *parent = nullptr);

    QPushButton *cmdImportFile;

    void cmdImportFile_Click();

private:
    void cmdOK_Click();
};

} // namespace kv
