#pragma once

// "Email Order Details": where a catalogue's orders go (the order address),
// the subject the web site puts on an order mail and the message that goes
// with an order, written by OK only. The address must be one plain address;
// the subject is stored as one line, since it goes into a mail header; the
// message is the mail's body and keeps its lines.

#include "platform/Result.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

namespace db {
class Database;
}

class BorderShape;

class frmEmailOrderForm : public QDialog
{
    Q_OBJECT

public:
    // The catalogue `catalogCode` (the row the opener has put rsCatalog on).
    frmEmailOrderForm(db::Database &db, int catalogCode, QWidget *parent = nullptr);

    // The read-only view, for this one showing: the boxes locked with the
    // read-only look, OK and Help hidden, Cancel captioned "OK"; every way
    // out closes without writing. Call after making the dialog, before exec().
    void MakeReadOnlyView();
    bool isReadOnlyView() const { return m_readOnly; }

    // Tells the user and shows nothing when the catalogue could not be read.
    int exec() override;

    QLabel *lblEmailAddress;
    QLineEdit *txtEmailAddress;
    QLabel *lblEmailSubject;
    QLineEdit *txtEmailSubject;
    QLabel *lblEmailText;
    QPlainTextEdit *txtEmailText;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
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
