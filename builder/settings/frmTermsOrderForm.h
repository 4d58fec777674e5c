#pragma once

// "Terms & Conditions": a catalogue's terms, a plain text typed, pasted (as
// plain text, leaving the clipboard as it was) or imported from a text file,
// written by OK only.

#include "platform/Result.h"

#include <QDialog>

class QPushButton;

namespace kv {

namespace db {
class Database;
}

class BorderShape;
class PlainPasteTextEdit;

class frmTermsOrderForm : public QDialog
{
    Q_OBJECT

public:
    // The catalogue `catalogCode` (the row the opener has put rsCatalog on).
    frmTermsOrderForm(db::Database &db, int catalogCode, QWidget *parent = nullptr);

    // The read-only view, for this one showing: the terms locked with the
    // read-only look, Import File, OK and Help hidden, Cancel captioned "OK";
    // every way out closes without writing. Call before exec().
    void MakeReadOnlyView();
    bool isReadOnlyView() const { return m_readOnly; }

    // Tells the user and shows nothing when the catalogue could not be read.
    int exec() override;

    PlainPasteTextEdit *txtTerms;
    QPushButton *cmdImportFile;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;

    void cmdImportFile_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();

    db::Database &m_db;
    int m_catalogCode;
    Error m_loadError;
    bool m_readOnly = false;
};

} // namespace kv
