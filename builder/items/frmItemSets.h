#pragma once

// The option set manager: the option sets of the catalogue database with
// their elements (builder/items/OptionSets.h). Every change is written at
// once, by this window or by its two dialogs (frmNewItemSet.h); Cancel and
// Close only close. Opened from the Settings menu it maintains the sets only
// (cmdAddSet hidden, cmdCancel captioned "&Close"); opened from an item's
// order information, "&Add Set To Item" links the current set to that item
// and closes.

#include "builder/items/OptionSets.h"
#include "catalogue-db/OrderData.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

namespace db {
class Database;
}

class BorderShape;

class frmItemSets : public QDialog
{
    Q_OBJECT

public:
    // `itemCode` is the item "&Add Set To Item" links to (gItemCode).
    frmItemSets(db::Database &db, int itemCode, QWidget *parent = nullptr);

    // Set by the set dialog once it stored a set: the next activation shows
    // that set. Cleared by the activation that reads it.
    bool isChange = false;
    // Set by the element dialog once it stored an element: activations keep
    // the set list and the current set until a set is stored or deleted.
    bool isElement = false;

    // Unless isElement holds: lists every set again and makes the first one
    // current.
    void refreshSets();
    // Lists the current set's elements; nothing is selected afterwards.
    void refreshElements();
    // What happens each time the window becomes active: when it is shown and
    // after a dialog it opened has closed.
    void Activate();

    // The current set; nothing while no set exists.
    const catalogue::OptionSet *currentSet() const;
    // The element the element dialog modifies (chosen by cmdModifyElement).
    std::optional<catalogue::SetElement> currentElement() const { return m_element; }
    // What a dialog that stored a set tells the window: the set the next
    // activation makes current while isChange holds. A set exists now, so
    // Modify and Delete work.
    void noteStoredSet(int code);
    // How the opener shows the window: with or without "&Add Set To Item",
    // and the caption of its Cancel button.
    void showAddSet(bool shown);
    void setCancelCaption(const QString &caption);
    db::Database &database() { return m_db; }

    void comboSets_Click();
    void cmdNewSet_Click();
    void cmdModifySet_Click();
    void cmdDeleteSet_Click();
    void cmdNewElement_Click();
    void cmdModifyElement_Click();
    void cmdDeleteElement_Click();
    void cmdAddSet_Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCurrentSet();
    void updateElementButtons();
    // The element of the current set whose text is the selected entry's.
    std::optional<catalogue::SetElement> selectedElement() const;
    // Shows a dialog it opened, then activates again, as the window does
    // when the dialog closes.
    void openChild(QDialog &dialog);

    db::Database &m_db;
    int m_itemCode;
    std::vector<catalogue::OptionSet> m_sets;
    int m_current = -1;
    std::vector<catalogue::SetElement> m_elements;
    std::optional<catalogue::SetElement> m_element;
    int m_lastStoredSet = 0;

    // The controls; tests find them by their object names (comboSets,
    // listElements, cmdNewSet...).
    QGroupBox *fraSets = nullptr;
    QComboBox *comboSets = nullptr;
    QLabel *lblLabel = nullptr;
    QLineEdit *txtSetLebel = nullptr;
    QPushButton *cmdNewSet = nullptr;
    QPushButton *cmdModifySet = nullptr;
    QPushButton *cmdDeleteSet = nullptr;
    QGroupBox *fraElements = nullptr;
    QListWidget *listElements = nullptr;
    QPushButton *cmdNewElement = nullptr;
    QPushButton *cmdModifyElement = nullptr;
    QPushButton *cmdDeleteElement = nullptr;
    QPushButton *cmdAddSet = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdCancel = nullptr;
    BorderShape *Shape1 = nullptr;
};

// The manager as an item's order information opens it: "&Add Set To Item"
// shown, links to `itemCode`. Returns when the window has closed. The order
// information dialog's hook for its "&Add Set" button takes this shape.
void ShowItemSetsForItem(db::Database &db, QWidget *parent, int itemCode);

} // namespace kv
