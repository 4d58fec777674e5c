#pragma once

// The item search: items of every catalogue whose name, details, text or
// item number contain the search text, or whose price is its number, shown
// one by one in the item editor's search mode. After a search the dialog is
// hidden, not closed, so the next Find shows it with the same text and
// boxes; Cancel closes it, and the next Find starts afresh.

#include "catalogue-db/ItemSearch.h"
#include "windows/finditem/FindItemFields.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

struct BuilderState;
struct LastItemSearch;
struct OpenCatalogue;
struct Selection;
class BorderShape;
class frmEditItem;

class frmFindItem : public QDialog
{
    Q_OBJECT

public:
    // `editor` is the item editor the matches are shown in.
    frmFindItem(OpenCatalogue &catalogue, Selection &selection, LastItemSearch &lastSearch, frmEditItem &editor,
                QWidget *parent = nullptr);

    // The query of the search text and the ticked boxes (empty when no
    // clause applies).
    catalogue::ItemQuery BuildQuery() const;
    // Shows the match rsItem stands on in the item editor, and the previous
    // or next match for as long as the editor steps; "No Items Found" when
    // the last find on rsItem found nothing.
    void ShowResults();

    // Closing (Cancel, Esc, the close box) resets the text and the boxes.
    void reject() override;

private:
    void Form_Load();
    void cmdSearch_Click();

    // The controls; tests find them by their object names (txtFind, chkName,
    // cmdSearch...). Frame1 comes before m_fields, which puts its boxes into it.
    QLabel *lblFind = nullptr;
    QLineEdit *txtFind = nullptr;
    QGroupBox *Frame1 = nullptr;
    QCheckBox *chkName = nullptr;
    QCheckBox *chkPartNo = nullptr;
    QCheckBox *chkPrice = nullptr;
    QCheckBox *chkDetails = nullptr;
    QCheckBox *chkText = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    BorderShape *Shape1 = nullptr;

    OpenCatalogue &m_catalogue;
    Selection &m_selection;
    LastItemSearch &m_lastSearch;
    frmEditItem &m_editor;
    FindItemFields m_fields;
};

// The item search dialog that the main window `owner` keeps (made on first
// use, with the owner's item editor).
frmFindItem &FindItemOf(BuilderState &state, QWidget *owner);

} // namespace kv
