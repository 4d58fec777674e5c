#pragma once

// The viewer's search dialog: a text and the fields to look in (name,
// details, text, price, item number, all ticked). Search builds the
// criteria with the shared item search and closes the dialog with them;
// with no field that applies it says so and stays open. The dialog keeps
// nothing between uses: each opening starts from its design.

#include "catalogue-db/ItemSearch.h"
#include "windows/finditem/FindItemFields.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::viewer {

class frmFindItem : public QDialog
{
public:
    // `title` is the main window's caption, which the dialog's messages carry.
    explicit frmFindItem(const QString &title, QWidget *parent = nullptr);

    // The criteria of the text and the ticked boxes; empty when no term applies.
    catalogue::ItemQuery BuildQuery() const;
    // The criteria Search closed the dialog with (empty after Cancel).
    const catalogue::ItemQuery &criteria() const { return m_criteria; }

    // Search's command; the controls carry the object names the dialog's
    // design gives them (txtFind, chkName... in the group box Search).
    void cmdSearch_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The parts the constructor makes, places and wires.
    void buildControls();
    void placeControls();
    void setTabOrders();
    void connectCommands();

    QLabel *lblFind;
    QLineEdit *txtFind;
    QPushButton *cmdSearch;
    QPushButton *cmdCancel;
    QGroupBox *Search;
    QCheckBox *chkName;
    QCheckBox *chkDetails;
    QCheckBox *chkText;
    QCheckBox *chkPrice;
    QCheckBox *chkPartNo;
    QString m_title;
    catalogue::ItemQuery m_criteria;
    FindItemFields m_fields;
};

} // namespace kv::viewer
