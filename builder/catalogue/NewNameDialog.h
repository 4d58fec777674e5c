#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kv {

// The new-catalogue and new-category dialogs: a name box, a continue box and
// the Create, Cancel, Details and Help buttons.
class NewNameDialog : public QDialog
{
public:
    // The record created, 0 until Create succeeds.
    int createdCode() const { return m_created; }

    QCheckBox *chkContinue = nullptr;
    QPushButton *cmdCreate = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdSetDetails = nullptr;
    QPushButton *cmdHelp = nullptr;

    virtual void cmdCreate_Click() = 0;
    virtual void cmdSetDetails_Click() = 0;

protected:
    using QDialog::QDialog;
    // A name box showing "Untitled", all selected when it gets the focus,
    // that ignores the typed `refused` character.
    static QLineEdit *makeNameBox(const char *name, QChar refused);
    static QPushButton *makeCreateButton();
    static QPushButton *makeCancelButton();
    // Lays the dialog out, connects its buttons and puts the focus in the name box.
    void layOut(const QString &nameLabel, QLineEdit *nameBox);

    int m_created = 0;
};

} // namespace kv
