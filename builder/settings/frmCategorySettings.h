#pragma once

// The twelve category settings of the current category (gCategoryCode) or,
// with isDefault, of the company defaults that every new category copies.
// The eight print settings are held in public members, which the print
// options dialog edits; everything reaches the database only through OK.
// In category mode OK refreshes the explorer's list, which shows the
// category's thumbnails at the stored size, in the stored order and with the
// stored text.

#include "builder/settings/CategorySettingsRecords.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace kv {

struct ExplorerLink;
struct OpenCatalogue;
struct Selection;
class BorderShape;

class frmCategorySettings : public QDialog
{
    Q_OBJECT

public:
    frmCategorySettings(OpenCatalogue &catalogue, const Selection &selection, ExplorerLink &link,
                        QWidget *parent = nullptr);

    // Set by the caller before the dialog is shown.
    bool isDefault = false;
    // The working copy of the print settings, set afresh by every load.
    bool bPrintBorder = false;
    bool bPrintCItemDetails = false;
    bool bPrintCItemText = false;
    bool bPrintCAllowWhole = false;
    bool bPrintCTitle = false;
    int intPrintCItemsPerPage = 0;
    bool bPrintPAllowWhole = false;
    bool bPrintPTitle = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    settings::SettingsTarget target() const;
    void showSettings(const settings::CategorySettings &s);
    settings::CategorySettings shownSettings() const;
    void cmdOK_Click();
    void cmdRestore_Click();
    void cmdPrinting_Click();
    int helpTopic() const;

    OpenCatalogue &m_catalogue;
    const Selection &m_selection;
    ExplorerLink &m_link;
    bool m_loaded = false;
    // What the last load or restore put in; a list that could not show its
    // stored code stores that code again.
    settings::CategorySettings m_shown;

    // The controls; tests find them by their object names (cmbSortby, chkOrdering, cmdPrinting...).
    QGroupBox *fraThumbnail = nullptr;
    QComboBox *cmbThumbSize = nullptr;
    QComboBox *cmbSortby = nullptr;
    QComboBox *cmbDisplay = nullptr;
    QCheckBox *chkOrdering = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdRestore = nullptr;
    QPushButton *cmdPrinting = nullptr;
    BorderShape *Shape1 = nullptr;
};

} // namespace kv
