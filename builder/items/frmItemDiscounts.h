#pragma once

// The quantity discount schemes (DiscountMaster): the list of schemes by
// name, the shown scheme's ladder as five rows of lower bound, upper bound
// and value kept by the ladder rule, its label and its unit-price flag; New,
// Modify and Delete of schemes through the name dialog (frmNewDiscount).
//
// Creating, renaming and deleting a scheme are written at once. The ladders
// and flags are written only by OK: the window keeps the edits of every
// scheme shown since it opened (choosing another scheme, New and Modify keep
// them) and Cancel drops them all. OK refuses a ladder with an empty step,
// shows that scheme and its message, and writes nothing.

#include "catalogue-db/DiscountLadder.h"

#include <QDialog>

#include <array>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

namespace db {
class Database;
}
class BorderShape;

class frmItemDiscounts : public QDialog
{
    Q_OBJECT

public:
    explicit frmItemDiscounts(db::Database &db, QWidget *parent = nullptr);
    ~frmItemDiscounts() override;

    // Refills the list with the names of all schemes, in the table's order.
    void refreshDiscounts();
    // Keeps the shown scheme's rows and flag for OK to write.
    void updateDiscount();
    // The scheme shown (0: none).
    int shownCode() const { return m_shown; }
    // The five rows as the boxes show them.
    discount::LadderBoxes boxes() const;

    BorderShape *Shape1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate(int selectCode);
    void comboDiscount_Click(int index);
    void selectScheme(int code);
    void showBoxes(const discount::LadderBoxes &boxes);
    void txtTo_LostFocus();
    void cmdNew_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdOK_Click();
    void openNameDialog(bool isNew);

    struct Edited {
        discount::LadderBoxes boxes;
        bool displayAsPrice = false;
    };

    db::Database &m_db;
    int m_shown = 0;
    std::map<int, Edited> m_edited; // by DiscountCode, in code order
    bool m_filling = false;

    // The controls; tests find them by their object names (comboDiscount,
    // txtTo0, txtDiscount0, cmdNew...).
    QComboBox *comboDiscount = nullptr;
    QLabel *lblDiscountLabel = nullptr;
    QLineEdit *txtDiscountLabel = nullptr;
    QCheckBox *chkDisplayAsPrice = nullptr;
    std::array<QLineEdit *, discount::kLadderRows> txtFrom{};
    std::array<QLineEdit *, discount::kLadderRows> txtTo{};
    std::array<QLineEdit *, discount::kLadderRows> txtDiscount{};
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdModify = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
};

// The name dialog of the scheme window: creates a scheme (isNew) or gives
// the shown one a new name and label. Writes at once.
class frmNewDiscount : public QDialog
{
    Q_OBJECT

public:
    // `code`: the scheme a rename changes.
    frmNewDiscount(db::Database &db, bool isNew, int code, QWidget *parent = nullptr);
    ~frmNewDiscount() override;

    // The scheme created or renamed; 0 until a store.
    int storedCode() const { return m_stored; }

    QLabel *lblName;
    QLineEdit *txtName;
    QLabel *lblLabel;
    QLineEdit *txtLabel;
    QPushButton *cmdCreate;
    QPushButton *cmdCancel;

private:
    void enableCreate();
    void cmdCreate_Click();

    db::Database &m_db;
    bool m_isNew;
    int m_code;
    int m_stored = 0;
};

} // namespace kv
