#pragma once

// The order-form label editor: renames the captions of one catalogue's order
// form (OrderLabel) or of its web order page (WebOrderLabel). "Change
// &Label" writes at once; OK also stores a caption typed but not yet stored
// (so it is never silently lost), Cancel only closes. The list opens at the
// position of the caption changed last, in either mode and any catalogue.

#include "builder/settings/OrderLists.h"
#include "builder/state/OrderListPositions.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class BorderShape;

class frmCustomLabel : public QDialog
{
    Q_OBJECT

public:
    // isWeb: the web labels (help topic 722), else the order-form labels (721).
    frmCustomLabel(db::Database &db, int catalogCode, bool isWeb, settings::OrderListPositions &positions,
                   QWidget *parent = nullptr);

    const bool isWeb;

    void fillLabelList();
    void cmbLabel_Click();
    void Command1_Click();
    void cmdOK_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The row the selected entry stands for; null when the list is empty.
    const catalogue::OrderLabel *selectedLabel() const;
    // Stores the box's text into the selected row; false (and told) on failure.
    bool storeCaption();

    db::Database &m_db;
    int m_catalogCode;
    settings::OrderListPositions &m_positions;
    std::vector<catalogue::OrderLabel> m_labels;

    // The controls; tests find them by their object names (cmbLabel, txtLabel, Command1...).
    QGroupBox *fraLabels = nullptr;
    QLabel *lblLabelToChange = nullptr;
    QComboBox *cmbLabel = nullptr;
    QLabel *lblDefaultCaption = nullptr;
    QLabel *lblDefault = nullptr;
    QLabel *lblNewLabel = nullptr;
    QLineEdit *txtLabel = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    BorderShape *Shape1 = nullptr;
};

} // namespace kv
